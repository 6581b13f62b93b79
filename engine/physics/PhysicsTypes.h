#pragma once
// Registers the physics components (colliders and Rigidbody) under the names scene files use. The
// physics system itself is added to the engine separately (PhysicsSystem).

namespace salvo {

class TypeRegistry;

// "Collider" (the base, for fields and lookups naming any collider), "BoxCollider", "SphereCollider",
// "CapsuleCollider", "MeshCollider" and "Rigidbody".
void registerPhysicsTypes(TypeRegistry& registry);

}  // namespace salvo
