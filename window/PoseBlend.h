#pragma once
// Drawing between frame steps: the world poses of what the view draws after the step before the last one
// and after the last one, and how far real time has gone from one to the other. The view then shows each
// object part of the way along (one step behind the simulation, never ahead of it), so motion stays smooth
// when the display shows more pictures than the engine steps.

#include <cstdint>
#include <unordered_map>

#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"

namespace salvo {

class Engine;
class GameObject;

class PoseBlend {
  public:
    struct Pose {
        Vector3 position;
        Quaternion rotation;
    };

    // After a step: the poses now current become the earlier ones, and the world's poses the current.
    void capture(Engine& engine);
    // 0 shows the earlier poses, 1 the current ones (clamped).
    void setAmount(float amount);
    // The object's world pose to draw: blended when it was there at both steps, else as it stands.
    Pose pose(const GameObject& object) const;

  private:
    static std::uint64_t key(const GameObject& object);

    std::unordered_map<std::uint64_t, Pose> earlier_;
    std::unordered_map<std::uint64_t, Pose> current_;
    float amount_ = 1.f;
};

}  // namespace salvo
