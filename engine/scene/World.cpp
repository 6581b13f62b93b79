/*
 * Owns a scene's objects and components and decides when behaviours get their hooks. Both are kept
 * in slots found by id, so code that has just run a hook looks ids up again instead of trusting
 * old pointers. A new tree is built whole and then goes live: awake, onEnable, and a place in the
 * queue for runStarts, which calls start and puts the behaviour on the per-frame lists. Requests
 * to destroy are queued for flushDestroyed, while clearScene destroys at once; both end in
 * compact, which trims ids that no longer find anything.
 */
#include "engine/scene/World.h"

#include <algorithm>
#include <unordered_map>

#include <fmt/format.h>

#include "engine/core/Clock.h"
#include "engine/core/Log.h"
#include "engine/reflect/FieldReader.h"
#include "engine/reflect/TypeInfo.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/Component.h"
#include "engine/scene/EngineContext.h"

namespace salvo {

std::string_view toString(Hook hook) {
    switch (hook) {
        case Hook::Awake:
            return "awake";
        case Hook::OnEnable:
            return "onEnable";
        case Hook::Start:
            return "start";
        case Hook::Update:
            return "update";
        case Hook::LateUpdate:
            return "lateUpdate";
        case Hook::OnDisable:
            return "onDisable";
        case Hook::OnDestroy:
            return "onDestroy";
        case Hook::TriggerEnter:
            return "onTriggerEnter";
        case Hook::CollisionEnter:
            return "onCollisionEnter";
        case Hook::DrawGizmos:
            return "onDrawGizmos";
        case Hook::Routine:
            return "routine";
        case Hook::DelayedCall:
            return "delayed call";
        case Hook::Call:
            return "call";
    }
    // Reached only by a value that matches none of the cases.
    return "hook";
}

// A reference may carry no world, as the local ones of a prototype do, so a null world simply
// finds nothing.
GameObject* resolveObject(const World* world, ObjectId id) {
    return world != nullptr ? world->object(id) : nullptr;
}

Component* resolveComponent(const World* world, ComponentId id) {
    return world != nullptr ? world->component(id) : nullptr;
}

// The pointer leads to the object's own string, so it must not be kept beyond the object's life.
const std::string* objectName(const World* world, ObjectId id) {
    const GameObject* object = resolveObject(world, id);
    return object != nullptr ? &object->name() : nullptr;
}

std::string objectPath(const World* world, ObjectId id) {
    // Names from the object up to its root, joined the other way round.
    std::vector<const std::string*> names;
    for (const GameObject* object = resolveObject(world, id); object != nullptr;
         object = resolveObject(world, object->parent().id())) {
        names.push_back(&object->name());
    }
    std::string path;
    for (auto it = names.rbegin(); it != names.rend(); ++it) {
        // No separator goes in while the path is still empty: Level, then Door, gives Level/Door.
        if (!path.empty()) {
            path += '/';
        }
        path += **it;
    }
    return path;
}

std::string ownerPath(const World* world, ComponentId id) {
    const Component* component = resolveComponent(world, id);
    return component != nullptr ? objectPath(world, component->ownerId()) : std::string();
}

World::World(EngineContext& engine) : engine_(engine) {}

World::~World() {
    // The process or test is ending: no hooks run, the frames of routines were stopped by the engine.
    objects_.clear();
    components_.clear();
}

// Null when the id finds no slot or the slot has not been filled yet. Objects are held by pointer,
// so their addresses stay put even if the slots themselves move.
GameObject* World::object(ObjectId id) const {
    const std::unique_ptr<GameObject>* slot = objects_.find(id);
    return slot != nullptr ? slot->get() : nullptr;
}

Component* World::component(ComponentId id) const {
    const std::unique_ptr<Component>* slot = components_.find(id);
    return slot != nullptr ? slot->get() : nullptr;
}

// Makes the object and links it to its parent but runs no hook: the caller fills it in and then
// calls goLive. The id is taken first because the object is constructed with it.
GameObject& World::newObject(std::string name, ObjectId parent) {
    const ObjectId id = objects_.acquire();
    GameObject& created = *(objects_.at(id) = std::make_unique<GameObject>(*this, id, std::move(name)));
    // A parent id that finds nothing leaves the new object a root.
    if (GameObject* p = object(parent)) {
        created.parent_ = parent;
        p->children_.push_back(id);
    }
    order_.push_back(id);
    return created;
}

// Gives the component its engine, owner and id and stores it, again without running a hook. The
// component's place in the owner's list follows the order of these calls, which PrototypeRemap
// counts on.
Component& World::attach(GameObject& owner, std::unique_ptr<Component> component) {
    const ComponentId id = components_.acquire();
    component->engine_ = &engine_;
    component->owner_ = owner.id();
    component->id_ = id;
    Component& attached = *(components_.at(id) = std::move(component));
    owner.components_.push_back(id);
    if (auto* behaviour = dynamic_cast<Behaviour*>(&attached)) {
        // Orders only go up and are not handed out again. HookList sorts by them, and runFrameHook
        // uses the next one as the limit that keeps newcomers out of a running pass.
        behaviour->order_ = nextBehaviourOrder_++;
        behaviours_.push_back(id);
    }
    return attached;
}

ObjectRef World::createObject(std::string name, const ObjectRef& parent) {
    GameObject& created = newObject(std::move(name), parent.id());
    if (created.activeInHierarchy()) {
        goLive(created);
    }
    return created.ref();
}

Component* World::addComponent(GameObject& owner, const TypeInfo& type) {
    Component& added = attach(owner, makeComponent(type));
    if (auto* behaviour = dynamic_cast<Behaviour*>(&added);
        behaviour != nullptr && owner.activeInHierarchy()) {
        // awake runs even on a disabled behaviour. enabled_ is read only afterwards, since awake
        // may have changed it.
        wake(*behaviour);
        if (behaviour->enabled_) {
            enable(*behaviour);
        }
    }
    return &added;
}

namespace {

// Points references at the new objects of a copy; references to anything outside it stay as they are.
class CopyRemap : public RefVisitor {
  public:
    // The maps are held by reference, so they must outlive the visitor and be complete before the
    // first visit.
    CopyRemap(World& world, const std::unordered_map<std::uint32_t, ObjectId>& objects,
              const std::unordered_map<std::uint32_t, ComponentId>& components)
        : world_(world), objects_(objects), components_(components) {}

