#pragma once
// A test engine with the physics types registered and the physics system added, and helpers that place
// colliders and bodies in code. Objects are filled in while inactive, so each joins physics once, whole.

#include <string>
#include <vector>

#include "EngineFixture.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"

namespace salvo::testing {

// Writes down the trigger entries and collisions its object gets, by the other object's name.
class ContactLog : public Behaviour {
  public:
    std::vector<std::string> triggers;
    std::vector<std::string> collisions;

    void onTriggerEnter(const Ref<Component>& other) override {
        triggers.push_back(other->gameObject().name());
    }
    void onCollisionEnter(const ObjectRef& other) override { collisions.push_back(other->name()); }

    static void describe(TypeBuilder<ContactLog>&) {}
};

inline void preparePhysics(Engine& engine) {
    registerPhysicsTypes(engine.types());
    engine.types().add<ContactLog>("ContactLog");
    engine.addSystem(std::make_unique<PhysicsSystem>(engine));
}

class PhysicsTest : public EngineTest {
  protected:
    PhysicsTest() {
        preparePhysics(engine);
        physics = engine.system<PhysicsSystem>();
    }

    // An inactive object at the position; activate() puts it into the scene.
    GameObject& place(const std::string& name, Vector3 position, int layer = 0) {
        GameObject& object = *world.createObject(name);
        object.setActive(false);
        object.transform().setPosition(position);
        object.setLayer(layer);
        return object;
    }
    template <class T>
    T& add(GameObject& object) {
        return *object.addComponent<T>();
    }
    // A static box, active at once.
    BoxCollider& box(const std::string& name, Vector3 position, Vector3 size = Vector3::one(),
                     int layer = 0) {
        GameObject& object = place(name, position, layer);
        BoxCollider& collider = add<BoxCollider>(object);
        collider.setSize(size);
        object.setActive(true);
        return collider;
    }
    // A floor whose top is at y = 0.
    BoxCollider& floor() { return box("Floor", {0.f, -0.5f, 0.f}, {40.f, 1.f, 40.f}); }

    std::vector<std::string> names(const List<RaycastHit>& hits) const {
        std::vector<std::string> result;
        for (const RaycastHit& hit : hits) {
            result.push_back(hit.object->name());
        }
        return result;
    }

    PhysicsSystem* physics = nullptr;
};

}  // namespace salvo::testing
