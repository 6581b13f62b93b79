#pragma once
// The player component: the player's hit points, the aiming (zoomed) state, the weapon object and the use
// action. Enemies, blasts and melee hurt the player through the "Damage" message; a hit taken while the
// hit points lie strictly inside one of the hurt bands plays the hurt cue; the first time the hit points
// drop below 1 the level controller (the scene's PlayerDeathListener) is asked to fail the level after
// 2 seconds and the player object is told "Die" (its other components play the death).
//
// Use: pressing the use button while looking (from the camera) at an object within `useReach` calls the
// first enabled behaviour there whose type offers the operation named by `useOperation`, looking on the
// object met and then up its parents (a friendly agent is met at one of its body parts).

#include <string>

#include "engine/handle/Ref.h"
#include "engine/physics/LayerMask.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/TypeBuilder.h"

namespace salvo {

class PlayerInput;
class FPSWalker;

class PlayerHealth : public Behaviour {
  public:
    static constexpr float FailDelay = 2.f;  // scaled seconds from the death to the failed level

    float hitPoints = 100.f;
    bool zoomed = false;     // aiming; follows the aim button while the player stands able to aim
    ObjectRef weaponObj;     // carries the weapons manager and the gun sway
    ObjectRef cameraObject;  // the main camera: where the use action looks from
    bool removePrefabRoot =
        true;                  // the player is a scene root (false: it sits under the walker's main object)
    float useReach = 2.f;      // metres
    std::string useOperation;  // called on what the player uses (the scene names it)
    int useMask = -1;          // layer bits; -1 is every layer

    void Damage(float amount);
    // Looks for something to use in front of the camera and calls it; true when something took the call.
    bool Use();
    bool dead() const { return dead_; }

    void start() override;
    void update() override;

    // Hit points before a hit, strictly inside one of these bands, play the hurt cue.
    static bool inHurtBand(float hitPointsBefore);

    static void describe(TypeBuilder<PlayerHealth>& type) {
        type.field("hitPoints", &PlayerHealth::hitPoints)
            .field("zoomed", &PlayerHealth::zoomed)
            .field("weaponObj", &PlayerHealth::weaponObj)
            .field("cameraObject", &PlayerHealth::cameraObject)
            .field("removePrefabRoot", &PlayerHealth::removePrefabRoot)
            .field("useReach", &PlayerHealth::useReach)
            .field("useOperation", &PlayerHealth::useOperation)
            .field("useMask", &PlayerHealth::useMask)
            .operation<&PlayerHealth::Damage>("Damage");
    }

  private:
    void die();

    bool dead_ = false;
    Ref<PlayerInput> input_;
    Ref<FPSWalker> walker_;
};

}  // namespace salvo
