#pragma once
// The arithmetic of the designer's widget layout (engine/ui/WidgetLayout.h): rectangles on the 1280 x 720
// reference canvas, and the canvas scaled to fit a window and centred in it.

#include "engine/ui/WidgetLayout.h"

namespace salvo {

// A rectangle on the canvas, canvas pixels: its bottom-left corner (+Y up) and its size.
struct CanvasRect {
    float x = 0.f;
    float y = 0.f;
    float width = 0.f;
    float height = 0.f;
    friend bool operator==(const CanvasRect&, const CanvasRect&) = default;
};

CanvasRect wholeCanvas();

// A laid-out object's rectangle in its parent's: its natural size (a widget's own) stands in across or up
// where the layout's size is 0; the object's scale (a pulsing button) grows it about its pivot (a mirrored
// one is as large). What comes out is always within a million canvas pixels, whatever the scale.
CanvasRect placeIn(const CanvasRect& parent, const WidgetLayout& layout, LayoutPixels natural,
                   LayoutPixels scale = {1.f, 1.f});
// An object without a layout inside a laid-out one: its natural size, its middle on the parent's middle
// moved by its local position (canvas pixels, +Y up).
CanvasRect centreIn(const CanvasRect& parent, LayoutPixels natural, LayoutPixels position,
                    LayoutPixels scale = {1.f, 1.f});

// The canvas as a window shows it: as large as fits, in the middle; window pixels run from the top-left
// corner down.
struct CanvasView {
    float scale = 1.f;  // window pixels per canvas pixel
    float left = 0.f;   // the canvas' top-left corner in the window
    float top = 0.f;

    static CanvasView fit(float windowWidth, float windowHeight);
    // The rectangle's top-left corner and size in window pixels.
    void toWindow(const CanvasRect& rect, float& x, float& y, float& width, float& height) const;
};

}  // namespace salvo
