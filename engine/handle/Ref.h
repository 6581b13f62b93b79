#pragma once
// Handles to scene objects and components. Behaviours keep these, never raw pointers: a handle to something
// destroyed reads as empty, and using an empty handle throws MissingReference naming what it was for.

#include <string>

#include "engine/core/ScriptError.h"
#include "engine/handle/Ids.h"

namespace salvo {

class World;
class GameObject;
class Component;

// Resolving ids, and naming what they reach for log lines and written fields; defined with World so that
// handles stay light and below the scene objects they name. A name is null, a path empty, when the thing
// is gone. A path runs from the object's root, "Soldier 1/Head", the form lookups take.
GameObject* resolveObject(const World* world, ObjectId id);
Component* resolveComponent(const World* world, ComponentId id);
const std::string* objectName(const World* world, ObjectId id);
std::string objectPath(const World* world, ObjectId id);
std::string ownerPath(const World* world, ComponentId id);

// What an empty handle was meant to reach, for the error line. Scene loading sets it to the field name;
// lookups set it to what they looked for. Always a string with static storage.
[[noreturn]] void throwMissing(const char* label);

class ObjectRef {
  public:
    ObjectRef() = default;
    ObjectRef(World* world, ObjectId id, const char* label = nullptr)
        : world_(world), id_(id), label_(label) {}

    GameObject* get() const { return resolveObject(world_, id_); }
    explicit operator bool() const { return get() != nullptr; }
    // The object's name; null when the handle is empty.
    const std::string* name() const { return objectName(world_, id_); }
    // The object's path from its root; empty when the handle is empty.
    std::string path() const { return objectPath(world_, id_); }
    GameObject* operator->() const { return &require(); }
    GameObject& operator*() const { return require(); }
    GameObject& require() const {
        GameObject* object = get();
        if (object == nullptr) {
            throwMissing(label_);
        }
        return *object;
    }

    ObjectId id() const { return id_; }
    World* world() const { return world_; }
    const char* label() const { return label_; }
    void setLabel(const char* label) { label_ = label; }
    // Used when copies and scene loads remap references.
    void rebind(World* world, ObjectId id) {
        world_ = world;
        id_ = id;
    }

    // Two handles are equal when they name the same object; an empty handle equals any other empty one.
    friend bool operator==(const ObjectRef& a, const ObjectRef& b) {
        const bool aLive = a.get() != nullptr;
        const bool bLive = b.get() != nullptr;
        if (!aLive || !bLive) {
            return aLive == bLive;
        }
        return a.world_ == b.world_ && a.id_ == b.id_;
    }

  private:
    World* world_ = nullptr;
    ObjectId id_;
    const char* label_ = nullptr;
};

// The untyped part of a component handle: what copies and loads remap.
class ComponentRefBase {
  public:
    ComponentRefBase() = default;
    ComponentRefBase(World* world, ComponentId id, const char* label = nullptr)
        : world_(world), id_(id), label_(label) {}

    Component* getBase() const { return resolveComponent(world_, id_); }
    // The path of the object the component is on; empty when the handle is empty.
    std::string ownerPath() const { return salvo::ownerPath(world_, id_); }
    ComponentId id() const { return id_; }
    World* world() const { return world_; }
    const char* label() const { return label_; }
    void setLabel(const char* label) { label_ = label; }
    void rebind(World* world, ComponentId id) {
        world_ = world;
        id_ = id;
    }
    // Inside a prototype a component is named by its object's position and its own index on that object.
    void setLocal(std::uint32_t objectIndex, std::uint32_t componentIndex) {
        world_ = nullptr;
        id_ = {objectIndex, LocalGeneration};
        localComponent_ = componentIndex;
    }
    std::uint32_t localComponent() const { return localComponent_; }

  protected:
    World* world_ = nullptr;
    ComponentId id_;
    const char* label_ = nullptr;
    std::uint32_t localComponent_ = 0;
};

template <class T>
class Ref : public ComponentRefBase {
  public:
    Ref() = default;
    Ref(World* world, ComponentId id, const char* label = nullptr) : ComponentRefBase(world, id, label) {}
    template <class U>
    requires std::is_base_of_v<T, U> Ref(const Ref<U>& other) : ComponentRefBase(other) {}

    T* get() const { return dynamic_cast<T*>(getBase()); }
    explicit operator bool() const { return get() != nullptr; }
    T* operator->() const { return &require(); }
    T& operator*() const { return require(); }
    T& require() const {
        T* component = get();
        if (component == nullptr) {
            throwMissing(label_);
        }
        return *component;
    }

    friend bool operator==(const Ref& a, const Ref& b) {
        const bool aLive = a.get() != nullptr;
        const bool bLive = b.get() != nullptr;
        if (!aLive || !bLive) {
            return aLive == bLive;
        }
        return a.world_ == b.world_ && a.id_ == b.id_;
    }
};

}  // namespace salvo
