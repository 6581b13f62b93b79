#pragma once
// How a 3D sound grows quieter with distance from the listener, as the designer picks it on a source.

#include <string>
#include <string_view>

#include "engine/reflect/FieldTraits.h"

namespace salvo {

// The fade runs from a source's minDistance to its maxDistance. Scene files write "logarithmic",
// "linear" or "custom", in any letter case.
enum class AudioRolloffMode { Logarithmic, Linear, Custom };

std::string_view toString(AudioRolloffMode mode);
bool readAudioRolloffMode(const Json& data, AudioRolloffMode& out, FieldReader& reader);

template <>
struct FieldTraits<AudioRolloffMode> {
    static std::string name() { return "audio rolloff mode"; }
    static bool read(const Json& data, AudioRolloffMode& out, FieldReader& reader) {
        return readAudioRolloffMode(data, out, reader);
    }
    static Json write(const AudioRolloffMode& value) { return std::string(toString(value)); }
    static void visit(AudioRolloffMode&, RefVisitor&) {}
};

}  // namespace salvo
