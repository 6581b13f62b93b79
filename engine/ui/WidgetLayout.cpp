#include "engine/ui/WidgetLayout.h"

#include <cmath>

namespace salvo {

namespace {

// Two finite numbers [x, y], each at least `low` and at most `high`.
bool readPair(const Json& data, float& x, float& y, float low, float high) {
    const auto fits = [&](const Json& value) {
        if (!value.is_number()) {
            return false;
        }
        const double v = value.get<double>();
        return std::isfinite(v) && v >= low && v <= high;
    };
    if (!data.is_array() || data.size() != 2 || !fits(data[0]) || !fits(data[1])) {
        return false;
    }
    x = data[0].get<float>();
    y = data[1].get<float>();
    return true;
}

// Far beyond any screen, but far from overflowing when a window scales it.
constexpr float Largest = 100000.f;

}  // namespace

bool readLayoutFraction(const Json& data, LayoutFraction& out, FieldReader& reader) {
    if (!readPair(data, out.x, out.y, 0.f, 1.f)) {
        reader.expected("a point of a rectangle: [x, y], each from 0 to 1");
        return false;
    }
    return true;
}

bool readLayoutPixels(const Json& data, LayoutPixels& out, FieldReader& reader) {
    if (!readPair(data, out.x, out.y, -Largest, Largest)) {
        reader.expected("canvas pixels: [x, y], each from -100000 to 100000");
        return false;
    }
    return true;
}

bool readLayoutSize(const Json& data, LayoutSize& out, FieldReader& reader) {
    if (!readPair(data, out.x, out.y, 0.f, Largest)) {
        reader.expected("a size in canvas pixels: [width, height], each from 0 to 100000");
        return false;
    }
    return true;
}

}  // namespace salvo
