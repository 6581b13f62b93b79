/*
 * Turns widget layouts into rectangles and those into window pixels. A rectangle is placed inside
 * its parent's, beginning with the whole canvas, and passes through one bounding step before it is
 * returned. The fitted view then scales it and turns it upside down, since the canvas counts up
 * and the window down.
 */
#include "window/CanvasLayout.h"

#include <algorithm>
#include <cmath>

namespace salvo {

namespace {

constexpr float Far = 1.0e6f;  // canvas pixels

// A designer's scale may be anything finite: what a window is given stays a number it can draw with.
CanvasRect bounded(CanvasRect rect) {
    // Infinity and NaN become 0, not the limit; the test comes first because clamp would let NaN
    // through.
    const auto bound = [](float v) { return std::isfinite(v) ? std::clamp(v, -Far, Far) : 0.f; };
    return {bound(rect.x), bound(rect.y), std::max(0.f, bound(rect.width)),
            std::max(0.f, bound(rect.height))};
}

}  // namespace

CanvasRect wholeCanvas() {
    return {0.f, 0.f, WidgetLayout::CanvasWidth, WidgetLayout::CanvasHeight};
}

CanvasRect placeIn(const CanvasRect& parent, const WidgetLayout& layout, LayoutPixels natural,
                   LayoutPixels scale) {
    const float width = std::abs((layout.size.x > 0.f ? layout.size.x : natural.x) * scale.x);
    const float height = std::abs((layout.size.y > 0.f ? layout.size.y : natural.y) * scale.y);
    const float anchorX = parent.x + parent.width * layout.anchor.x + layout.offset.x;
    // The pivot stays on this point at any scale: anchor and pivot 0.5 across 1280, no offset,
    // width 200 at scale 1.5 give x = 640 - 150 = 490.
    const float anchorY = parent.y + parent.height * layout.anchor.y + layout.offset.y;
    return bounded({anchorX - width * layout.pivot.x, anchorY - height * layout.pivot.y, width, height});
}

CanvasRect centreIn(const CanvasRect& parent, LayoutPixels natural, LayoutPixels position,
                    LayoutPixels scale) {
    const float width = std::abs(natural.x * scale.x);
    const float height = std::abs(natural.y * scale.y);
    return bounded({parent.x + (parent.width - width) / 2.f + position.x,
                    parent.y + (parent.height - height) / 2.f + position.y, width, height});
}

CanvasView CanvasView::fit(float windowWidth, float windowHeight) {
    CanvasView view;
    // The smaller ratio wins: 1920 x 1200 gives min(1.5, 1.67) = 1.5, so left is 0 and top is 60.
    view.scale = std::max(
        0.f, std::min(windowWidth / WidgetLayout::CanvasWidth, windowHeight / WidgetLayout::CanvasHeight));
    view.left = (windowWidth - WidgetLayout::CanvasWidth * view.scale) / 2.f;
    view.top = (windowHeight - WidgetLayout::CanvasHeight * view.scale) / 2.f;
    return view;
}

void CanvasView::toWindow(const CanvasRect& rect, float& x, float& y, float& width, float& height) const {
    x = left + rect.x * scale;
    y = top + (WidgetLayout::CanvasHeight - rect.y - rect.height) * scale;
    width = rect.width * scale;
    height = rect.height * scale;
}

}  // namespace salvo