    void visit(ObjectRef& ref) override {
        // The maps are keyed by slot index alone. A reference to something already destroyed could
        // share its index with a copied object that took over the slot, so dead references are
        // passed over before the lookup.
        if (ref.world() != &world_ || ref.get() == nullptr) {
            return;
        }
        if (auto it = objects_.find(ref.id().index); it != objects_.end()) {
            ref.rebind(&world_, it->second);
        }
    }
    void visit(ComponentRefBase& ref) override {
        if (ref.world() != &world_ || ref.getBase() == nullptr) {
            return;
        }
        if (auto it = components_.find(ref.id().index); it != components_.end()) {
            ref.rebind(&world_, it->second);
        }
    }

  private:
    World& world_;
    const std::unordered_map<std::uint32_t, ObjectId>& objects_;
    const std::unordered_map<std::uint32_t, ComponentId>& components_;
};

// Points the local references of a placed prototype at the objects made for it.
class PrototypeRemap : public RefVisitor {
  public:
    // The objects are in prototype order, so a local index is simply a position in this vector.
    PrototypeRemap(World& world, const std::vector<GameObject*>& placed) : world_(world), placed_(placed) {}

    void visit(ObjectRef& ref) override {
        if (!ref.id().local()) {
            return;
        }
        const std::uint32_t index = ref.id().index;
        // An index beyond the placed objects becomes an empty reference in this world, so no local
        // id is left behind.
        ref.rebind(&world_, index < placed_.size() ? placed_[index]->id() : ObjectId{});
    }
    void visit(ComponentRefBase& ref) override {
        if (!ref.id().local()) {
            return;
        }
        const std::uint32_t index = ref.id().index;
        ComponentId id;
        // Both positions are checked, the object's and then the component's on it. If either is
        // out of range, the id stays empty.
        if (index < placed_.size() && ref.localComponent() < placed_[index]->componentIds().size()) {
            id = placed_[index]->componentIds()[ref.localComponent()];
        }
        ref.rebind(&world_, id);
    }

