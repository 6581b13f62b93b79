// What an agent does while it is not engaged: it guards its spot (StandWatch) or walks its waypoint route
// (Patrol). Every 0.3 s each refreshes the engagement range, perceives, hands over to the attack routine
// when something is seen or heard, asks the registry for a target, and otherwise holds still, returns to
// its guard spot, walks on, follows the player or carries out an ordered move.

#include "engine/core/Clock.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/scene/EngineContext.h"
#include "engine/scene/GameObject.h"
#include "game/ai/AI.h"
#include "kits/npc/NPCRegistry.h"
#include "kits/npc/WaypointGroup.h"

namespace salvo {

namespace {

// The watch and patrol step, seconds (the watch takes one frame while animInit is raised).
constexpr double IdleStep = 0.3;
// For this long after a hit the agent reaches six times as far, seconds.
constexpr double AfterHitTime = 6.0;
constexpr float AfterHitRangeFactor = 6.f;
// A following agent that ran keeps running this long, seconds.
constexpr double KeepRunningTime = 2.0;

}  // namespace

Routine AI::StandWatch() {
    for (;;) {
        if (huntPlayer) {
            startRoutine<&AI::SpawnNPC>();
            co_return;
        }
        refreshRange();
        setUpCollisions();
        if (engaged()) {
            co_await startRoutine<&AI::AttackTarget>();
        } else {
            queryTarget();
        }
        if (attackTime < now()) {
            if (!followPlayer || orderedMove) {
                if (!nearStartPosition()) {
                    speedAmt = orderedMove ? runSpeed : walkSpeed;
                    InitializeAnim();
                    TravelToPoint(startPosition);
                } else {
                    standStill();  // a pending orderedMove stays set
                }
            } else {
                follow(true);
            }
        }
        if (animInit) {
            co_await NextFrame{};
        } else {
            co_await WaitSeconds{IdleStep};
        }
    }
}

Routine AI::Patrol() {
    for (;;) {
        if (huntPlayer) {
            startRoutine<&AI::SpawnNPC>();
            co_return;
        }
        if (!curWayPoint || !waypointGroup) {
            startRoutine<&AI::StandWatch>();
            co_return;
        }
        // w stays the waypoint read here for this whole step; a new waypoint is headed for from the next.
        const Vector3 w = curWayPoint->transform().position();
        const float d = Vector3::distance(w, transform().position());
        const int n = waypointGroup->indexOf(curWayPoint);
        const int last = waypointGroup->wayPoints.count() - 1;
        if (patrolOnce && n == last) {
            if (d < pickNextDestDist) {
                speedAmt = 0.f;
                startPosition = w;
                startRoutine<&AI::StandWatch>();
                co_return;
            }
        } else if (d < pickNextDestDist) {
            if (last == 0) {
                speedAmt = 0.f;
                startPosition = w;
                startRoutine<&AI::StandWatch>();
                co_return;
            }
            curWayPoint = PickNextWaypoint(n);
            // A spawner's agent runs to its first waypoint and walks from then on.
            if (spawned) {
                walkOnPatrol = true;
            }
        }

        refreshRange();
        setUpCollisions();
        if (engaged()) {
            co_await startRoutine<&AI::AttackTarget>();
            co_await WaitSeconds{IdleStep};
            continue;
        }
        queryTarget();

        if (attackTime < now()) {
            if (!orderedMove && followPlayer) {
                follow(false);
            } else if (orderedMove && !followPlayer) {
                if (!nearStartPosition()) {
                    speedAmt = runSpeed;
                    TravelToPoint(startPosition);
                } else {
                    standStill();
                    startRoutine<&AI::StandWatch>();
                    co_return;
                }
            } else {
                // Not ordered and not following, or ordered while following: on along the route.
                speedAmt = walkOnPatrol ? walkSpeed : runSpeed;
                TravelToPoint(w);
            }
        }
        co_await WaitSeconds{IdleStep};
    }
}

void AI::refreshRange() {
    attackRangeAmt = now() < attackedTime + AfterHitTime ? AfterHitRangeFactor * attackRange : attackRange;
}

void AI::setUpCollisions() {
    if (collisionState || !playerObj || !playerObj->activeInHierarchy()) {
        return;
    }
    const Ref<CapsuleCollider> body = playerObj->getComponent<CapsuleCollider>();
    PhysicsSystem* physics = engine().system<PhysicsSystem>();
    if (!body || physics == nullptr) {
        return;
    }
    for (const Ref<Collider>& collider : colliders) {
        if (collider) {
            physics->ignoreCollision(collider, Ref<Collider>(body));
        }
    }
    collisionState = true;
}

bool AI::engaged() {
    CanSeeTarget();
    return (target && targetVisible) || heardPlayer || heardTarget;
}

void AI::queryTarget() {
    if (registry) {
        registry->FindClosestTarget(object(), *this, transform().position(), attackRangeAmt, factionNum);
    }
}

void AI::follow(bool initializeAnim) {
    if (!playerObj) {
        return;
    }
    const Vector3 player = playerObj->transform().position();
    const float dp = Vector3::distance(player, transform().position());
    if (dp <= pickNextDestDist) {
        standStill();
        return;
    }
    if (dp > 2.f * pickNextDestDist) {
        speedAmt = runSpeed;
        lastRunTime = now();
    } else if (now() > lastRunTime + KeepRunningTime) {
        speedAmt = walkSpeed;
    }
    if (initializeAnim) {
        InitializeAnim();
    }
    TravelToPoint(player);
}

bool AI::nearStartPosition() const {
    return Vector3::distance(startPosition, transform().position()) <= pickNextDestDist;
}

}  // namespace salvo
