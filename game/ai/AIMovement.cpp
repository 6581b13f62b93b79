// The agent's movement primitives: travel orders and the speed they show, the waypoint route, ordered
// moves, the turn in place, and the two lifelong routines (footsteps, the model's yaw).

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioSource.h"
#include "engine/core/Clock.h"
#include "engine/core/Random.h"
#include "engine/math/Quaternion.h"
#include "engine/navigation/NavMeshAgent.h"
#include "engine/scene/EngineContext.h"
#include "engine/scene/GameObject.h"
#include "game/ai/AI.h"
#include "kits/npc/WaypointGroup.h"
#include "kits/player/FPSWalker.h"

namespace salvo {

namespace {

// The model turns toward its wanted yaw at most this fast, degrees per second.
constexpr float ModelTurnRate = 180.f;

}  // namespace

// Travels at speedAmt, so callers set that first. Needs agent, which start() fills in.
void AI::TravelToPoint(Vector3 position) {
    // An attack sequence owns the agent's legs until it ends.
    if (!attackFinished) {
        return;
    }
    // The destination goes first because SetSpeed, below, shows walking or running only when the
    // agent has a path.
    agent->setDestination(position);
    agent->setStopped(false);
    agent->speed = speedAmt;
    SetSpeed(speedAmt);
}

// Chooses the pose and the footstep interval; it does not move the agent. With walkSpeed 1, a
// speed of 6 runs, 1 walks and 0 stands, and without a path any speed stands.
void AI::SetSpeed(float speed) {
    const bool hasPath = agent && agent->hasPath();
    if (speed > walkSpeed && hasPath) {
        setAnimState(2);
        stepInterval = runStepTime;
    } else if (speed > 0.f && hasPath) {
        setAnimState(1);
        stepInterval = walkStepTime;
    } else {
        // Within 2 s of a shot the attack pose stays.
        if (attackFinished && attackTime < now()) {
            setAnimState(0);
        }
        stepInterval = -1.f;
    }
}

// Takes a 0-based index and walks the route back and forth: four points give 0, 1, 2, 3, 2, 1, 0,
// 1. Needs a waypointGroup with at least two points, since each end steps to its neighbour.
ObjectRef AI::PickNextWaypoint(int curWaypointNumber) {
    const List<ObjectRef>& route = waypointGroup->wayPoints;
    const int n = curWaypointNumber;
    if (countBackwards) {
        if (n == 0) {
            countBackwards = false;
            return route[1];
        }
        return route[n - 1];
    }
    if (n >= route.count() - 1) {
        countBackwards = true;
        return route[n - 1];
    }
    return route[n + 1];
}

// Gives no travel order itself: it moves the spot the agent holds and makes a turn in progress end
// at its next check.
void AI::GoToPosition(Vector3 position, bool runToPos) {
    startPosition = position;
    orderedMove = runToPos;
    cancelRotate = true;
}

// Turns until the time runs out or cancelRotate is raised; facing the aim does not end it, so it
// keeps following a moving target.
Routine AI::RotateTowards(Vector3 position, float rotationSpeed, float turnTimer, bool attacking) {
    const double startTime = now();
    SetSpeed(0.f);
    stopNavigation();
    while (now() < startTime + turnTimer && !cancelRotate) {
        turning = true;
        Vector3 aim;
        // In pursuit the aim is read from lastVisibleTargetPosition; otherwise the aim is written
        // there, where facingError reads it.
        if (pursueTarget) {
            if (walker && walker->leanPoint) {
                position = walker->leanPoint->transform().position();
            }
            aim = lastVisibleTargetPosition;
        } else {
            if (target && attacking && (targetIsPlayer() || targetAgentEnabled())) {
                aim = target->transform().position() + target->transform().up() * targetEyeHeight;
            } else {
                aim = position;
            }
            lastVisibleTargetPosition = aim;
        }
        const Vector3 offset = aim - transform().position();
        // An aim straight above or below gives no horizontal direction to turn to.
        if (offset.x == 0.f && offset.z == 0.f) {
            break;
        }
        const Quaternion wanted = Quaternion::lookRotation({offset.x, 0.f, offset.z});
        // The share of the remaining angle covered this frame: rate 20 over 0.02 s gives 0.4, so
        // 90 degrees shrink to 54.
        const auto step = static_cast<float>(rotationSpeed * engine().clock().deltaTime());
        const Quaternion turned = Quaternion::slerp(transform().rotation(), wanted, step);
        transform().setRotation(Quaternion::euler({0.f, turned.eulerAngles().y, 0.f}));
        co_await NextFrame{};
    }
    turning = false;
    cancelRotate = false;
}

Routine AI::UpdateModelYaw() {
    for (;;) {
        const float wanted = stepInterval > 0.f ? movingYaw : idleYaw;
        const auto most = static_cast<float>(ModelTurnRate * engine().clock().deltaTime());
        // Steps toward the wanted yaw without passing it: at 0.02 s a frame the limit is 3.6
        // degrees, so 0 to 10 goes 3.6, 7.2, 10.
        yawAmt = wanted > yawAmt ? std::min(wanted, yawAmt + most) : std::max(wanted, yawAmt - most);
        objectWithAnims->transform().setLocalRotation(Quaternion::euler({0.f, yawAmt, 0.f}));
        co_await NextFrame{};
    }
}

// The interval is read anew on each pass, so a change of gait is heard once the current wait ends.
Routine AI::PlayFootSteps() {
    for (;;) {
        if (!footSteps.empty() && stepInterval > 0.f) {
            footstepsFx->pitch = 1.f;
            footstepsFx->volume = footStepVol;
            footstepsFx->clip = footSteps[engine().random().range(0, footSteps.count())];
            footstepsFx->play();
        }
        // Standing (-1) resumes on the next frame.
        co_await WaitSeconds{stepInterval};
    }
}

}  // namespace salvo
