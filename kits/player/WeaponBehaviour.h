#pragma once
// One gun: its magazine and reserve ammunition, its fire interval and bursts, the reload, and the ray-cast
// shot from the middle of the camera's view. A shot flies `range` metres with a spread drawn from the
// engine's random numbers (narrower while aiming), skips the shooter, and hurts the first thing it meets:
// a body part takes it as the player's hit (it counts head shots), anything else gets the "Damage" message
// on it and its parents. The weapons manager drives the gun in hand; a gun not in hand does nothing.
//
// Melee: a gun with a melee attachment (`meleeObject`, normally inactive) strikes with it when the melee
// button is pressed: the attachment is switched on and told "melee" (its behaviours deal the blow), the
// gun plays its own `meleeClip` on its legacy clip player, and once that clip has played the attachment
// is switched off again. The strike holds the gun (no shots) for the clip's length; a press during a
// strike does nothing.

#include <string>

#include "engine/handle/Ref.h"
#include "engine/physics/LayerMask.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/TypeBuilder.h"

namespace salvo {

class WeaponBehaviour : public Behaviour {
  public:
    float damage = 25.f;
    float range = 200.f;        // metres
    float fireInterval = 0.1f;  // scaled seconds between shots
    int burstLength = 0;        // shots per burst; 0 fires for as long as the trigger is held
    float burstPause = 0.3f;    // seconds after a burst before the next may start
    int magazineSize = 30;
    int bulletsLeft = 30;              // in the magazine
    int reserveAmmo = 90;              // beside it
    float reloadTime = 1.5f;           // seconds
    float readyTime = 0.5f;            // seconds after being switched to before it fires (and may zoom)
    float spread = 2.f;                // half-angle, degrees, from the hip
    float aimSpread = 0.3f;            // half-angle while aiming
    float recoilUp = 1.f;              // view kick per shot, degrees
    float recoilSide = 0.3f;           // the most sideways kick per shot, degrees (either way)
    bool silentShots = false;          // enemies do not hear it
    bool fpZoomInThirdPerson = false;  // aiming with it goes to the first-person view
    float meleeSwingDelay = 0.f;       // seconds a melee swing still holds the gun (set by the strike)
    int hitMask = -1;                  // layer bits; -1 is every layer
    bool haveWeapon = true;            // the player carries it: the manager passes over guns not carried
    ObjectRef meleeObject;             // the melee attachment, or empty for a gun that does not strike
    std::string meleeClip;             // the gun's own strike clip, in the Animation on its object

    // State, read by the camera.
    double fireStartTime = -1.0;  // scaled time the current burst (or hold) began
    double releaseTimer = -1.0;   // scaled time of the last shot: the camera keeps aim-follow after it
    double nextFireTime = 0.0;
    bool reloading = false;
    double reloadEndTime = 0.0;
    int shotsInBurst = 0;
    bool meleeStriking = false;
    double meleeEndTime = 0.0;  // scaled time the strike's clip has played

    // What fires the gun: the trigger this frame, whether the player aims, where the shot starts and points,
    // who fires (skipped by the shot). Returns whether it fired.
    struct Trigger {
        bool held = false;
        bool pressed = false;
        bool aiming = false;
        Vector3 origin;
        Vector3 direction{0.f, 0.f, 1.f};
        const GameObject* shooter = nullptr;
    };
    bool pull(const Trigger& trigger);
    // Starts a reload when the magazine is not full and there is ammunition beside it.
    bool Reload();
    // Ends a reload whose time is up.
    void finishReload();
    bool canFire() const;
    // One melee strike; false (nothing done) without an attachment or during a strike.
    bool Melee();
    // Ends a strike whose clip has played; a strike cut short (the gun put away) ends at once.
    void finishMelee(bool cutShort = false);
    bool striking() const { return meleeStriking; }

    // The message the attachment's behaviours answer.
    static constexpr const char* MeleeMessage = "melee";

    static void describe(TypeBuilder<WeaponBehaviour>& type);

  private:
    void shoot(const Trigger& trigger);
};

}  // namespace salvo
