#pragma once
// The cue player type the scenes may name: "SoundCall". Its cues need the engine's AudioSystem.

namespace salvo {

class TypeRegistry;

void registerSoundTypes(TypeRegistry& types);

}  // namespace salvo
