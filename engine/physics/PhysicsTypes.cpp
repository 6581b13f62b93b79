/*
 * Enters the physics components into the type registry under fixed names, giving the four shape
 * colliders Collider as their base, while Collider itself and Rigidbody are entered without one.
 */
#include "engine/physics/PhysicsTypes.h"

#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/scene/TypeBuilder.h"

namespace salvo {

void registerPhysicsTypes(TypeRegistry& registry) {
    registry.add<Collider>("Collider");
    registry.add<BoxCollider, Collider>("BoxCollider");
    registry.add<SphereCollider, Collider>("SphereCollider");
    registry.add<CapsuleCollider, Collider>("CapsuleCollider");
    registry.add<MeshCollider, Collider>("MeshCollider");
    registry.add<Rigidbody>("Rigidbody");
}

}  // namespace salvo
