#pragma once
// What a shot or a look from the player meets first: the closest hit along the ray that is not the player
// (the shooter object or anything under it).

#include <optional>

#include "engine/math/Vector3.h"
#include "engine/physics/LayerMask.h"
#include "engine/physics/RaycastHit.h"

namespace salvo {

class GameObject;
class PhysicsSystem;

// True when `object` is `root` or sits under it.
bool isPartOf(const GameObject& object, const GameObject& root);

std::optional<RaycastHit> firstHitBesides(PhysicsSystem& physics, Vector3 origin, Vector3 direction,
                                          float range, LayerMask mask, const GameObject& shooter);

}  // namespace salvo
