#pragma once
// The objects of the running scenes and their components: creation, copies of templates, activation
// and the hooks it runs, deferred destruction, keeping objects alive across scene loads, and lookups.

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/GuardedCall.h"
#include "engine/handle/List.h"
#include "engine/handle/Ref.h"
#include "engine/handle/SlotPool.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/HookList.h"
#include "engine/scene/Prototype.h"

namespace salvo {

class Behaviour;
class Component;
class EngineContext;
class TypeInfo;

enum class Hook {
    Awake,
    OnEnable,
    Start,
    Update,
    LateUpdate,
    OnDisable,
    OnDestroy,
    TriggerEnter,
    CollisionEnter,
    DrawGizmos,
    Routine,      // a step of a timed routine
    DelayedCall,  // an operation called after a delay
    Call,         // an operation called from outside: by name (a message, a designer event, a bound
                  // control) or by member behind a seam (Behaviour::callGuarded)
};

std::string_view toString(Hook hook);

// Whether the object ends the path "a/b/c": it is named "c", its parent "b", that one's parent "a". A path
// that starts with "/" must begin at a root.
bool endsPath(const GameObject& object, std::string_view path);

class World {
  public:
    explicit World(EngineContext& engine);
    World(const World&) = delete;
    World& operator=(const World&) = delete;
    ~World();

    EngineContext& engine() const { return engine_; }

    // A new active object with no components, as a root or under a parent.
    ObjectRef createObject(std::string name, const ObjectRef& parent = {});
    // Copies the object's whole subtree; references inside it point at the copy, others stay. The copy's
    // name is the original's followed by "(Clone)". It is a root unless a parent is given.
    ObjectRef instantiate(const ObjectRef& original, const ObjectRef& parent = {});
    ObjectRef instantiate(const ObjectRef& original, Vector3 position, Quaternion rotation,
                          const ObjectRef& parent = {});
    // Places a parsed scene; returns its root objects in file order.
    std::vector<ObjectRef> instantiate(const Prototype& prototype);

    Component* addComponent(GameObject& object, const TypeInfo& type);

    // Destruction happens at the end of the frame, or once the delay (scaled seconds) has passed.
    void destroy(const ObjectRef& object, double delay = 0.0);
    void destroy(const ComponentRefBase& component, double delay = 0.0);
    // Keeps a root object (and its subtree) when another scene replaces this one.
    void keepAlive(const ObjectRef& object);

    GameObject* object(ObjectId id) const;
    Component* component(ComponentId id) const;
    ObjectRef ref(ObjectId id) const { return ObjectRef(const_cast<World*>(this), id); }

    // Lookups see active scene objects only. A name with "/" is a path down the hierarchy: "Soldier/Head"
    // is a "Head" whose parent is a "Soldier"; "/Soldier/Head" also needs that "Soldier" to be a root.
    ObjectRef find(std::string_view name) const;
    ObjectRef findWithTag(std::string_view tag) const;
    List<ObjectRef> findAllWithTag(std::string_view tag) const;
    template <class T>
    Ref<T> findObjectOfType() const;
    template <class T>
    List<Ref<T>> findObjectsOfType() const;
    std::vector<ObjectRef> roots() const;
    std::size_t objectCount() const { return objects_.size(); }

    // Runs one hook on a behaviour behind the boundary: a throw is logged as one line naming object,
    // behaviour and hook, and the frame goes on.
    // The detail names the routine or operation for the hooks that have one.
    template <class Body>
    void callHook(Component& component, Hook hook, Body&& body, std::string_view detail = {}) {
        if (const std::optional<CaughtError> error = guardedCall(std::forward<Body>(body))) {
            logHookError(component, hook, detail, *error);
        }
    }
    // The one line a failed hook, routine step or call leaves in the log.
    void logHookError(const Component& component, Hook hook, std::string_view detail,
                      const CaughtError& error);

    // Frame steps, in the order the engine calls them.
    void runStarts();
    void runUpdates();
    void runLateUpdates();
    void runDrawGizmos();
    void flushDestroyed();
    // Destroys every object not kept alive, at once (a scene switch).
    void clearScene();

    // Activation changes, called by GameObject and Behaviour.
    void activationChanged(GameObject& object, bool nowActive);
    void enabledChanged(Behaviour& behaviour);

  private:
    struct PendingDestroy {
        ObjectId object;
        ComponentId component;
        double due = 0.0;
    };

    GameObject& newObject(std::string name, ObjectId parent);
    GameObject& copyTree(const GameObject& source, ObjectId parent);
    Component& attach(GameObject& object, std::unique_ptr<Component> component);
    void goLive(GameObject& object);
    void goDormant(GameObject& object);
    void wake(Behaviour& behaviour);
    void enable(Behaviour& behaviour);
    void disable(Behaviour& behaviour);
    void listFrameHooks(Behaviour& behaviour);
    void unlistFrameHooks(Behaviour& behaviour);
    void subtree(const GameObject& root, std::vector<ObjectId>& out) const;
    void destroyNow(ObjectId id);
    void destroyComponentNow(ComponentId id);
    void releaseComponent(ComponentId id);
    void compact();

    template <class Fn>
    void forEachActive(Fn&& fn) const;
    // The same for the objects that `match` takes, tested first: a lookup by name or tag does not walk
    // every object's parents to see whether it is active.
    template <class Match, class Fn>
    void forEachActiveMatching(Match&& match, Fn&& fn) const;
    template <class Call>
    void runFrameHook(HookList& list, FrameHook bit, Hook hook, Call&& call);

    EngineContext& engine_;
    SlotPool<std::unique_ptr<GameObject>, ObjectId> objects_;
    SlotPool<std::unique_ptr<Component>, ComponentId> components_;
    // Objects and behaviours in creation order (the order of lookups and of hooks). Destroyed ones stay
    // behind as ids that no longer resolve until they are a quarter of the list, then the list is
    // compacted: a frame that destroys one bullet does not walk every object.
    std::vector<ObjectId> order_;
    std::vector<ComponentId> behaviours_;
    std::size_t goneObjects_ = 0;
    std::size_t goneBehaviours_ = 0;
    std::uint64_t nextBehaviourOrder_ = 1;
    HookList updates_;
    HookList lateUpdates_;
    std::vector<ComponentId> pendingStart_;
    std::vector<PendingDestroy> pendingDestroy_;
};

template <class Fn>
void World::forEachActive(Fn&& fn) const {
    for (ObjectId id : order_) {
        const GameObject* o = object(id);
        if (o != nullptr && o->activeInHierarchy()) {
            if (fn(*o)) {
                return;
            }
        }
    }
}

template <class Match, class Fn>
void World::forEachActiveMatching(Match&& match, Fn&& fn) const {
    for (ObjectId id : order_) {
        const GameObject* o = object(id);
        if (o != nullptr && match(*o) && o->activeInHierarchy()) {
            if (fn(*o)) {
                return;
            }
        }
    }
}

template <class T>
Ref<T> World::findObjectOfType() const {
    Ref<T> found;
    forEachActive([&](const GameObject& o) {
        found = o.getComponent<T>();
        return static_cast<bool>(found);
    });
    return found;
}

template <class T>
List<Ref<T>> World::findObjectsOfType() const {
    List<Ref<T>> found;
    forEachActive([&](const GameObject& o) {
        for (ComponentId id : o.componentIds()) {
            if (dynamic_cast<T*>(component(id)) != nullptr) {
                found.push_back(Ref<T>(const_cast<World*>(this), id));
            }
        }
        return false;
    });
    return found;
}

}  // namespace salvo
