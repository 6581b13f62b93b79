#pragma once
// The audio components the scenes may name: "AudioSource". Sounds need the AudioSystem in the engine.

namespace salvo {

class TypeRegistry;

void registerAudioTypes(TypeRegistry& types);

}  // namespace salvo
