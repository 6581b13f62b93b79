/*
 * Turns rolloff modes into their scene-file names and back through one table, so writing and
 * reading agree on the spelling. Reading leaves its output untouched when no name matches and
 * tells the reader what was expected.
 */
#include "engine/audio/AudioRolloffMode.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <utility>

namespace salvo {

namespace {

constexpr std::array<std::pair<AudioRolloffMode, std::string_view>, 3> RolloffNames{{
    {AudioRolloffMode::Logarithmic, "logarithmic"},
    {AudioRolloffMode::Linear, "linear"},
    {AudioRolloffMode::Custom, "custom"},
}};

bool sameLetters(std::string_view a, std::string_view b) {
    // The sizes are compared first because std::equal walks b as far as a goes. The casts keep
    // bytes above 127 from reaching tolower as negative values, which is undefined.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

}  // namespace

std::string_view toString(AudioRolloffMode mode) {
    for (const auto& [each, name] : RolloffNames) {
        if (each == mode) {
            return name;
        }
    }
    return "?";
}

// Any letter case, so "Linear" as a designer may know it from other tools reads too.
bool readAudioRolloffMode(const Json& data, AudioRolloffMode& out, FieldReader& reader) {
    if (data.is_string()) {
        for (const auto& [each, name] : RolloffNames) {
            if (sameLetters(data.get<std::string>(), name)) {
                out = each;
                return true;
            }
        }
    }
    reader.expected("one of \"logarithmic\", \"linear\" or \"custom\"");
    return false;
}

}  // namespace salvo
