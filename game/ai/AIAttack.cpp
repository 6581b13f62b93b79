// The agent once engaged: the attack routine (taunts and the alert call, chase or search, the turn toward a
// visible target, the attack when it is close and straight ahead, giving up) and one attack sequence.

#include <algorithm>
#include <cmath>

#include "engine/animation/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Clock.h"
#include "engine/core/Random.h"
#include "engine/navigation/NavMeshAgent.h"
#include "engine/scene/EngineContext.h"
#include "engine/scene/GameObject.h"
#include "game/ai/AI.h"
#include "kits/npc/NPCAttack.h"
#include "kits/player/FPSWalker.h"

namespace salvo {

namespace {

// An attack routine started this soon after the level loaded waits this long first, seconds.
constexpr double LoadSettleTime = 1.0;
// Seeing the target renews the alert this long, seconds.
constexpr double AlertTime = 6.0;
// The attack routine's step, seconds (one frame while animInit is raised).
constexpr double AttackStep = 0.3;
// After each shot the agent holds still and can be heard this long, seconds.
constexpr double AfterShotTime = 2.0;
// The longest extra recovery drawn after a shot, beyond shotDuration, seconds.
constexpr float RecoverySpread = 0.75f;
// The turn toward a target: interpolation rate per second, and its longest time in seconds.
constexpr float AttackTurnRate = 20.f;
constexpr float AttackTurnTime = 2.f;
constexpr int AttackingState = 3;
constexpr const char* AttackTrigger = "Attack";
// Voice lines play at a pitch drawn from this range.
constexpr float VoicePitchLow = 0.94f;
constexpr float VoicePitchHigh = 1.f;

}  // namespace

Routine AI::AttackTarget() {
    for (;;) {
        if (engine().clock().timeSinceSceneLoad() < LoadSettleTime) {
            co_await WaitSeconds{LoadSettleTime};
        }
        if (!target || (TargetAIComponent && !TargetAIComponent->enabled() && !huntPlayer)) {
            damaged = false;
            heardPlayer = false;
            heardTarget = false;
            timeout = 0.0;
            TargetAIComponent = {};
            co_return;
        }
        taunt();
        alertCall();
        const float d = Vector3::distance(transform().position(), target->transform().position());

        if (huntPlayer) {
            InitializeAnim();
            target = playerTransform;
            speedAmt = runSpeed;
            if (playerTransform) {
                TravelToPoint(playerTransform->transform().position());
            }
        } else {
            if (heardPlayer && (targetIsPlayer() || targetIsLeanPoint())) {
                InitializeAnim();
                speedAmt = runSpeed;
                SearchTarget();
            }
            if (heardTarget) {
                InitializeAnim();
                speedAmt = runSpeed;
                SearchTarget();
            }
            if (d > attackRangeAmt) {
                target = {};
                speedAmt = walkSpeed;
                co_return;
            }
        }
        // A hunter whose chased object has gone has nothing left to aim at: the next step ends the routine.
        if (!target) {
            continue;
        }

        if (pursueTarget && walker && walker->leanPoint) {
            lastVisibleTargetPosition = walker->leanPoint->transform().position();
        } else {
            lastVisibleTargetPosition =
                target->transform().position() + target->transform().up() * targetEyeHeight;
        }
        CanSeeTarget();

        if (targetVisible) {
            timeout = now() + AlertTime;
            if (d > shootRange) {
                if (!huntPlayer) {
                    SearchTarget();
                }
            } else {
                if (!turning) {
                    turnToward(lastVisibleTargetPosition, AttackTurnRate, AttackTurnTime, true);
                }
                speedAmt = 0.f;
                SetSpeed(0.f);
                if (agent) {
                    agent->speed = 0.f;
                }
            }
            InitializeAnim();
            speedAmt = runSpeed;  // for the next travel order
            if (d < shootRange && facingError() < shootAngle) {
                if (attackFinished) {
                    co_await startRoutine<&AI::Shoot>();
                } else {
                    standStill();
                }
            }
        } else if (!huntPlayer && attackFinished) {
            if (timeout <= now()) {
                heardPlayer = false;
                heardTarget = false;
                alertTaunt = false;
                standStill();
                target = {};
                co_return;
            }
            InitializeAnim();
            speedAmt = runSpeed;
            SetSpeed(runSpeed);
            SearchTarget();
        }
        if (animInit) {
            co_await NextFrame{};
        } else {
            co_await WaitSeconds{AttackStep};
        }
    }
}

Routine AI::Shoot() {
    attackFinished = false;
    standStill();
    setAnimState(AttackingState);
    if (animator_) {
        animator_->setTrigger(AttackTrigger);
    }
    co_await WaitSeconds{delayShootTime};

    if (attack_) {
        attack_->Fire();
    }
    if (cancelAttackTaunt && vocalFx) {
        vocalFx->stop();
    }
    attackTime = now() + AfterShotTime;
    co_await WaitSeconds{delayShootTime +
                         engine().random().range(shotDuration, shotDuration + RecoverySpread)};

    attackFinished = true;
    setAnimState(0);
}

void AI::taunt() {
    if (now() > lastTauntTime + tauntDelay && engine().random().value() < tauntChance &&
        (alertTaunt || alertSnds.empty()) && !tauntSnds.empty() && vocalFx) {
        vocalFx->volume = tauntVol;
        playVoice(tauntSnds[engine().random().range(0, tauntSnds.count())]);
        lastTauntTime = now();
    }
}

void AI::alertCall() {
    if (!alertTaunt && !alertSnds.empty() && vocalFx) {
        vocalFx->volume = alertVol;
        playVoice(alertSnds[engine().random().range(0, alertSnds.count())]);
        lastTauntTime = now();
        alertTaunt = true;
    }
}

void AI::playVoice(const AudioClipRef& clip) {
    vocalFx->pitch = engine().random().range(VoicePitchLow, VoicePitchHigh);
    vocalFx->spatialBlend = 1.f;
    vocalFx->playOneShot(clip);
}

void AI::turnToward(Vector3 position, float rotationSpeed, float turnTimer, bool attacking) {
    if (!turn_.empty() && routineRunning(turn_)) {
        stopRoutine(turn_);
    }
    turning = false;
    turn_ = startRoutine<&AI::RotateTowards>(position, rotationSpeed, turnTimer, attacking);
}

void AI::startRotateTowards(Vector3 position, float rotationSpeed, float turnTimer) {
    turnToward(position, rotationSpeed, turnTimer, false);
}

float AI::facingError() const {
    const Vector3 eye = transform().position() + transform().up() * eyeHeight;
    const Vector3 toAim = lastVisibleTargetPosition - eye;
    const Vector3 flat{toAim.x, 0.f, toAim.z};
    const Vector3 forward = transform().forward();
    const Vector3 facing{forward.x, 0.f, forward.z};
    if (flat.sqrMagnitude() == 0.f || facing.sqrMagnitude() == 0.f) {
        return 0.f;
    }
    const float cosine = std::clamp(Vector3::dot(flat.normalized(), facing.normalized()), -1.f, 1.f);
    constexpr float DegreesPerRadian = 57.29577951f;
    return std::acos(cosine) * DegreesPerRadian;
}

void AI::standStill() {
    speedAmt = 0.f;
    SetSpeed(0.f);
    stopNavigation();
}

}  // namespace salvo
