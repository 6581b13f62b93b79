/*
 * Registers the audio source component under its name in scene files.
 */
#include "engine/audio/AudioTypes.h"

#include "engine/audio/AudioSource.h"
#include "engine/scene/TypeBuilder.h"

namespace salvo {

void registerAudioTypes(TypeRegistry& types) {
    types.add<AudioSource>("AudioSource");
}

}  // namespace salvo
