/*
 * Ties the names used in scene data to the component classes that stand behind them.
 */
#include "engine/animation/AnimationTypes.h"

#include "engine/animation/Animation.h"
#include "engine/animation/Animator.h"
#include "engine/scene/TypeBuilder.h"

namespace salvo {

void registerAnimationTypes(TypeRegistry& types) {
    types.add<Animator>("Animator");
    types.add<Animation>("Animation");
}

}  // namespace salvo
