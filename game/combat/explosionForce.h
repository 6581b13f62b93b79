#pragma once
// An explosion: placed (or spawned) where something blows up, it does everything on its first frame. It
// turns to `myrotation`, plays one of its blast sounds (any but the first) on its own audio source, pushes
// every rigid body within `radius` with the physics layer's explosion force (`power`, lifted by an upward
// modifier of 3) and sends "Damage" with `damage` to everything within `radius` (no fall-off; once per
// collider in reach), then removes itself `waitTime` seconds later.

#include "engine/audio/AudioClip.h"
#include "engine/handle/List.h"
#include "engine/math/Vector3.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/TypeBuilder.h"

namespace salvo {

class explosionForce : public Behaviour {
  public:
    static constexpr float UpwardsModifier = 3.f;  // metres the push's centre is lowered by

    float radius = 5.f;    // metres
    float power = 200.f;   // explosion force
    float waitTime = 5.f;  // scaled seconds until the object is removed
    float damage = 150.f;
    List<AudioClipRef> explodeSounds;  // at least two: the first is never played
    Vector3 myrotation;                // Euler angles, degrees

    void start() override;

    static void describe(TypeBuilder<explosionForce>& type) {
        type.field("radius", &explosionForce::radius)
            .field("power", &explosionForce::power)
            .field("waitTime", &explosionForce::waitTime)
            .field("damage", &explosionForce::damage)
            .field("explodeSounds", &explosionForce::explodeSounds)
            .field("myrotation", &explosionForce::myrotation);
    }

  private:
    void playBlastSound();
};

}  // namespace salvo
