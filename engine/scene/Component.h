#pragma once
// The base of everything that sits on a scene object: engine components (colliders, audio sources,
// widgets ...) and the game's behaviours. A component knows its object, its engine and its reflected type.

#include <cstddef>
#include <memory>
#include <string>

#include "engine/handle/Ids.h"
#include "engine/handle/Ref.h"

namespace salvo {

class ComponentPool;
class EngineContext;
class FramePool;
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

    // A component is made on the heap or in its type's pool (new (pool) T: see ComponentPool), and
    // deleting it hands its memory back to where it came from, which a word in front of the object names.
    static void* operator new(std::size_t size);
    static void* operator new(std::size_t size, ComponentPool& pool);
    static void operator delete(void* component);
    static void operator delete(void* component, ComponentPool& pool);  // its constructor threw

    GameObject& gameObject() const;
    ObjectRef object() const;
    Transform& transform() const;
    EngineContext& engine() const { return *engine_; }
    World& world() const;
    const TypeInfo& typeInfo() const { return *type_; }
    ComponentId id() const { return id_; }
    ObjectId ownerId() const { return owner_; }
    // A handle to this component, for keeping.
    template <class T>
    Ref<T> refAs(const char* label = nullptr) const;

    // Placed in a world (false only while a component sits in a parsed scene or template).
    bool placed() const { return engine_ != nullptr; }

  private:
    friend class World;
    friend class TypeInfo;
    friend class TypeRegistry;

    EngineContext* engine_ = nullptr;
    ObjectId owner_;
    ComponentId id_;
    const TypeInfo* type_ = nullptr;
};

// A fresh component of the type, with its defaults; a copy of one with its field values.
std::unique_ptr<Component> makeComponent(const TypeInfo& type);
std::unique_ptr<Component> copyComponent(const Component& original);

// The pool its routines' frames are made in: its engine's; none while it is outside any world.
FramePool* framePoolOf(const Component& component);

template <class T>
Ref<T> Component::refAs(const char* label) const {
    return Ref<T>(engine_ != nullptr ? &world() : nullptr, id_, label);
}

}  // namespace salvo
