#pragma once
// The one description of a component type: its name, its fields (name, type, default) and its operations
// (name, argument type). Scene loading, template copies, designer events, calls by name and messages all
// read it; nothing else keeps a list of names.

#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/reflect/Value.h"
#include "engine/routine/Routine.h"

namespace salvo {

class Component;
class FieldReader;
class RefVisitor;

using Json = nlohmann::ordered_json;

// Field accessors take the owner as a void pointer: a Component* for component fields, the struct itself
// for the fields of a designer record type.
struct FieldInfo {
    std::string name;
    std::string typeName;  // as a designer reads it: "float", "list of object", ...
    Json defaultValue;     // what a freshly made component holds
    // Reads the field from scene data; reports through the reader and returns false on bad data.
    std::function<bool(void* self, const Json& data, FieldReader& reader)> read;
    std::function<Json(const void* self)> write;
    // Visits every object and component handle the field holds, so copies and loads can remap them.
    std::function<void(void* self, RefVisitor& visitor)> visitRefs;
    // Gives the field's events the field's name (a fresh component's events are unnamed).
    std::function<void(void* self)> labelEvents;
};

struct OperationInfo {
    std::string name;
    ValueType argument = ValueType::None;
    bool routine = false;       // calling it starts a timed routine on the behaviour
    const void* key = nullptr;  // identifies the member function, for typed calls
    // Calls the operation; for a routine, starts it and returns its handle.
    std::function<RoutineHandle(Component& self, const Value& argument)> call;
};

class TypeInfo {
  public:
    TypeInfo(std::string name, std::type_index type, const TypeInfo* base, bool behaviour)
        : name_(std::move(name)), type_(type), base_(base), behaviour_(behaviour) {}

    const std::string& name() const { return name_; }
    std::type_index type() const { return type_; }
    const TypeInfo* base() const { return base_; }
    bool isBehaviour() const { return behaviour_; }
    // Which per-frame hooks a behaviour type has (bits the scene layer defines: FrameHook in
    // engine/scene/Behaviour.h); every one unless registration said otherwise.
    unsigned frameHooks() const { return frameHooks_; }
    bool isA(const TypeInfo& other) const;

    // Fields and operations of this type and of its bases (bases first for fields; own first for lookups).
    const FieldInfo* field(std::string_view name) const;
    const OperationInfo* operation(std::string_view name) const;
    const OperationInfo* operationByKey(const void* key) const;
    std::vector<const FieldInfo*> allFields() const;
    const std::vector<FieldInfo>& ownFields() const { return fields_; }
    const std::vector<OperationInfo>& ownOperations() const { return operations_; }

    // How a fresh component and a copy are made; called where a component is a complete type
    // (makeComponent and copyComponent in engine/scene/Component.h).
    using Factory = std::function<std::unique_ptr<Component>()>;
    using Copier = std::function<std::unique_ptr<Component>(const Component&)>;
    const Factory& factory() const { return create_; }
    const Copier& copier() const { return clone_; }

    void visitRefs(Component& component, RefVisitor& visitor) const;
    // Names a fresh component's events after their fields (the component as its accessors take it).
    void labelEvents(void* component) const;
    // Every field with its value, for debugging and the trace.
    Json describe(const Component& component) const;

  private:
    template <class T>
    friend class TypeBuilder;
    friend class TypeRegistry;

    std::string name_;
    std::type_index type_;
    const TypeInfo* base_;
    bool behaviour_;
    unsigned frameHooks_ = ~0u;
    std::vector<FieldInfo> fields_;
    std::vector<OperationInfo> operations_;
    Factory create_;
    Copier clone_;
};

}  // namespace salvo
