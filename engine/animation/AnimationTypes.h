#pragma once
// The animation components the scenes may name: the state-machine controller "Animator" and the legacy
// clip player "Animation". Their time needs the AnimationSystem in the engine.

namespace salvo {

class TypeRegistry;

void registerAnimationTypes(TypeRegistry& types);

}  // namespace salvo
