/*
 * Turns a running engine into an ordered JSON tree, that tree into a flat list of keyed values,
 * and that list into one hash. worldSnapshot gathers the parts, with describeTree and
 * describeComponent walking the scene; flattenSnapshot finds them again by the same key names
 * through at(), which throws on a missing one, so the two have to change together. Order carries
 * meaning throughout: the JSON type keeps insertion order, flattening follows it, and stateHash
 * feeds the values in that order.
 */
#include "engine/state/WorldSnapshot.h"

#include <map>
#include <type_traits>

#include <fmt/format.h>

#include "engine/core/Clock.h"
#include "engine/core/Random.h"
#include "engine/core/StableHash.h"
#include "engine/reflect/FieldTraits.h"
#include "engine/reflect/TypeInfo.h"
#include "engine/routine/RoutineScheduler.h"
#include "engine/runtime/Engine.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "engine/store/PreferenceStore.h"

namespace salvo {

namespace {

// Pads to 16 digits, so 255 becomes "00000000000000ff". As text the value keeps all 64 bits even
// in JSON readers that hold numbers as doubles and round above 2^53.
std::string hex(std::uint64_t value) {
    return fmt::format("{:016x}", value);
}

// Unique keys for objects: the path, then "#2", "#3" ... for later objects on the same path.
class ObjectKeys {
  public:
    std::string keyOf(const World& world, ObjectId id) {
        const std::string path = objectPath(&world, id);
        // A new path starts at 0 in the map, so its first object counts 1 and gets the plain path;
        // the next counts 2 and gets "#2".
        const int seen = ++seen_[path];
        return seen == 1 ? path : fmt::format("{}#{}", path, seen);
    }

