/*
 * Reads a color from JSON, checking the list's length and every channel first, so a refused value
 * leaves out unchanged.
 */
#include "engine/render/Color.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace salvo {

bool readColor(const Json& data, Color& out, FieldReader& reader) {
    const auto channel = [](const Json& value) {
        // The float limit keeps the later narrowing in range: 1e39 is a finite double but is
        // refused.
        return value.is_number() && std::isfinite(value.get<double>()) &&
               std::abs(value.get<double>()) <= std::numeric_limits<float>::max();
    };
    if (!data.is_array() || (data.size() != 3 && data.size() != 4) ||
        !std::all_of(data.begin(), data.end(), channel)) {
        reader.expected("a color: a list of 3 or 4 finite numbers [r, g, b] or [r, g, b, a]");
        return false;
    }
    out = Color{data[0].get<float>(), data[1].get<float>(), data[2].get<float>(),
                data.size() == 4 ? data[3].get<float>() : 1.f};
    return true;
}

}  // namespace salvo
