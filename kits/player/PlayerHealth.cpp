/*
 * Keeps the player's hit points and leads them to a single death, while update() derives the
 * aiming state and runs the use action from the input component. Damage() plays the cue, subtracts
 * and calls die() once; die() reports to the level first and then to the player's own components.
 * Use() casts a ray from the camera and calls an operation by name, so it needs no knowledge of
 * the type it meets.
 */
#include "kits/player/PlayerHealth.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "engine/physics/PhysicsSystem.h"
#include "engine/reflect/TypeInfo.h"
#include "engine/runtime/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "kits/player/FPSWalker.h"
#include "kits/player/PlayerCues.h"
#include "kits/player/PlayerDeathListener.h"
#include "kits/player/PlayerInput.h"
#include "kits/player/ShotPath.h"

namespace salvo {

bool PlayerHealth::inHurtBand(float before) {
    constexpr std::array<std::pair<float, float>, 4> Bands = {
        {{20.f, 30.f}, {60.f, 70.f}, {110.f, 120.f}, {165.f, 180.f}}};
    return std::any_of(Bands.begin(), Bands.end(),
                       [before](const auto& band) { return before > band.first && before < band.second; });
}

void PlayerHealth::start() {
    input_ = gameObject().getComponent<PlayerInput>();
    walker_ = gameObject().getComponent<FPSWalker>();
}

void PlayerHealth::update() {
    const bool sprinting = walker_ && walker_->sprinting;
    // Rebuilt each frame, so a value written from outside lasts only until the next update.
    // Sprinting, death or a missing input component ends the aim.
    zoomed = !dead_ && input_ && input_->aimHeld() && !sprinting;
    if (input_ && input_->usePressed()) {
        Use();
    }
}

void PlayerHealth::Damage(float amount) {
    // A NaN would stick in hitPoints and make each later comparison with 1 false, so the player
    // could no longer die.
    if (!std::isfinite(amount)) {
        engine().log().error("PlayerHealth: ignored a damage amount that is not a number: " +
                             std::to_string(amount));
        return;
    }
    const float before = hitPoints;
    // Judged on the points before the hit: going from 100 to 65 is silent, and the next hit, at
    // 65, plays the cue. At exactly 70 it stays silent.
    if (inHurtBand(before)) {
        if (const Ref<PlayerCues> cues = world().findObjectOfType<PlayerCues>()) {
            cues->playHurtCue();
        }
    }
    hitPoints -= amount;
    engine().trace("player.damage", {{"amount", amount}, {"hitPoints", hitPoints}});
    // A fraction below 1 counts as dead, such as 0.5 left. Later hits still subtract, but dead_
    // keeps die() from running again.
    if (hitPoints < 1.f && !dead_) {
        die();
    }
}

void PlayerHealth::die() {
    // Set before the calls below, so damage dealt from inside one of them can't start a second
    // death.
    dead_ = true;
    engine().trace("player.died");
    if (const Ref<PlayerDeathListener> controller = world().findObjectOfType<PlayerDeathListener>()) {
        controller->playerDied(FailDelay);
    } else {
        engine().log().error("PlayerHealth: no level controller (GamePlay) in the scene to fail the level");
    }
    gameObject().sendMessage("Die");
}

bool PlayerHealth::Use() {
    PhysicsSystem* physics = engine().system<PhysicsSystem>();
    if (physics == nullptr || !cameraObject || useOperation.empty()) {
        return false;
    }
    const Transform& eye = cameraObject->transform();
    const std::optional<RaycastHit> hit = firstHitBesides(*physics, eye.position(), eye.forward(), useReach,
                                                          static_cast<LayerMask>(useMask), gameObject());
    if (!hit || !hit->object) {
        return false;
    }
    // What the ray meets may be a part of the thing used (an agent's head or chest): the call goes to the
    // first enabled behaviour offering it on that object or, failing that, on its nearest parent.
    for (const GameObject* holder = hit->object.get(); holder != nullptr; holder = holder->parent().get()) {
        for (const ComponentId id : holder->componentIds()) {
            Component* component = world().component(id);
            const auto* behaviour = dynamic_cast<const Behaviour*>(component);
            // A component that isn't a Behaviour has no enabled state to test and is accepted; a
            // disabled behaviour is passed over and the search goes on.
            if (component != nullptr && component->typeInfo().operation(useOperation) != nullptr &&
                (behaviour == nullptr || behaviour->enabled())) {
                engine().trace("player.use", {{"object", holder->name()}});
                // The first match ends the search, whatever the call returns.
                return engine().call(*component, useOperation);
            }
        }
    }
    return false;
}

}  // namespace salvo
