/*
 * Ties the AI class to its name in the registry.
 */
#include "game/ai/AITypes.h"

#include "engine/scene/TypeBuilder.h"
#include "game/ai/AI.h"

namespace salvo {

void registerAITypes(TypeRegistry& types) {
    types.add<AI>("AI");
}

}  // namespace salvo
