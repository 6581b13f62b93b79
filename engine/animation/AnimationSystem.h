#pragma once
// Moves every live animation controller and clip player on by the frame's scaled step, once per frame
// after the after-every-frame hooks, so all behaviours of a frame see the same animation state and a
// state played during a frame starts counting from that frame's step.

#include <vector>

#include "engine/core/EngineSystem.h"
#include "engine/handle/Ids.h"

namespace salvo {

class Engine;
class EngineContext;

class AnimationSystem : public EngineSystem {
  public:
    explicit AnimationSystem(Engine& engine) : engine_(engine) {}
    AnimationSystem(const AnimationSystem&) = delete;
    AnimationSystem& operator=(const AnimationSystem&) = delete;

    // The engine's animation system, or null when it runs without one.
    static AnimationSystem* of(const EngineContext& engine);

    // Animators and clip players join while they are active and enabled, and are stepped in the order
    // they joined.
    void add(ComponentId component);
    void remove(ComponentId component);
    std::size_t count() const { return animated_.size(); }

    void endFrame() override;

  private:
    Engine& engine_;
    std::vector<ComponentId> animated_;
};

}  // namespace salvo