  private:
    std::map<std::string, int> seen_;
};

Json describeComponent(const Component& component) {
    Json entry = Json::object();
    entry["type"] = component.typeInfo().name();
    // Components that are not behaviours get no "enabled" key at all, which is why flattenSnapshot
    // asks contains() before reading it.
    if (const auto* behaviour = dynamic_cast<const Behaviour*>(&component)) {
        entry["enabled"] = behaviour->enabled();
    }
    Json fields = Json::object();
    for (const FieldInfo* field : component.typeInfo().allFields()) {
        // The writer gets the address of the Component base as an untyped pointer. That can differ
        // from the derived object's address when a class has several bases, so field writers must
        // start from the base.
        fields[field->name] = field->write(static_cast<const void*>(&component));
    }
    entry["fields"] = std::move(fields);
    return entry;
}

// Appends the object before its children, so `out` is one flat list in depth-first order and the
// nesting survives in the paths. Inactive objects are listed too; ids that resolve to nothing are
// skipped.
void describeTree(const World& world, const GameObject& object, ObjectKeys& keys, Json& out) {
    const Transform& transform = object.transform();
    Json entry = Json::object();
    entry["path"] = keys.keyOf(world, object.id());
    entry["active"] = object.activeSelf();
    entry["tag"] = object.tag();
    entry["layer"] = object.layer();
    entry["position"] = FieldTraits<Vector3>::write(transform.position());
    entry["rotation"] = FieldTraits<Vector3>::write(transform.eulerAngles());
    entry["localPosition"] = FieldTraits<Vector3>::write(transform.localPosition());
    entry["localRotation"] = FieldTraits<Quaternion>::write(transform.localRotation());
    entry["localScale"] = FieldTraits<Vector3>::write(transform.localScale());
    Json components = Json::array();
    for (ComponentId id : object.componentIds()) {
        if (const Component* component = world.component(id)) {
            components.push_back(describeComponent(*component));
        }
    }
    entry["components"] = std::move(components);
    out.push_back(std::move(entry));
    for (ObjectId child : object.childIds()) {
        if (const GameObject* c = world.object(child)) {
            describeTree(world, *c, keys, out);
        }
    }
}

Json describeWait(const Routine::Wait& wait) {
    switch (wait.kind) {
        case Routine::Wait::Kind::None:
            return {{"waits", "nothing"}};
        case Routine::Wait::Kind::Frame:
            return {{"waits", "frame"}, {"until", wait.frame}};
        case Routine::Wait::Kind::Seconds:
            return {{"waits", "seconds"}, {"until", wait.until}};
        case Routine::Wait::Kind::Routine:
            return {{"waits", "routine"}};
    }
    return {{"waits", "nothing"}};
}

// Who a routine or a delayed call belongs to: the object's path and the component's type.
void nameOwner(const World& world, ComponentId owner, Json& entry) {
    const Component* component = world.component(owner);
    // When the component cannot be found both keys are still written, with empty strings. The path
    // skips the ObjectKeys suffix, so an owner listed under "objects" as "Crate#2" is named
    // "Crate" here.
    entry["object"] = component != nullptr ? objectPath(&world, component->ownerId()) : std::string();
    entry["component"] = component != nullptr ? component->typeInfo().name() : std::string();
}

// Moves the values out of a snapshot that is not needed any more, copies them out of one that is.
template <typename Snapshot>
FlatState flattenSnapshot(Snapshot& snapshot) {
    constexpr bool Moves = !std::is_const_v<Snapshot>;
    // A moved-out value leaves a null behind, but the arrays and objects keep their size, so the
    // loops below can go on over them.
    const auto take = [](auto& value) -> Json {
        if constexpr (Moves) {
            return std::move(value);
        } else {
            return value;
        }
    };
    FlatState out;
    out.reserve(1024);
    for (const char* key : {"frame", "time", "timeScale", "random"}) {
        out.emplace_back(key, take(snapshot.at(key)));
    }
    for (auto& object : snapshot.at("objects")) {
        const std::string path = object.at("path").template get<std::string>();
        for (auto& [key, value] : object.items()) {
            if (key != "path" && key != "components") {
                out.emplace_back(fmt::format("{}|{}", path, key), take(value));
            }
        }
        // Counts all listed components of the object, not those of one type: with a collider first
        // and a BodyPartDamage second, the latter's prefix ends in "BodyPartDamage#1".
        int index = 0;
        for (auto& component : object.at("components")) {
            const std::string prefix =
                fmt::format("{}|{}#{}", path, component.at("type").template get<std::string>(), index++);
            if (component.contains("enabled")) {
                out.emplace_back(prefix + "|enabled", take(component.at("enabled")));
            }
            for (auto& [field, value] : component.at("fields").items()) {
                out.emplace_back(fmt::format("{}|{}", prefix, field), take(value));
            }
        }
    }
    // Routines and delayed calls stay whole JSON values. Their number is just the position in the
    // list, so once an earlier one is gone the later ones compare under lower numbers.
    int index = 0;
    for (auto& routine : snapshot.at("routines")) {
        out.emplace_back(fmt::format("routine#{}", index++), take(routine));
    }
    index = 0;
    for (auto& call : snapshot.at("delayedCalls")) {
        out.emplace_back(fmt::format("delayedCall#{}", index++), take(call));
    }
    for (auto& [key, value] : snapshot.at("store").items()) {
        out.emplace_back("store|" + key, take(value));
    }
    return out;
}

}  // namespace

Json worldSnapshot(Engine& engine) {
    World& world = engine.world();
    const Clock& clock = engine.clock();
    Json snapshot = Json::object();
    snapshot["frame"] = clock.frameCount();
    snapshot["time"] = clock.time();
    snapshot["timeScale"] = clock.timeScale();
    snapshot["random"] = hex(engine.random().stateHash());

    Json objects = Json::array();
    // One counter serves the whole walk; with one per root, two roots named "Crate" would share a
    // key.
    ObjectKeys keys;
    for (const ObjectRef& root : world.roots()) {
        if (const GameObject* object = root.get()) {
            describeTree(world, *object, keys, objects);
        }
    }
    snapshot["objects"] = std::move(objects);

    Json routines = Json::array();
    engine.routines().forEachRunning(
        [&](ComponentId owner, const std::string& name, const Routine::Wait& wait) {
            Json entry = Json::object();
            nameOwner(world, owner, entry);
            entry["routine"] = name;
            entry.update(describeWait(wait));
            routines.push_back(std::move(entry));
        });
    snapshot["routines"] = std::move(routines);

    Json calls = Json::array();
    engine.delayedCalls().forEach([&](ComponentId target, const OperationInfo& operation, double due) {
        Json entry = Json::object();
        nameOwner(world, target, entry);
        entry["operation"] = operation.name;
        entry["due"] = due;
        calls.push_back(std::move(entry));
    });
    snapshot["delayedCalls"] = std::move(calls);

    Json store = Json::object();
    for (const StoreEntry& entry : engine.store().entries()) {
        // Both branches are wrapped in Json because a plain int/float choice would convert the int
        // to float, turning 16777217 into 16777216.
        store[entry.key] = entry.isFloat ? Json(entry.floatValue) : Json(entry.intValue);
    }
    snapshot["store"] = std::move(store);
    return snapshot;
}

FlatState flatten(const Json& snapshot) {
    return flattenSnapshot(snapshot);
}

// The named parameter is an lvalue of non-const type, so the template deduces plain Json and
// moves; the overload above deduces const Json and copies.
FlatState flatten(Json&& snapshot) {
    return flattenSnapshot(snapshot);
}

std::uint64_t stateHash(const FlatState& state) {
    StableHash hash;
    // One buffer for every value's text: a state holds some ten thousand values.
    std::string text;
    for (const auto& [key, value] : state) {
        // The serializer appends to the buffer, so without this a value's hash would take in the
        // earlier texts too.
        text.clear();
        nlohmann::detail::serializer<Json> writer(nlohmann::detail::output_adapter<char>(text), ' ');
        writer.dump(value, false, false, 0);
        // The NUL byte keeps key and text apart: without it key "a" with value 12 and key "a1"
        // with value 2 would both feed "a12". Its length is passed because the byte itself would
        // end a C string.
        hash.addBytes(key.data(), key.size()).addBytes("\0", 1).addBytes(text.data(), text.size());
    }
    return hash.value();
}

}  // namespace salvo