  private:
    World& world_;
    const std::vector<GameObject*>& placed_;
};

// Copies local values, so a copy placed under another parent keeps its offset from that parent,
// not the original's world pose.
void copyPose(Transform& to, const Transform& from) {
    to.setLocalPosition(from.localPosition());
    to.setLocalRotation(from.localRotation());
    to.setLocalScale(from.localScale());
}

}  // namespace

// The copy exists with its references remapped, but no hook has run on it yet.
GameObject& World::copyTree(const GameObject& source, ObjectId parent) {
    // The ids are gathered before the first copy is made. If the copy is placed inside its own
    // source, the new objects are therefore not copied in turn.
    std::vector<ObjectId> sources;
    subtree(source, sources);

    std::unordered_map<std::uint32_t, ObjectId> objectMap;
    std::unordered_map<std::uint32_t, ComponentId> componentMap;
    std::vector<GameObject*> copies;
    copies.reserve(sources.size());
    for (ObjectId sourceId : sources) {
        const GameObject& from = *object(sourceId);
        const bool isRoot = sourceId == source.id();
        // subtree lists a parent before its children, so the parent's copy is already in the map
        // when a child needs it.
        const ObjectId copyParent = isRoot ? parent : objectMap.at(from.parent_.index);
        // Only the root's name changes: Door becomes Door(Clone), and the objects below it keep
        // their names.
        GameObject& to = newObject(isRoot ? from.name_ + "(Clone)" : from.name_, copyParent);
        to.tag_ = from.tag_;
        to.layer_ = from.layer_;
        // The asset and keep-alive marks are not carried over from the source.
        to.activeSelf_ = from.activeSelf_;
        copyPose(to.transform_, from.transform_);
        objectMap.emplace(sourceId.index, to.id());
        for (ComponentId componentId : from.components_) {
            const Component& original = *component(componentId);
            Component& copy = attach(to, copyComponent(original));
            componentMap.emplace(componentId.index, copy.id());
        }
        copies.push_back(&to);
    }
    // Remapping waits until the whole tree is copied, because a component may refer to an object
    // that comes later in it.
    CopyRemap remap(*this, objectMap, componentMap);
    for (GameObject* copy : copies) {
        for (ComponentId id : copy->components_) {
            Component& c = *component(id);
            c.typeInfo().visitRefs(c, remap);
        }
    }
    GameObject& root = *copies.front();
    engine_.trace("object.copied", {{"object", root.name_}, {"template", source.name_}});
    return root;
}

ObjectRef World::instantiate(const ObjectRef& original, const ObjectRef& parent) {
    GameObject& copy = copyTree(original.require(), parent.id());
    if (copy.activeInHierarchy()) {
        goLive(copy);
    }
    return copy.ref();
}

ObjectRef World::instantiate(const ObjectRef& original, Vector3 position, Quaternion rotation,
                             const ObjectRef& parent) {
    // Posed before it goes live, so awake already sees where it stands.
    GameObject& copy = copyTree(original.require(), parent.id());
    // These are world values. The parent is already linked, so the setters convert them to local
    // ones through it.
    copy.transform().setPosition(position);
    copy.transform().setRotation(rotation);
    if (copy.activeInHierarchy()) {
        goLive(copy);
    }
    return copy.ref();
}

std::vector<ObjectRef> World::instantiate(const Prototype& prototype) {
    std::vector<GameObject*> placed;
    placed.reserve(prototype.objects.size());
    std::vector<ObjectRef> roots;
    for (const PrototypeObject& from : prototype.objects) {
        // Relies on parents coming before children in the prototype: the parent must already be in
        // placed.
        const ObjectId parent =
            from.parent >= 0 ? placed[static_cast<std::size_t>(from.parent)]->id() : ObjectId{};
        GameObject& to = newObject(from.name, parent);
        to.tag_ = from.tag;
        to.layer_ = from.layer;
        to.activeSelf_ = from.active;
        // The mark passes down from the parent. As each parent is placed first, looking one level
        // up covers the whole branch.
        to.asset_ = from.asset || (from.parent >= 0 && placed[static_cast<std::size_t>(from.parent)]->asset_);
        to.transform_.setLocalPosition(from.position);
        to.transform_.setLocalRotation(from.rotation);
        to.transform_.setLocalScale(from.scale);
        for (const auto& component : from.components) {
            attach(to, copyComponent(*component));
        }
        placed.push_back(&to);
        if (from.parent < 0) {
            roots.push_back(to.ref());
        }
    }
    PrototypeRemap remap(*this, placed);
    for (GameObject* object : placed) {
        for (ComponentId id : object->components_) {
            Component& c = *component(id);
            c.typeInfo().visitRefs(c, remap);
        }
    }
    // Every object exists before the first awake, so awake can look any of them up.
    for (const ObjectRef& root : roots) {
        // Checked at each root's turn, since hooks of an earlier root may have switched this one
        // off.
        if (root->activeInHierarchy()) {
            goLive(*root);
        }
    }
    return roots;
}

// Depth first, each parent before its children. Ids are collected instead of pointers so that
// callers can run hooks between entries and notice objects that have gone.
void World::subtree(const GameObject& root, std::vector<ObjectId>& out) const {
    out.push_back(root.id());
    for (ObjectId child : root.children_) {
        if (const GameObject* c = object(child)) {
            subtree(*c, out);
        }
    }
}

void World::logHookError(const Component& component, Hook hook, std::string_view detail,
                         const CaughtError& error) {
    const GameObject* owner = object(component.owner_);
    // The detail follows the hook's name: Hook::Routine with detail Patrol reads "routine Patrol".
    const std::string where =
        detail.empty() ? std::string(toString(hook)) : fmt::format("{} {}", toString(hook), detail);
    engine_.log().error(fmt::format("{} in {}.{} on '{}': {}", error.kind, component.typeInfo().name(), where,
                                    owner != nullptr ? owner->name() : std::string("?"), error.what));
}

void World::wake(Behaviour& behaviour) {
    if (behaviour.awoken_) {
        return;
    }
    // Set before the call, so a hook that leads back here does not run awake twice. The destroy
    // functions also read it to decide whether onDestroy is due.
    behaviour.awoken_ = true;
    callHook(behaviour, Hook::Awake, [&] { behaviour.awake(); });
}

void World::enable(Behaviour& behaviour) {
    if (behaviour.live_) {
        return;
    }
    // Set before onEnable for the same reason: a nested enable returns at once, and a disable from
    // inside the hook takes effect.
    behaviour.live_ = true;
    // The frame hooks are only ever called once start has run: one not started yet is listed then.
    if (!behaviour.started_) {
        // Switched off and on again before its start, a behaviour is queued twice. runStarts
        // passes over the second entry because started_ is set by then.
        pendingStart_.push_back(behaviour.id());
    } else {
        listFrameHooks(behaviour);
    }
    callHook(behaviour, Hook::OnEnable, [&] { behaviour.onEnable(); });
}

void World::listFrameHooks(Behaviour& behaviour) {
    // The hooks the type has, less those already listed. With both hooks (3) and only update
    // listed (1), 2 is left, so just lateUpdate is added. The listed bits outlast disable until a
    // pass drops the entry, so switching off and on between passes makes no double entry.
    const unsigned missing = behaviour.typeInfo().frameHooks() & ~behaviour.listed_;
    if ((missing & UpdateHook) != 0) {
        updates_.add({behaviour.order_, &behaviour});
    }
    if ((missing & LateUpdateHook) != 0) {
        lateUpdates_.add({behaviour.order_, &behaviour});
    }
    behaviour.listed_ =
        static_cast<std::uint8_t>(behaviour.listed_ | (missing & (UpdateHook | LateUpdateHook)));
}

void World::disable(Behaviour& behaviour) {
    if (!behaviour.live_) {
        return;
    }
    // The frame lists are not touched here: the next pass of each sees live_ false and drops the
    // entry.
    behaviour.live_ = false;
    callHook(behaviour, Hook::OnDisable, [&] { behaviour.onDisable(); });
}

// The object and every descendant now active in the hierarchy: awake the first time, then onEnable.
void World::goLive(GameObject& root) {
    std::vector<ObjectId> ids;
    // Taken before any hook runs. Objects that hooks create are not in it and go live through
    // their own creation call; those destroyed meanwhile are skipped by the lookup below.
    subtree(root, ids);
    for (ObjectId id : ids) {
        GameObject* o = object(id);
        if (o == nullptr || !o->activeInHierarchy()) {
            continue;
        }
        // Index loop: a hook may add components to this object.
        for (std::size_t i = 0; i < o->components_.size(); ++i) {
            auto* behaviour = dynamic_cast<Behaviour*>(component(o->components_[i]));
            if (behaviour == nullptr) {
                continue;
            }
            wake(*behaviour);
            // awake may have switched off the behaviour or its object, or changed the component
            // list, so all of this is looked at again before onEnable.
            if (behaviour->enabled_ && o->activeInHierarchy() && component(o->components_[i]) == behaviour) {
                enable(*behaviour);
            }
        }
    }
}

// The object and its descendants left the active hierarchy: onDisable, and their routines stop.
void World::goDormant(GameObject& root) {
    std::vector<ObjectId> ids;
    subtree(root, ids);
    for (ObjectId id : ids) {
        GameObject* o = object(id);
        if (o == nullptr) {
            continue;
        }
        for (std::size_t i = 0; i < o->components_.size(); ++i) {
            if (auto* behaviour = dynamic_cast<Behaviour*>(component(o->components_[i]))) {
                // Routines are stopped even on a behaviour that is not live, for which disable
                // does nothing.
                behaviour->stopAllRoutines();
                disable(*behaviour);
            }
        }
    }
}

void World::activationChanged(GameObject& object, bool nowActive) {
    engine_.trace(nowActive ? "object.activated" : "object.deactivated", {{"object", object.name()}});
    if (nowActive) {
        goLive(object);
    } else {
        goDormant(object);
    }
}

void World::enabledChanged(Behaviour& behaviour) {
    GameObject& owner = behaviour.gameObject();
    // Nothing to do on an inactive object: goLive reads enabled_ when the object becomes active.
    if (!owner.activeInHierarchy()) {
        return;
    }
    if (behaviour.enabled_) {
        wake(behaviour);
        enable(behaviour);
    } else {
        // Unlike goDormant, this does not stop the behaviour's routines.
        disable(behaviour);
    }
}

void World::runStarts() {
    // Starts may make new behaviours; those join this same pass.
    std::vector<ComponentId> waiting;
    // The size is read again each round and the id copied out, because a start hook may add to the
    // queue and make it reallocate.
    for (std::size_t i = 0; i < pendingStart_.size(); ++i) {
        const ComponentId id = pendingStart_[i];
        auto* behaviour = dynamic_cast<Behaviour*>(component(id));
        if (behaviour == nullptr || behaviour->started_) {
            continue;
        }
        // Not active now, so it keeps its place in the queue and is tried again at the next call.
        if (!behaviour->isActiveAndEnabled()) {
            waiting.push_back(id);
            continue;
        }
        // Set before start runs: if start switches the behaviour off and on, enable then goes to
        // the frame lists and does not queue it again.
        behaviour->started_ = true;
        // Listed before start is called, so an updates pass that follows in the same frame already
        // reaches it.
        listFrameHooks(*behaviour);
        callHook(*behaviour, Hook::Start, [&] { behaviour->start(); });
    }
    // Entries added by start hooks were reached by the loop above, so replacing the queue loses
    // none of them.
    pendingStart_ = std::move(waiting);
}

// Behaviours made during the pass wait for the next frame: they have not had their first-frame hook (and
// are listed only once they have). A listed behaviour exists: one is taken off its lists as it is
// destroyed (releaseComponent).
template <class Call>
void World::runFrameHook(HookList& list, FrameHook bit, Hook hook, Call&& call) {
    list.run(nextBehaviourOrder_, [&](const HookList::Entry& entry) {
        Behaviour& behaviour = *entry.behaviour;
        if (!behaviour.live_) [[unlikely]] {
            // Clearing the bit and returning false belong together: the entry leaves the list, and
            // the cleared bit lets listFrameHooks add it again later. If the bit stayed set, the
            // behaviour would never be listed again.
            behaviour.listed_ = static_cast<std::uint8_t>(behaviour.listed_ & ~static_cast<unsigned>(bit));
            return false;
        }
        callHook(behaviour, hook, [&] { call(behaviour); });
        return true;
    });
}

void World::runUpdates() {
    runFrameHook(updates_, UpdateHook, Hook::Update, [](Behaviour& b) { b.update(); });
}

void World::runLateUpdates() {
    runFrameHook(lateUpdates_, LateUpdateHook, Hook::LateUpdate, [](Behaviour& b) { b.lateUpdate(); });
}

// Debugging pictures only: every live behaviour, started or not.
void World::runDrawGizmos() {
    // The count is fixed up front, so behaviours made by a gizmo hook wait for the next call.
    const std::size_t count = behaviours_.size();
    for (std::size_t i = 0; i < count; ++i) {
        // The static cast holds because attach puts only behaviours' ids in this list. An id whose
        // component is gone gives null.
        auto* behaviour = static_cast<Behaviour*>(component(behaviours_[i]));
        if (behaviour != nullptr && behaviour->isActiveAndEnabled()) {
            callHook(*behaviour, Hook::DrawGizmos, [&] { behaviour->onDrawGizmos(); });
        }
    }
}

void World::destroy(const ObjectRef& target, double delay) {
    GameObject& o = target.require();
    if (delay > 0.0) {
        // With a delay, destroyPending_ stays unset and only the due time is recorded: at time 12
        // a delay of 3 makes it due at 15.
        pendingDestroy_.push_back({o.id(), {}, engine_.clock().time() + delay});
        return;
    }
    o.destroyPending_ = true;
    // Due at the current time, so the next flushDestroyed takes it. Until then the object still
    // exists and can be looked up.
    pendingDestroy_.push_back({o.id(), {}, engine_.clock().time()});
}

void World::destroy(const ComponentRefBase& target, double delay) {
    Component* c = target.getBase();
    if (c == nullptr) {
        throwMissing(target.label());
    }
    // A negative delay counts as none. An entry carries either an object id or a component id, and
    // flushDestroyed tells them apart by whether the object id is empty.
    pendingDestroy_.push_back({{}, c->id(), engine_.clock().time() + std::max(delay, 0.0)});
}

void World::keepAlive(const ObjectRef& target) {
    GameObject& o = target.require();
    // Only a whole tree can outlive its scene: keeping a child keeps its root.
    GameObject* root = &o;
    // Climbs until the parent id finds nothing, which marks the root.
    while (GameObject* p = object(root->parent_)) {
        root = p;
    }
    if (!root->keepAlive_) {
        root->keepAlive_ = true;
        engine_.trace("object.keptAlive", {{"object", root->name_}});
    }
}

void World::flushDestroyed() {
    const double now = engine_.clock().time();
    // With nothing due, the queue is left as it is and compact is not run either.
    if (std::none_of(pendingDestroy_.begin(), pendingDestroy_.end(),
                     [now](const PendingDestroy& p) { return p.due <= now; })) {
        return;
    }
    // Destroy hooks may ask for more destruction; that waits for the next frame's flush.
    std::vector<PendingDestroy> due;
    std::vector<PendingDestroy> later;
    for (const PendingDestroy& p : pendingDestroy_) {
        (p.due <= now ? due : later).push_back(p);
    }
    // The queue is replaced before any hook runs, so what the hooks add lands in the new queue and
    // not in the list being walked.
    pendingDestroy_ = std::move(later);
    for (const PendingDestroy& p : due) {
        if (!p.object.empty()) {
            destroyNow(p.object);
        } else {
            destroyComponentNow(p.component);
        }
    }
    compact();
}

void World::destroyNow(ObjectId id) {
    GameObject* root = object(id);
    // Already gone, for example when queued twice or destroyed earlier along with its parent.
    if (root == nullptr) {
        return;
    }
    // Done first for the whole tree, so every onDisable it causes comes before the first
    // onDestroy.
    if (root->activeInHierarchy()) {
        goDormant(*root);
    }
    std::vector<ObjectId> ids;
    // Collected after goDormant, whose hooks may have added or removed children.
    subtree(*root, ids);
    for (ObjectId each : ids) {
        GameObject* o = object(each);
        if (o == nullptr) {
            continue;
        }
        for (std::size_t i = 0; i < o->components_.size(); ++i) {
            if (auto* behaviour = dynamic_cast<Behaviour*>(component(o->components_[i]))) {
                behaviour->stopAllRoutines();
                // A behaviour that never had awake gets no onDestroy.
                if (behaviour->awoken_) {
                    callHook(*behaviour, Hook::OnDestroy, [&] { behaviour->onDestroy(); });
                }
            }
        }
    }
    // Only the root has to be unlinked, since the parents of the others are going too.
    if (GameObject* parent = object(root->parent_)) {
        std::erase(parent->children_, id);
    }
    // Nothing is released until every onDestroy above has run, so those hooks can still reach the
    // other objects and components of the tree.
    for (ObjectId each : ids) {
        GameObject* o = object(each);
        if (o == nullptr) {
            continue;
        }
        for (ComponentId c : o->components_) {
            releaseComponent(c);
        }
        // The object goes once its slot is free: nothing reaches it by its id while it comes apart.
        objects_.release(each);
        ++goneObjects_;
    }
}

void World::destroyComponentNow(ComponentId id) {
    Component* c = component(id);
    if (c == nullptr) {
        return;
    }
    if (auto* behaviour = dynamic_cast<Behaviour*>(c)) {
        behaviour->stopAllRoutines();
        // Calls onDisable only if the behaviour was live, and before onDestroy, the same order as
        // for a whole object.
        disable(*behaviour);
        if (behaviour->awoken_) {
            callHook(*behaviour, Hook::OnDestroy, [&] { behaviour->onDestroy(); });
        }
    }
    if (GameObject* owner = object(c->owner_)) {
        std::erase(owner->components_, id);
    }
    releaseComponent(id);
}

void World::releaseComponent(ComponentId id) {
    // The slot is freed first, but the component lives until this function returns. Its address is
    // therefore still valid while it is taken off the frame lists, which hold plain pointers.
    const std::unique_ptr<Component> released = components_.release(id);
    if (auto* behaviour = dynamic_cast<Behaviour*>(released.get())) {
        unlistFrameHooks(*behaviour);
        ++goneBehaviours_;
    }
}

void World::unlistFrameHooks(Behaviour& behaviour) {
    // The bit says whether the list holds an entry, so remove is called only where there is one to
    // take off.
    if ((behaviour.listed_ & UpdateHook) != 0) {
        updates_.remove(behaviour.order_);
    }
    if ((behaviour.listed_ & LateUpdateHook) != 0) {
        lateUpdates_.remove(behaviour.order_);
    }
    behaviour.listed_ = 0;
}

void World::compact() {
    // Trims once more than a quarter of the ids are dead: of 100, 25 gone are left alone and 26
    // trigger it. Code that walks order_ or behaviours_ must therefore expect ids that find
    // nothing.
    if (goneObjects_ * 4 > order_.size()) {
        std::erase_if(order_, [this](ObjectId id) { return object(id) == nullptr; });
        goneObjects_ = 0;
    }
    if (goneBehaviours_ * 4 > behaviours_.size()) {
        std::erase_if(behaviours_, [this](ComponentId id) { return component(id) == nullptr; });
        std::erase_if(pendingStart_, [this](ComponentId id) { return component(id) == nullptr; });
        goneBehaviours_ = 0;
    }
}

void World::clearScene() {
    // The roots are picked before anything is destroyed, so objects created by the hooks that
    // follow are not among them and stay.
    std::vector<ObjectId> doomed;
    for (ObjectId id : order_) {
        const GameObject* o = object(id);
        // Roots are enough, as destroyNow takes their descendants along. keepAlive sets its mark
        // on the root, which is why it is tested there.
        if (o != nullptr && !object(o->parent_) && !o->keepAlive_) {
            doomed.push_back(id);
        }
    }
    for (ObjectId id : doomed) {
        destroyNow(id);
    }
    // Requests whose target went with the scene are dropped; those for objects that were kept
    // still fall due.
    std::erase_if(pendingDestroy_, [this](const PendingDestroy& p) {
        return p.object.empty() ? component(p.component) == nullptr : object(p.object) == nullptr;
    });
    compact();
}

// Compares names from the last part upwards, climbing one parent per part. Level/Door matches a
// Door whose parent is Level, wherever that Level stands.
bool endsPath(const GameObject& o, std::string_view path) {
    const GameObject* at = &o;
    while (true) {
        const std::size_t slash = path.rfind('/');
        const std::string_view last = slash == std::string_view::npos ? path : path.substr(slash + 1);
        if (at == nullptr || at->name() != last) {
            return false;
        }
        if (slash == std::string_view::npos) {
            return true;
        }
        path = path.substr(0, slash);
        at = at->parent().get();
        if (path.empty()) {
            // The path began with a slash, so the climb must end just above a root: /Level/Door
            // matches only if Level has no parent.
            return at == nullptr;
        }
    }
}

ObjectRef World::find(std::string_view name) const {
    // A slash makes the text a path, so an object whose own name contains one is not found by that
    // name.
    const bool isPath = name.find('/') != std::string_view::npos;
    ObjectRef found;
    forEachActiveMatching([&](const GameObject& o) { return isPath ? endsPath(o, name) : o.name() == name; },
                          [&](const GameObject& o) {
                              found = o.ref();
                              // True ends the walk at the first match; findAllWithTag returns
                              // false to go on. With no match the reference stays empty.
                              return true;
                          });
    return found;
}

ObjectRef World::findWithTag(std::string_view tag) const {
    ObjectRef found;
    forEachActiveMatching([&](const GameObject& o) { return o.tag() == tag; },
                          [&](const GameObject& o) {
                              found = o.ref();
                              return true;
                          });
    return found;
}

List<ObjectRef> World::findAllWithTag(std::string_view tag) const {
    List<ObjectRef> found;
    forEachActiveMatching([&](const GameObject& o) { return o.tag() == tag; },
                          [&](const GameObject& o) {
                              found.push_back(o.ref());
                              return false;
                          });
    return found;
}

std::vector<ObjectRef> World::roots() const {
    std::vector<ObjectRef> found;
    for (ObjectId id : order_) {
        const GameObject* o = object(id);
        // Inactive roots are included, while templates kept for copies are left out.
        if (o != nullptr && object(o->parent_) == nullptr && !o->asset_) {
            found.push_back(o->ref());
        }
    }
    return found;
}

}  // namespace salvo
