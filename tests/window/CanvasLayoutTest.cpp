/*
 * Checks the arithmetic that puts a widget on the canvas and the canvas in the window. placeIn and
 * centreIn turn a parent's rectangle into a child's, with x and y at the bottom-left corner;
 * CanvasView::fit then scales the canvas to the window and toWindow flips the rows. Rectangles are
 * compared exactly, so new cases need numbers that floats hold without rounding.
 */
#include "window/CanvasLayout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace salvo {
namespace {

// Fractions count from the bottom-left corner, so {0, 1} is the top-left one.
WidgetLayout layout(LayoutFraction anchor, LayoutFraction pivot, LayoutPixels offset, LayoutPixels size) {
    WidgetLayout l;
    l.anchor = anchor;
    l.pivot = pivot;
    l.offset = offset;
    l.size.x = size.x;
    l.size.y = size.y;
    return l;
}

TEST(CanvasLayout, AWidgetHangsByItsPivotFromItsAnchorMovedByItsOffset) {
    const CanvasRect parent{100.f, 50.f, 400.f, 200.f};
    struct Case {
        std::string what;
        WidgetLayout layout;
        LayoutPixels natural;
        CanvasRect expected;
    };
    // Each corner is parent corner + anchor x parent size + offset - pivot x size. Top-left inset:
    // x = 100 + 0 + 10 - 0 = 110, y = 50 + 200 - 10 - 20 = 220. In the fourth case only the width
    // is 0, so the natural 30 replaces it and the natural height 99 is ignored.
    const Case cases[] = {
        {"middle on middle",
         layout({0.5f, 0.5f}, {0.5f, 0.5f}, {0.f, 0.f}, {40.f, 20.f}),
         {},
         {280, 140, 40, 20}},
        {"top-left corner inset",
         layout({0.f, 1.f}, {0.f, 1.f}, {10.f, -10.f}, {40.f, 20.f}),
         {},
         {110, 220, 40, 20}},
        {"bottom-right corner inset",
         layout({1.f, 0.f}, {1.f, 0.f}, {-10.f, 10.f}, {40.f, 20.f}),
         {},
         {450, 60, 40, 20}},
        {"own size where the size is 0",
         layout({0.5f, 1.f}, {0.5f, 1.f}, {0.f, 0.f}, {0.f, 20.f}),
         {30.f, 99.f},
         {285, 230, 30, 20}},
        {"pivot outside the anchor's corner",
         layout({0.f, 0.f}, {1.f, 1.f}, {0.f, 0.f}, {40.f, 20.f}),
         {},
         {60, 30, 40, 20}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(placeIn(parent, c.layout, c.natural), c.expected) << c.what;
    }
    // A pulsing button grows about its pivot: its top-left corner stays where it hangs.
    const CanvasRect grown =
        placeIn(parent, layout({0.f, 1.f}, {0.f, 1.f}, {0.f, 0.f}, {40.f, 20.f}), {}, {1.5f, 2.f});
    EXPECT_EQ(grown, (CanvasRect{100, 210, 60, 40}));
    // An object scaled past all reason still gets a place a window can draw.
    const CanvasRect huge =
        placeIn(parent, layout({0.5f, 0.5f}, {0.5f, 0.5f}, {0.f, 0.f}, {40.f, 20.f}), {}, {3e38f, -3e38f});
    // 40 x 3e38 is past the largest float, so the plain product would be infinite; the negative
    // scale must not give a negative height either.
    EXPECT_TRUE(std::isfinite(huge.x) && std::isfinite(huge.y) && std::isfinite(huge.width) &&
                std::isfinite(huge.height));
    EXPECT_GE(huge.height, 0.f);
}

TEST(CanvasLayout, WithoutALayoutAnObjectSitsOnItsParentsMiddleMovedByItsPosition) {
    const CanvasRect parent{0.f, 0.f, 1280.f, 720.f};
    // The middle (640, 360) moves to (400, 420); less half the size, that is (350, 400).
    EXPECT_EQ(centreIn(parent, {100.f, 40.f}, {-240.f, 60.f}), (CanvasRect{350, 400, 100, 40}));
    EXPECT_EQ(centreIn(parent, {100.f, 40.f}, {0.f, 0.f}, {2.f, 1.f}), (CanvasRect{540, 340, 200, 40}));
}

TEST(CanvasLayout, TheCanvasFitsTheWindowInItsMiddle) {
    struct Case {
        float width, height;
        float scale, left, top;
    };
    // As designed, larger, wider (bars left and right) and taller (bars above and below).
    for (const Case& c : {Case{1280, 720, 1.f, 0, 0}, Case{1920, 1080, 1.5f, 0, 0},
                          Case{1600, 720, 1.f, 160, 0}, Case{640, 720, 0.5f, 0, 180}}) {
        // The scale is the smaller of width / 1280 and height / 720, and the rest is split evenly:
        // 640 x 720 gives 0.5 and (720 - 360) / 2 = 180 above.
        const CanvasView view = CanvasView::fit(c.width, c.height);
        EXPECT_FLOAT_EQ(view.scale, c.scale) << c.width << " x " << c.height;
        EXPECT_FLOAT_EQ(view.left, c.left) << c.width << " x " << c.height;
        EXPECT_FLOAT_EQ(view.top, c.top) << c.width << " x " << c.height;
    }
    // Canvas rows count up from the bottom, window rows down from the top.
    float x = 0.f, y = 0.f, w = 0.f, h = 0.f;
    // The top edge is at 700 + 20 = 720, the canvas's own top, so it lands right under the
    // 180-pixel bar.
    CanvasView::fit(640, 720).toWindow({0.f, 700.f, 100.f, 20.f}, x, y, w, h);
    EXPECT_FLOAT_EQ(x, 0.f);
    EXPECT_FLOAT_EQ(y, 180.f);
    EXPECT_FLOAT_EQ(w, 50.f);
    EXPECT_FLOAT_EQ(h, 10.f);
}

}  // namespace
}  // namespace salvo
