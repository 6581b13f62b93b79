#pragma once
// Where a widget, or a panel of widgets, sits on the screen, as the designer lays it out on a reference
// canvas of 1280 x 720 pixels that a window scales to its size (like a rect transform):
//   "anchor" the point of the parent's rectangle it hangs from, 0 to 1 across and up ([0, 0] the bottom
//            left corner, [0.5, 0.5] the middle, [1, 1] the top right);
//   "pivot"  the point of its own rectangle that sits there, the same way;
//   "offset" how far that point is moved from the anchor, canvas pixels (+X right, +Y up; at most 100000
//            either way);
//   "size"   its size, canvas pixels (0 to 100000); 0 across or up keeps a widget's own size that way (its
//            picture's, its text's), and makes an object without a widget as wide or high as its parent;
//   "backing" the colour a panel (an object with a layout and no widget) is filled with; none by default.
// The parent's rectangle is that of the nearest object above with a layout, else the whole canvas.
//
// Only a window reads it: the headless game draws nothing, and the layout changes nothing it simulates.

#include <string>

#include "engine/reflect/FieldTraits.h"
#include "engine/render/Color.h"
#include "engine/scene/Component.h"
#include "engine/scene/TypeBuilder.h"

namespace salvo {

// A point of a rectangle as fractions of its width and height, each from 0 to 1.
struct LayoutFraction {
    float x = 0.5f;
    float y = 0.5f;
    friend bool operator==(const LayoutFraction&, const LayoutFraction&) = default;
};

// Canvas pixels across and up: an offset, or a size (never below 0).
struct LayoutPixels {
    float x = 0.f;
    float y = 0.f;
    friend bool operator==(const LayoutPixels&, const LayoutPixels&) = default;
};

// A size is an amount of pixels: the same as an offset, but never below 0.
struct LayoutSize : LayoutPixels {};

bool readLayoutFraction(const Json& data, LayoutFraction& out, FieldReader& reader);
bool readLayoutPixels(const Json& data, LayoutPixels& out, FieldReader& reader);
bool readLayoutSize(const Json& data, LayoutSize& out, FieldReader& reader);

template <>
struct FieldTraits<LayoutFraction> {
    static std::string name() { return "layout fraction"; }
    static bool read(const Json& data, LayoutFraction& out, FieldReader& reader) {
        return readLayoutFraction(data, out, reader);
    }
    static Json write(const LayoutFraction& p) { return Json::array({p.x, p.y}); }
    static void visit(LayoutFraction&, RefVisitor&) {}
};

template <>
struct FieldTraits<LayoutPixels> {
    static std::string name() { return "canvas pixels"; }
    static bool read(const Json& data, LayoutPixels& out, FieldReader& reader) {
        return readLayoutPixels(data, out, reader);
    }
    static Json write(const LayoutPixels& p) { return Json::array({p.x, p.y}); }
    static void visit(LayoutPixels&, RefVisitor&) {}
};

template <>
struct FieldTraits<LayoutSize> {
    static std::string name() { return "canvas size"; }
    static bool read(const Json& data, LayoutSize& out, FieldReader& reader) {
        return readLayoutSize(data, out, reader);
    }
    static Json write(const LayoutSize& p) { return Json::array({p.x, p.y}); }
    static void visit(LayoutSize&, RefVisitor&) {}
};

class WidgetLayout : public Component {
  public:
    // The reference canvas the pixels are counted on.
    static constexpr float CanvasWidth = 1280.f;
    static constexpr float CanvasHeight = 720.f;

    LayoutFraction anchor;
    LayoutFraction pivot;
    LayoutPixels offset;
    LayoutSize size;
    Color backing{0.f, 0.f, 0.f, 0.f};

    static void describe(TypeBuilder<WidgetLayout>& type) {
        type.field("anchor", &WidgetLayout::anchor)
            .field("pivot", &WidgetLayout::pivot)
            .field("offset", &WidgetLayout::offset)
            .field("size", &WidgetLayout::size)
            .field("backing", &WidgetLayout::backing);
    }
};

}  // namespace salvo
