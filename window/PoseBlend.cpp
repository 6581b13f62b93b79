/*
 * Keeps two snapshots of world poses and mixes them for drawing. capture() belongs once after each
 * step, setAmount() and pose() in between; a second capture() without a step would make both
 * snapshots alike and the motion between them would vanish.
 */
#include "window/PoseBlend.h"

#include <algorithm>

#include "engine/navigation/NavMeshAgent.h"
#include "engine/physics/Collider.h"
#include "engine/render/Renderer.h"
#include "engine/runtime/Engine.h"
#include "engine/scene/GameObject.h"

namespace salvo {

std::uint64_t PoseBlend::key(const GameObject& object) {
    // Generation 2 and index 5 give 0x200000005, so ids sharing an index but not a generation
    // never blend.
    return (static_cast<std::uint64_t>(object.id().generation) << 32U) | object.id().index;
}

void PoseBlend::capture(Engine& engine) {
    earlier_ = std::move(current_);
    // A moved-from map has unspecified contents, so it is emptied explicitly.
    current_.clear();
    World& world = engine.world();
    const auto keep = [this](const GameObject& object) {
        // An object found through several components is stored once, under its key.
        current_[key(object)] = {object.transform().position(), object.transform().rotation()};
    };
    for (const Ref<Collider>& collider : world.findObjectsOfType<Collider>()) {
        keep(collider->gameObject());
    }
    for (const Ref<Renderer>& renderer : world.findObjectsOfType<Renderer>()) {
        keep(renderer->gameObject());
    }
    for (const Ref<NavMeshAgent>& agent : world.findObjectsOfType<NavMeshAgent>()) {
        keep(agent->gameObject());
    }
    // The camera's candidates (see SceneView::cameraPose).
    for (const ObjectRef& camera :
         {world.findWithTag("MainCamera"), world.find("Main Camera"), world.findWithTag("Player")}) {
        if (camera) {
            keep(*camera);
        }
    }
}

void PoseBlend::setAmount(float amount) {
    amount_ = std::clamp(amount, 0.f, 1.f);
}

PoseBlend::Pose PoseBlend::pose(const GameObject& object) const {
    const Pose now{object.transform().position(), object.transform().rotation()};
    // Full amount reads the live transform, not the snapshot.
    if (amount_ >= 1.f) {
        return now;
    }
    const auto before = earlier_.find(key(object));
    if (before == earlier_.end() || !current_.contains(key(object))) {
        return now;
    }
    const Pose& after = current_.at(key(object));
    // With x at 2 and then 4, an amount of 0.25 draws 2.5.
    return {Vector3::lerp(before->second.position, after.position, amount_),
            Quaternion::slerp(before->second.rotation, after.rotation, amount_)};
}

}  // namespace salvo
