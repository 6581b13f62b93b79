#pragma once
// The base of everything that sits on a scene object: engine components (colliders, audio sources,
// widgets ...) and the game's behaviours. A component knows its object, its engine and its reflected type.

#include <string>

#include "engine/scene/Ids.h"
#include "engine/scene/Ref.h"

namespace salvo {

class Engine;
class GameObject;
class Transform;
class TypeInfo;

class Component {
  public:
    Component() = default;
    // Copies carry field values only; the world gives the copy its own identity when it places it.
    Component(const Component&) {}
    Component& operator=(const Component&) = delete;
    virtual ~Component() = default;

    GameObject& gameObject() const;
    ObjectRef object() const;
    Transform& transform() const;
    Engine& engine() const { return *engine_; }
    World& world() const;
    const TypeInfo& typeInfo() const { return *type_; }
    ComponentId id() const { return id_; }
    // A handle to this component, for keeping.
    template <class T>
    Ref<T> refAs(const char* label = nullptr) const;

    // Placed in a world (false only while a component sits in a parsed scene or template).
    bool placed() const { return engine_ != nullptr; }

  private:
    friend class World;
    friend class TypeInfo;
    friend class TypeRegistry;
    Engine* engine_ = nullptr;
    ObjectId owner_;
    ComponentId id_;
    const TypeInfo* type_ = nullptr;
};

}  // namespace salvo

namespace salvo {

template <class T>
Ref<T> Component::refAs(const char* label) const {
    return Ref<T>(engine_ != nullptr ? &world() : nullptr, id_, label);
}

}  // namespace salvo
