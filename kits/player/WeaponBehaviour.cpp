/*
 * Runs one gun from the scaled clock: each action stores an end time, and later calls compare the
 * clock with it, so nothing here advances by itself. The owner has to call pull every frame, even
 * with the trigger up, because that call also completes reloads and resets the burst count;
 * finishMelee needs the same regular call to end a strike. A pull passes through the reload, the
 * empty magazine, the fire interval and the burst limit before shoot spends a round and casts the
 * ray.
 */
#include "kits/player/WeaponBehaviour.h"

#include <algorithm>
#include <optional>

#include "engine/animation/Animation.h"
#include "engine/core/Clock.h"
#include "engine/core/Random.h"
#include "engine/math/Quaternion.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/runtime/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "kits/npc/BodyPartDamage.h"
#include "kits/player/PlayerCues.h"
#include "kits/player/ShotPath.h"

namespace salvo {

// The stored clock times, such as nextFireTime and reloadEndTime, are not registered here; the
// flags and counters that go with them are.
void WeaponBehaviour::describe(TypeBuilder<WeaponBehaviour>& type) {
    type.field("damage", &WeaponBehaviour::damage)
        .field("range", &WeaponBehaviour::range)
        .field("fireInterval", &WeaponBehaviour::fireInterval)
        .field("burstLength", &WeaponBehaviour::burstLength)
        .field("burstPause", &WeaponBehaviour::burstPause)
        .field("magazineSize", &WeaponBehaviour::magazineSize)
        .field("bulletsLeft", &WeaponBehaviour::bulletsLeft)
        .field("reserveAmmo", &WeaponBehaviour::reserveAmmo)
        .field("reloadTime", &WeaponBehaviour::reloadTime)
        .field("readyTime", &WeaponBehaviour::readyTime)
        .field("spread", &WeaponBehaviour::spread)
        .field("aimSpread", &WeaponBehaviour::aimSpread)
        .field("recoilUp", &WeaponBehaviour::recoilUp)
        .field("recoilSide", &WeaponBehaviour::recoilSide)
        .field("silentShots", &WeaponBehaviour::silentShots)
        .field("fpZoomInThirdPerson", &WeaponBehaviour::fpZoomInThirdPerson)
        .field("meleeSwingDelay", &WeaponBehaviour::meleeSwingDelay)
        .field("hitMask", &WeaponBehaviour::hitMask)
        .field("haveWeapon", &WeaponBehaviour::haveWeapon)
        .field("meleeObject", &WeaponBehaviour::meleeObject)
        .field("meleeClip", &WeaponBehaviour::meleeClip)
        .field("reloading", &WeaponBehaviour::reloading)
        .field("shotsInBurst", &WeaponBehaviour::shotsInBurst)
        .field("meleeStriking", &WeaponBehaviour::meleeStriking)
        .operation<&WeaponBehaviour::Reload>("Reload")
        .operation<&WeaponBehaviour::Melee>("Melee");
}

bool WeaponBehaviour::canFire() const {
    // Scaled time is a sum of frame steps: a shot due at 13.1 s must not miss the frame at 13.0999999 s.
    constexpr double Tolerance = 1e-6;
    return !reloading && bulletsLeft > 0 && engine().clock().time() + Tolerance >= nextFireTime;
}

bool WeaponBehaviour::Reload() {
    // Refusing while a reload runs keeps a repeated press from pushing its end time back.
    if (reloading || bulletsLeft >= magazineSize || reserveAmmo <= 0) {
        return false;
    }
    // The cue comes first, as a reload begins.
    if (const Ref<PlayerCues> cues = world().findObjectOfType<PlayerCues>()) {
        cues->playReloadCue();
    }
    reloading = true;
    reloadEndTime = engine().clock().time() + reloadTime;
    engine().trace("player.reload",
                   {{"weapon", gameObject().name()}, {"magazine", bulletsLeft}, {"reserve", reserveAmmo}});
    return true;
}

void WeaponBehaviour::finishReload() {
    if (!reloading || engine().clock().time() < reloadEndTime) {
        return;
    }
    // Rounds still in the magazine are kept, and the reserve limits the refill: with a magazine of
    // 30, 12 left and 10 in reserve, min(18, 10) moves 10, leaving 22 and 0.
    const int moved = std::min(magazineSize - bulletsLeft, reserveAmmo);
    bulletsLeft += moved;
    reserveAmmo -= moved;
    reloading = false;
}

bool WeaponBehaviour::Melee() {
    if (meleeStriking || !meleeObject) {
        return false;
    }
    const Ref<Animation> clips = gameObject().getComponent<Animation>();
    // The strike lasts the gun's own clip; a gun without it strikes for no time, and the attachment is
    // switched off on the next frame.
    const float length = clips && !meleeClip.empty() ? clips->clipLength(meleeClip) : 0.f;
    meleeStriking = true;
    meleeEndTime = engine().clock().time() + length;
    // The full length is set at once so the gun is held from this frame on; finishMelee then
    // counts it down.
    meleeSwingDelay = length;
    // The attachment is switched on before the broadcast so that its behaviours are active when
    // the message arrives.
    meleeObject->setActive(true);
    meleeObject->broadcastMessage(MeleeMessage);
    if (clips && !meleeClip.empty()) {
        clips->play(meleeClip);
    }
    engine().trace("player.meleeStrike", {{"weapon", gameObject().name()}});
    return true;
}

// While the clip still runs this only refreshes the time left: 0.3 s into a 0.8 s clip,
// meleeSwingDelay becomes 0.5. At the end, or when cut short, it clears the hold and switches the
// attachment off.
void WeaponBehaviour::finishMelee(bool cutShort) {
    if (!meleeStriking) {
        return;
    }
    const double now = engine().clock().time();
    if (!cutShort && now < meleeEndTime) {
        meleeSwingDelay = static_cast<float>(meleeEndTime - now);
        return;
    }
    meleeStriking = false;
    meleeSwingDelay = 0.f;
    if (meleeObject) {
        meleeObject->setActive(false);
    }
}

bool WeaponBehaviour::pull(const Trigger& trigger) {
    // Done first, so a reload that ends this frame can supply a shot in the same frame.
    finishReload();
    const double now = engine().clock().time();
    if (!trigger.held) {
        // Letting go is what allows the next burst; a trigger the caller reports as not held, for
        // whatever reason, counts as let go.
        shotsInBurst = 0;
        return false;
    }
    // This must come before canFire, which also refuses an empty magazine and would return before
    // the reload could start. Only a fresh press reloads, so holding the trigger on an empty gun
    // does nothing.
    if (bulletsLeft <= 0) {
        if (trigger.pressed) {
            Reload();  // an empty gun reloads when the trigger is pulled
        }
        return false;
    }
    if (!canFire()) {
        return false;
    }
    if (burstLength > 0 && shotsInBurst >= burstLength) {
        return false;  // a burst ends; the trigger must be let go
    }
    if (shotsInBurst == 0) {
        fireStartTime = now;
    }
    shoot(trigger);
    // Held down, the shots keep their cadence instead of slipping to the next whole frame each time.
    const double dt = engine().clock().deltaTime();
    // With an interval of 0.1 and a shot due at 13.10 but fired at 13.11, the next is due at
    // 13.20, not 13.21. The first shot of a hold, or one late by a whole frame or more, counts
    // from now, so missed time is not made up with a rush of shots.
    nextFireTime =
        shotsInBurst > 0 && now - nextFireTime < dt ? nextFireTime + fireInterval : now + fireInterval;
    ++shotsInBurst;
    if (burstLength > 0 && shotsInBurst >= burstLength) {
        // Replaces the interval just set: a last shot at 10.2 with a pause of 0.3 blocks firing
        // until 10.5, even if the trigger is let go and pulled again sooner.
        nextFireTime = now + burstPause;
    }
    return true;
}

void WeaponBehaviour::shoot(const Trigger& trigger) {
    const double now = engine().clock().time();
    // The round is spent before the ray is cast, so a miss, or a trigger without a shooter, costs
    // ammunition too.
    --bulletsLeft;
    releaseTimer = now;
    Random& random = engine().random();
    const float cone = trigger.aiming ? aimSpread : spread;
    const float pitch = random.range(-cone, cone);
    const float yaw = random.range(-cone, cone);
    const Quaternion aim = Quaternion::lookRotation(trigger.direction);
    // The spread turns the forward axis first and the aim then carries it into the world, so pitch
    // and yaw are relative to the view wherever it points.
    const Vector3 direction = aim * (Quaternion::fromEuler(pitch, yaw, 0.f) * Vector3::forward());

    Json shot = {{"weapon", gameObject().name()}, {"magazine", bulletsLeft}};
    ObjectRef target;
    if (PhysicsSystem* physics = engine().system<PhysicsSystem>();
        physics != nullptr && trigger.shooter != nullptr) {
        if (const std::optional<RaycastHit> hit =
                firstHitBesides(*physics, trigger.origin, direction, range, static_cast<LayerMask>(hitMask),
                                *trigger.shooter)) {
            target = hit->object;
            if (target) {
                shot["hit"] = target->name();
                shot["distance"] = hit->distance;
            }
        }
    }
    engine().trace("player.shot", std::move(shot));
    if (!target) {
        return;
    }
    // The damage takes exactly one of the two ways, so an object with a BodyPartDamage doesn't get
    // the message from here as well.
    if (const Ref<BodyPartDamage> part = target->getComponent<BodyPartDamage>()) {
        part->hit(BodyPartHit{damage, trigger.origin, true, false});
    } else {
        target->sendMessageUpwards("Damage", Value(damage));
    }
}

}  // namespace salvo
