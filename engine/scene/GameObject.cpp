/*
 * Keeps an object's place in the scene tree, works out whether it is active, and delivers messages
 * by operation name to its behaviours. Parents, children and components are held as ids and looked
 * up in the world at each use, so one that is gone reads as null and is skipped or ends the walk.
 * Changes of flag or parent compare the effective active state before and after, and tell the
 * world only when it differs. The three message calls differ in which objects they gather; each
 * object then goes through deliver, and the summed count decides whether a missing receiver is
 * logged.
 */
#include "engine/scene/GameObject.h"

#include <fmt/format.h>

#include "engine/core/Log.h"
#include "engine/reflect/TypeInfo.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/EngineContext.h"
#include "engine/scene/World.h"

namespace salvo {

GameObject::GameObject(World& world, ObjectId id, std::string name)
    : world_(&world), id_(id), name_(std::move(name)) {}

// The watcher hears of the destruction through the same call as of a change. The members are still
// intact here, since they are destroyed only after this body.
GameObject::~GameObject() {
    tellWatcher();
}

void GameObject::setLayer(int layer) {
    if (layer < 0 || layer > 31) {
        throw ScriptError(fmt::format("layer {} is not one of 0 to 31", layer));
    }
    // Setting the same layer again does not wake the watcher.
    if (layer != layer_) {
        layer_ = layer;
        tellWatcher();
    }
}

// One inactive object or template anywhere on the way up makes the whole branch below it inactive.
// A parent id that no longer resolves ends the walk as if the top were reached.
bool GameObject::activeInHierarchy() const {
    for (const GameObject* o = this; o != nullptr; o = world_->object(o->parent_)) {
        if (!o->activeSelf_ || o->asset_) {
            return false;
        }
    }
    return true;
}

void GameObject::setActive(bool active) {
    if (activeSelf_ == active) {
        return;
    }
    // Under an inactive parent both readings are false, so switching the flag on only stores it,
    // and the world hears nothing until the parent itself becomes active.
    const bool wasActive = activeInHierarchy();
    activeSelf_ = active;
    const bool nowActive = activeInHierarchy();
    if (wasActive != nowActive) {
        world_->activationChanged(*this, nowActive);
    }
}

ObjectRef GameObject::ref() const {
    return ObjectRef(world_, id_);
}

ObjectRef GameObject::parent() const {
    return world_->object(parent_) != nullptr ? world_->ref(parent_) : ObjectRef();
}

void GameObject::setParent(const ObjectRef& parent, bool keepWorldPose) {
    GameObject* newParent = parent.get();
    // The walk starts at the new parent itself, so making an object its own parent is refused too.
    // It runs before anything is changed, which leaves the tree as it was on a throw. A cycle
    // would keep the upward walks from ever ending.
    for (const GameObject* p = newParent; p != nullptr; p = world_->object(p->parent_)) {
        if (p == this) {
            throw ScriptError(fmt::format("'{}' cannot become a child of its own descendant", name_));
        }
    }
    const bool wasActive = activeInHierarchy();
    // Read while the old parent still applies; after the move these would give a pose relative to
    // the new one. Scale is not among the values kept.
    const Vector3 position = transform_.position();
    const Quaternion rotation = transform_.rotation();
    if (GameObject* old = world_->object(parent_)) {
        std::erase(old->children_, id_);
    }
    parent_ = newParent != nullptr ? newParent->id_ : ObjectId{};
    if (newParent != nullptr) {
        // The object joins as the last child, even under the parent it already had: with children
        // A, B, C, setting A's parent again gives B, C, A.
        newParent->children_.push_back(id_);
    }
    // Must come after the new parent is set and before the pose is written back, so that the pose
    // is worked out against the new parent.
    transform_.markStale();
    if (keepWorldPose) {
        transform_.setPosition(position);
        transform_.setRotation(rotation);
    }
    const bool nowActive = activeInHierarchy();
    if (wasActive != nowActive) {
        world_->activationChanged(*this, nowActive);
    }
}

bool GameObject::isSelfOrBelow(const GameObject& root) const {
    for (const GameObject* o = this; o != nullptr; o = world_->object(o->parent_)) {
        if (o == &root) {
            return true;
        }
    }
    return false;
}

ObjectRef GameObject::child(int index) const {
    if (index < 0 || index >= childCount()) {
        throw IndexOutOfRange(fmt::format("child {} of '{}', which has {}", index, name_, childCount()));
    }
    return world_->ref(children_[static_cast<std::size_t>(index)]);
}

// The index must be below the component count. The result can be null, which callers check for.
Component* GameObject::componentAt(std::size_t index) const {
    return world_->component(components_[index]);
}

Component* GameObject::componentOfType(const TypeInfo& type) const {
    for (ComponentId id : components_) {
        Component* c = world_->component(id);
        if (c != nullptr && c->typeInfo().isA(type)) {
            return c;
        }
    }
    return nullptr;
}

Component* GameObject::addComponentOfType(std::type_index type) {
    const TypeInfo* info = world_->engine().types().find(type);
    if (info == nullptr) {
        throw ScriptError(fmt::format("'{}': the component type is not registered", name_));
    }
    return world_->addComponent(*this, *info);
}

// Returns how many behaviours here have the operation, which can exceed the number that ran it.
int GameObject::deliver(std::string_view operation, const Value& argument) {
    if (!activeInHierarchy()) {
        return 0;
    }
    int received = 0;
    // Index loop: a receiver may add or remove components.
    for (std::size_t i = 0; i < components_.size(); ++i) {
        Component* c = componentAt(i);
        if (c == nullptr || dynamic_cast<Behaviour*>(c) == nullptr) {
            continue;
        }
        const OperationInfo* op = c->typeInfo().operation(operation);
        if (op == nullptr) {
            continue;
        }
        // Counted before the argument check: a receiver that refuses the argument gets its own
        // error line, and the message is not also reported as having no receiver.
        ++received;
        if (op->argument != ValueType::None && !argument.convertsTo(op->argument)) {
            world_->engine().log().error(fmt::format("message {} to '{}': {} takes {}, not {}", operation,
                                                     name_, c->typeInfo().name(), toString(op->argument),
                                                     argument.describe()));
            continue;
        }
        // An operation without argument ignores the one the message carries.
        const Value& passed = op->argument == ValueType::None ? Value() : argument;
        world_->callHook(
            *c, Hook::Call, [&] { op->call(*c, passed); }, op->name);
    }
    return received;
}

namespace {

void reportUnreceived(World& world, std::string_view operation, const std::string& name, SendOptions options,
                      int received) {
    if (received == 0 && options == SendOptions::RequireReceiver) {
        world.engine().log().error(fmt::format("message {} to '{}' has no receiver", operation, name));
    }
}

}  // namespace

void GameObject::sendMessage(std::string_view operation, const Value& argument, SendOptions options) {
    // The name and world are copied so that the report after delivery reads nothing from this
    // object, which a receiver may have changed.
    const std::string name = name_;
    World& world = *world_;
    reportUnreceived(world, operation, name, options, deliver(operation, argument));
}

void GameObject::sendMessageUpwards(std::string_view operation, const Value& argument, SendOptions options) {
    const std::string name = name_;
    World& world = *world_;
    // Collect the chain first: a receiver may destroy or re-parent objects on it.
    std::vector<ObjectId> chain;
    for (const GameObject* o = this; o != nullptr; o = world.object(o->parent_)) {
        chain.push_back(o->id_);
    }
    int received = 0;
    // Each object is looked up again and judged by its own active state at that moment, so an
    // inactive start does not keep active ancestors from receiving.
    for (ObjectId id : chain) {
        if (GameObject* o = world.object(id)) {
            received += o->deliver(operation, argument);
        }
    }
    reportUnreceived(world, operation, name, options, received);
}

void GameObject::broadcastMessage(std::string_view operation, const Value& argument, SendOptions options) {
    const std::string name = name_;
    World& world = *world_;
    std::vector<ObjectId> tree;
    // A stack of ids still to visit. The whole tree is listed before the first delivery, so
    // children added by a receiver are not reached, and destroyed ones are skipped below.
    std::vector<ObjectId> pending{id_};
    while (!pending.empty()) {
        const ObjectId id = pending.back();
        pending.pop_back();
        tree.push_back(id);
        if (const GameObject* o = world.object(id)) {
            // Pushed in reverse so that the first child is popped first. For R with children A and
            // B, and C under A, the order is R, A, C, B.
            pending.insert(pending.end(), o->children_.rbegin(), o->children_.rend());
        }
    }
    int received = 0;
    for (ObjectId id : tree) {
        if (GameObject* o = world.object(id)) {
            received += o->deliver(operation, argument);
        }
    }
    reportUnreceived(world, operation, name, options, received);
}

}  // namespace salvo
