/*
 * Forwards a component's calls to the engine's NavigationSystem, naming itself by the slot it got
 * on enabling. The enrollment is the only state kept here, and a null system in it means not
 * enrolled. In that state the getters return neutral values, setStopped and resetPath do nothing,
 * and setDestination and warp log an error and return false.
 */
#include "engine/navigation/NavMeshAgent.h"

#include <fmt/format.h>

#include "engine/navigation/NavigationSystem.h"
#include "engine/runtime/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"

namespace salvo {

void NavMeshAgent::onEnable() {
    NavigationSystem* system = engine().system<NavigationSystem>();
    // Returning early leaves the enrollment empty, so the component then behaves like a disabled
    // one.
    if (system == nullptr) {
        engine().log().error(
            fmt::format("NavMeshAgent on '{}': the engine has no navigation system", gameObject().name()));
        return;
    }
    enrollment_.system = system;
    enrollment_.slot = system->enroll(*this);
}

void NavMeshAgent::onDisable() {
    // The system is null here when onEnable found none, and then there is no slot to give back.
    if (enrollment_.system != nullptr) {
        enrollment_.system->withdraw(enrollment_.slot);
    }
    enrollment_.system = nullptr;
    enrollment_.slot = -1;
}

// Callers test the result before using the slot, which is -1 whenever this returns null.
NavigationSystem* NavMeshAgent::enrolled(const char* operation) const {
    if (enrollment_.system == nullptr) {
        engine().log().error(
            fmt::format("NavMeshAgent on '{}': {} needs an enabled agent on an active object",
                        gameObject().name(), operation));
    }
    return enrollment_.system;
}

bool NavMeshAgent::setDestination(Vector3 target) {
    NavigationSystem* system = enrolled("setDestination");
    return system != nullptr && system->setDestination(enrollment_.slot, target);
}

Vector3 NavMeshAgent::destination() const {
    // An agent that isn't enrolled reports where its object stands, so its distance to the
    // destination comes out as zero.
    return enrollment_.system != nullptr ? enrollment_.system->destination(enrollment_.slot)
                                         : transform().position();
}

bool NavMeshAgent::isStopped() const {
    return enrollment_.system != nullptr && enrollment_.system->isStopped(enrollment_.slot);
}

void NavMeshAgent::setStopped(bool stopped) {
    if (enrollment_.system != nullptr) {
        enrollment_.system->setStopped(enrollment_.slot, stopped);
    }
}

bool NavMeshAgent::hasPath() const {
    return enrollment_.system != nullptr && enrollment_.system->hasPath(enrollment_.slot);
}

bool NavMeshAgent::pathPending() const {
    return enrollment_.system != nullptr && enrollment_.system->pathPending(enrollment_.slot);
}

float NavMeshAgent::remainingDistance() const {
    // 0 alone doesn't prove arrival, as an agent that isn't enrolled gives it too; isOnNavMesh()
    // is false then.
    return enrollment_.system != nullptr ? enrollment_.system->remainingDistance(enrollment_.slot) : 0.f;
}

bool NavMeshAgent::isOnNavMesh() const {
    return enrollment_.system != nullptr && enrollment_.system->isOnNavMesh(enrollment_.slot);
}

Vector3 NavMeshAgent::velocity() const {
    return enrollment_.system != nullptr ? enrollment_.system->velocity(enrollment_.slot) : Vector3::zero();
}

bool NavMeshAgent::warp(Vector3 position) {
    NavigationSystem* system = enrolled("warp");
    return system != nullptr && system->warp(enrollment_.slot, position);
}

void NavMeshAgent::resetPath() {
    if (enrollment_.system != nullptr) {
        enrollment_.system->resetPath(enrollment_.slot);
    }
}

void NavMeshAgent::MoveTo(ObjectRef target) {
    // The position is read once, so the agent doesn't follow a target that moves afterwards.
    setDestination(target->transform().position());
}

}  // namespace salvo
