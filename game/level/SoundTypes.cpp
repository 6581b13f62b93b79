/*
 * Ties the scene-file name "SoundCall" to its class in the given registry.
 */
#include "game/level/SoundTypes.h"

#include "engine/scene/TypeBuilder.h"
#include "game/level/SoundCall.h"

namespace salvo {

void registerSoundTypes(TypeRegistry& types) {
    types.add<SoundCall>("SoundCall");
}

}  // namespace salvo
