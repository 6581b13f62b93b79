#pragma once
// A scene object: name, tag, layer, active flag, transform, parent and children, and an ordered list of
// components. The world owns it; everyone else holds an ObjectRef.

#include <cstdint>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "engine/handle/Ids.h"
#include "engine/handle/List.h"
#include "engine/handle/Ref.h"
#include "engine/reflect/Value.h"
#include "engine/scene/Component.h"
#include "engine/scene/Transform.h"

namespace salvo {

class Component;
class TypeInfo;
class World;

// Whether a message must find a receiver; a missing required one is an error line in the log.
enum class SendOptions { DontRequireReceiver, RequireReceiver };

class GameObject {
  public:
    GameObject(World& world, ObjectId id, std::string name);
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;
    ~GameObject();

    const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }
    const std::string& tag() const { return tag_; }
    void setTag(std::string tag) { tag_ = std::move(tag); }
    bool compareTag(std::string_view tag) const { return tag_ == tag; }
    int layer() const { return layer_; }
    // Layers are 0 to 31; another value throws ScriptError and leaves the layer as it was.
    void setLayer(int layer);

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const;
    // Activating runs awake (first time) and onEnable on the behaviours that become live; deactivating
    // runs onDisable and stops their routines.
    void setActive(bool active);

    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }

    ObjectId id() const { return id_; }
    ObjectRef ref() const;
    World& world() const { return *world_; }

    ObjectRef parent() const;
    // Keeps the world pose by default, like a designer dragging an object under another.
    void setParent(const ObjectRef& parent, bool keepWorldPose = true);
    // Whether this is `root` or lies anywhere below it.
    bool isSelfOrBelow(const GameObject& root) const;
    int childCount() const { return static_cast<int>(children_.size()); }
    ObjectRef child(int index) const;
    const std::vector<ObjectId>& childIds() const { return children_; }

    const std::vector<ComponentId>& componentIds() const { return components_; }
    template <class T>
    Ref<T> getComponent() const;
    // The first component of a reflected type, or of a type derived from it (designer data names types).
    Component* componentOfType(const TypeInfo& type) const;
    template <class T>
    Ref<T> getComponentInChildren(bool includeInactive = false) const;
    template <class T>
    List<Ref<T>> getComponentsInChildren(bool includeInactive = false) const;
    template <class T>
    Ref<T> getComponentInParent() const;
    // Made in code: the registered type T, awake and onEnable at once when the object is active.
    template <class T>
    Ref<T> addComponent();

    // Messages by operation name to every behaviour here (enabled or not) that has the operation.
    // Inactive objects receive nothing.
    void sendMessage(std::string_view operation, const Value& argument = {},
                     SendOptions options = SendOptions::DontRequireReceiver);
    void sendMessageUpwards(std::string_view operation, const Value& argument = {},
                            SendOptions options = SendOptions::DontRequireReceiver);
    void broadcastMessage(std::string_view operation, const Value& argument = {},
                          SendOptions options = SendOptions::DontRequireReceiver);

    bool keptAlive() const { return keepAlive_; }
    bool destroyPending() const { return destroyPending_; }

    // The one watcher of this object (see ObjectWatcher in Transform.h), or null to stop watching.
    void setWatcher(ObjectWatcher* watcher) { watcher_ = watcher; }
    ObjectWatcher* watcher() const { return watcher_; }

  private:
    friend class World;
    friend class Transform;

    Component* componentAt(std::size_t index) const;
    void tellWatcher() {
        if (watcher_ != nullptr) {
            watcher_->objectChanged(*this);
        }
    }
    Component* addComponentOfType(std::type_index type);
    int deliver(std::string_view operation, const Value& argument);
    template <class T>
    void collectInChildren(List<Ref<T>>& out, bool includeInactive, bool firstOnly) const;

    World* world_;
    ObjectId id_;
    std::string name_;
    std::string tag_ = "Untagged";
    int layer_ = 0;
    bool activeSelf_ = true;
    bool keepAlive_ = false;
    bool destroyPending_ = false;
    bool asset_ = false;  // a template kept for copies: outside every lookup, never active
    ObjectId parent_;
    std::vector<ObjectId> children_;
    std::vector<ComponentId> components_;
    ObjectWatcher* watcher_ = nullptr;
    Transform transform_{*this};
};

template <class T>
Ref<T> GameObject::getComponent() const {
    for (std::size_t i = 0; i < components_.size(); ++i) {
        if (dynamic_cast<T*>(componentAt(i)) != nullptr) {
            return Ref<T>(world_, components_[i]);
        }
    }
    return {};
}

template <class T>
void GameObject::collectInChildren(List<Ref<T>>& out, bool includeInactive, bool firstOnly) const {
    if (!includeInactive && !activeInHierarchy()) {
        return;
    }
    for (std::size_t i = 0; i < components_.size(); ++i) {
        if (dynamic_cast<T*>(componentAt(i)) != nullptr) {
            out.push_back(Ref<T>(world_, components_[i]));
            if (firstOnly) {
                return;
            }
        }
    }
    for (ObjectId childId : children_) {
        if (const GameObject* child = resolveObject(world_, childId)) {
            child->collectInChildren(out, includeInactive, firstOnly);
            if (firstOnly && !out.empty()) {
                return;
            }
        }
    }
}

template <class T>
Ref<T> GameObject::getComponentInChildren(bool includeInactive) const {
    List<Ref<T>> found;
    collectInChildren(found, includeInactive, true);
    return found.empty() ? Ref<T>() : found.front();
}

template <class T>
List<Ref<T>> GameObject::getComponentsInChildren(bool includeInactive) const {
    List<Ref<T>> found;
    collectInChildren(found, includeInactive, false);
    return found;
}

template <class T>
Ref<T> GameObject::getComponentInParent() const {
    for (const GameObject* object = this; object != nullptr;
         object = resolveObject(world_, object->parent_)) {
        if (Ref<T> found = object->getComponent<T>()) {
            return found;
        }
    }
    return {};
}

template <class T>
Ref<T> GameObject::addComponent() {
    Component* added = addComponentOfType(std::type_index(typeid(T)));
    return added != nullptr ? Ref<T>(world_, added->id()) : Ref<T>();
}

}  // namespace salvo
