#pragma once
// The tint of a widget or a surface, as designers type it: [r, g, b] or [r, g, b, a], each channel a
// number where 1 is full (values above 1 are allowed for glowing tints).

#include <string>

#include "engine/reflect/FieldTraits.h"

namespace salvo {

struct Color {
    float r = 1.f;
    float g = 1.f;
    float b = 1.f;
    float a = 1.f;

    friend bool operator==(const Color&, const Color&) = default;
};

bool readColor(const Json& data, Color& out, FieldReader& reader);

template <>
struct FieldTraits<Color> {
    static std::string name() { return "color"; }
    static bool read(const Json& data, Color& out, FieldReader& reader) {
        return readColor(data, out, reader);
    }
    static Json write(const Color& c) { return Json::array({c.r, c.g, c.b, c.a}); }
    static void visit(Color&, RefVisitor&) {}
};

}  // namespace salvo
