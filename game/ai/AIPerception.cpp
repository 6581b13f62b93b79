// The agent's perception pass and target search: drop a target that has gone, hear the player's gunfire,
// follow the player's lean, then test the line of sight with one all-hits ray, its hits taken nearest
// first.

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/Clock.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/scene/EngineContext.h"
#include "engine/scene/GameObject.h"
#include "game/ai/AI.h"
#include "kits/player/FPSWalker.h"
#include "kits/player/WeaponBehaviour.h"
#include "kits/player/WeaponsManager.h"

namespace salvo {

namespace {

// Perception stays off this long after spawning, seconds.
constexpr double SpawnGrace = 1.0;
// An alert (seen or heard) lasts this long, seconds.
constexpr double AlertTime = 6.0;
// A shot is heard this long after its burst began, seconds; not within QuietAfterDrop of a drop.
constexpr double HeardFor = 2.0;
constexpr double QuietAfterDrop = 2.5;
// A lean of more than this (of a full lean) is leaning; the lean point is aimed at only beyond LeanReach.
constexpr float LeaningAmount = 0.1f;
constexpr float LeanReach = 2.f;  // metres
// Below this dot product of the facing and the way to the target (about 116.7 degrees off) the target is
// in the rear blind zone.
constexpr float BlindZoneDot = -0.45f;

}  // namespace

void AI::CanSeeTarget() {
    const double t = now();
    if (t < spawnTime + SpawnGrace) {
        return;
    }
    if (targetGone()) {
        return;
    }
    if (playerAwareness()) {
        return;
    }
    if (!(targetIsPlayer() || targetIsLeanPoint() || (targetAgentEnabled() && target))) {
        targetVisible = false;
        return;
    }
    const Vector3 eye = transform().position() + upVec * eyeHeight;
    targetPos = target->transform().position() + target->transform().up() * targetEyeHeight;
    targetDistance = Vector3::distance(eye, targetPos);
    targetDirection = (targetPos - eye).normalized();
    if (targetDistance > attackRangeAmt) {
        sightBlocked = true;
        targetVisible = false;
        return;
    }
    hits.clear();
    // A target at the eye point itself needs no ray: nothing lies between.
    if (PhysicsSystem* physics = engine().system<PhysicsSystem>();
        physics != nullptr && targetDistance > 0.f) {
        hits = physics->raycastAll(eye, targetDirection, targetDistance, searchMask);
    }
    sightBlocked = false;
    if (!huntPlayer && timeout < t && t > attackedTime + AlertTime &&
        (targetIsPlayer() || targetIsLeanPoint()) && !heardPlayer && !(walker && walker->sprinting) &&
        Vector3::dot((targetPos - eye).normalized(), transform().forward()) < BlindZoneDot) {
        sightBlocked = true;
        playerIsBehind = true;
        targetVisible = false;
        return;
    }
    playerIsBehind = false;
    decideSight();
}

bool AI::targetGone() {
    const bool agentGone = TargetAIComponent && !TargetAIComponent->enabled();
    const bool objectGone = target && !target->activeInHierarchy();
    if (!agentGone && !objectGone) {
        return false;
    }
    target = {};
    TargetAIComponent = {};
    targetVisible = false;
    heardTarget = false;
    return true;
}

bool AI::playerAwareness() {
    if (!(factionNum != 1 || playerAttacked) || !walker || !playerObj ||
        !playerObj->getComponent<CapsuleCollider>()) {
        return false;
    }
    const double t = now();
    const Vector3 eye = transform().position() + upVec * eyeHeight;
    const Vector3 playerPoint = playerObj->transform().position() + upVec * (0.25f * playerCapsuleHeight());
    const float d = Vector3::distance(eye, playerPoint);
    if (huntPlayer) {
        targetThePlayer();
    } else if (!heardPlayer) {
        const bool targetFree = !target || targetIsPlayer() || targetIsLeanPoint();
        const Ref<WeaponBehaviour> weapon =
            weapons_ ? weapons_->currentWeaponBehaviour() : Ref<WeaponBehaviour>();
        if (t > walker->dropTime + QuietAfterDrop && d < listenRange && targetFree && weapon) {
            playerWeapon_ = weapon;
            if (t < weapon->fireStartTime + HeardFor && !weapon->silentShots) {
                if (targetIsLeanPoint()) {
                    targetEyeHeight = 0.f;
                    pursueTarget = true;
                } else {
                    targetThePlayer();
                }
                timeout = t + AlertTime;
                heardPlayer = true;
                return true;
            }
        }
    }
    if (d < attackRangeAmt) {
        const float lean = std::abs(walker->leanAmount);
        if (d > LeanReach && lean > LeaningAmount && targetIsPlayer() &&
            (t < attackedTime + AlertTime || heardPlayer) && walker->leanPoint) {
            targetEyeHeight = 0.f;
            target = walker->leanPoint;
        }
        if ((d < LeanReach || lean < LeaningAmount) && targetIsLeanPoint()) {
            targetThePlayer();
        }
    }
    return false;
}

void AI::decideSight() {
    const GameObject& targetRoot = *target;
    const GameObject& self = gameObject();
    const Ref<CapsuleCollider> body =
        playerObj ? playerObj->getComponent<CapsuleCollider>() : Ref<CapsuleCollider>();
    const ObjectRef leanCollider = walker ? walker->leanCollider : ObjectRef();
    // The physics reports the hits in the order its broadphase meets them, so a wall in front of the
    // target may come after the target's own body: walked in that order, the agent would see through
    // walls. They are walked nearest first; `hits` keeps the reported order.
    std::vector<const RaycastHit*> nearestFirst;
    nearestFirst.reserve(hits.size());
    for (const RaycastHit& hit : hits) {
        nearestFirst.push_back(&hit);
    }
    // Equally near hits keep their reported order (the pointers run in it). Not stable_sort: libstdc++ 12's
    // temporary buffer is deprecated for clang 19.
    std::sort(nearestFirst.begin(), nearestFirst.end(), [](const RaycastHit* a, const RaycastHit* b) {
        return a->distance < b->distance || (a->distance == b->distance && a < b);
    });
    bool blocked = false;
    for (const RaycastHit* each : nearestFirst) {
        const RaycastHit& hit = *each;
        const GameObject* hitObject = hit.object.get();
        const bool onTarget = hitObject != nullptr && hitObject->isSelfOrBelow(targetRoot);
        const bool onSelf = hitObject != nullptr && hitObject->isSelfOrBelow(self);
        if (!onTarget && !onSelf) {
            blocked = true;
            break;
        }
        // A friendly agent the player never hurt looks through the player, never at him.
        if (factionNum == 1 && !playerAttacked && hit.collider &&
            ((body && hit.collider.id() == body.id()) || (leanCollider && hit.object == leanCollider))) {
            blocked = true;
            break;
        }
        if (onTarget) {
            break;
        }
    }
    if (blocked) {
        sightBlocked = true;
        const double t = now();
        if (TargetAIComponent && !huntPlayer && TargetAIComponent->attackTime > t &&
            Vector3::distance(transform().position(), TargetAIComponent->transform().position()) <
                listenRange) {
            timeout = t + AlertTime;
            heardTarget = true;
        }
        targetVisible = false;
        return;
    }
    pursueTarget = targetIsLeanPoint();
    targetVisible = true;
}

void AI::SearchTarget() {
    if (!attackFinished) {
        return;
    }
    if (targetIsPlayer() || targetIsLeanPoint() || (targetAgentEnabled() && target)) {
        if (!huntPlayer) {
            speedAmt = runSpeed;
            TravelToPoint(target->transform().position());
        }
        return;
    }
    timeout = 0.0;
    damaged = false;
}

}  // namespace salvo
