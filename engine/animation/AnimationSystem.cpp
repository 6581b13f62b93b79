#include "engine/animation/AnimationSystem.h"

#include <algorithm>

#include "engine/animation/Animation.h"
#include "engine/animation/Animator.h"
#include "engine/runtime/Engine.h"

namespace salvo {

AnimationSystem* AnimationSystem::of(const EngineContext& engine) {
    return engine.system<AnimationSystem>();
}

void AnimationSystem::add(ComponentId component) {
    if (std::find(animated_.begin(), animated_.end(), component) == animated_.end()) {
        animated_.push_back(component);
    }
}

void AnimationSystem::remove(ComponentId component) {
    std::erase(animated_, component);
}

void AnimationSystem::endFrame() {
    const double step = engine_.clock().deltaTime();
    World& world = engine_.world();
    // Stepping calls no game code, so the list cannot change under the loop. Ids of components that
    // went away without leaving are dropped.
    bool stale = false;
    for (ComponentId& id : animated_) {
        Component* component = world.component(id);
        if (auto* animator = dynamic_cast<Animator*>(component)) {
            animator->advance(step);
        } else if (auto* animation = dynamic_cast<Animation*>(component)) {
            animation->advance(step);
        } else {
            id = ComponentId{};
            stale = true;
        }
    }
    if (stale) {
        std::erase(animated_, ComponentId{});
    }
}

}  // namespace salvo
