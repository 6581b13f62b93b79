/*
 * Runs the calls wired to an event and converts them from and to scene JSON. Reading passes from
 * the list through readCall to readArgument, each reporting faults to the shared FieldReader, and
 * replaces the event only when the whole list was read without one. Raising resolves each call's
 * target, finds the component on it and runs the operation through the world's callHook. Writing
 * and visiting walk the same calls, to save them and to present their object handles to a
 * RefVisitor.
 */
#include "engine/events/DesignerEvent.h"

#include <fmt/format.h>

#include "engine/core/Log.h"
#include "engine/reflect/TypeInfo.h"
#include "engine/scene/Component.h"
#include "engine/scene/EngineContext.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/TypeBuilder.h"
#include "engine/scene/World.h"

namespace salvo {

void DesignerEvent::raise(EngineContext& engine) const {
    // The trace goes out before any call runs, so it shows the calls as wired, including those
    // skipped below. A target that is already gone appears as null.
    if (engine.tracing()) {
        Json calls = Json::array();
        for (const EventCall& call : calls_) {
            const GameObject* target = call.target.get();
            calls.push_back({{"target", target != nullptr ? Json(target->name()) : Json(nullptr)},
                             {"component", call.component != nullptr ? call.component->name() : ""},
                             {"operation", call.operation != nullptr ? call.operation->name : ""},
                             {"argument", call.argument.describe()}});
        }
        engine.trace("event.raised", {{"event", label_}, {"calls", std::move(calls)}});
    }
    // A call may change the event's owner; work from a copy of the list.
    const std::vector<EventCall> calls = calls_;
    for (const EventCall& call : calls) {
        // Resolved inside the loop, not up front, because an earlier call may have destroyed this
        // target; its handle then reads as empty.
        GameObject* target = call.target.get();
        if (target == nullptr || call.component == nullptr || call.operation == nullptr) {
            engine.log().error(fmt::format("MissingReference in event {}: the target of {}.{} is gone",
                                           label_, call.component != nullptr ? call.component->name() : "?",
                                           call.operation != nullptr ? call.operation->name : "?"));
            continue;
        }
        Component* receiver = target->componentOfType(*call.component);
        if (receiver == nullptr) {
            engine.log().error(fmt::format("MissingReference in event {}: '{}' has no {}", label_,
                                           target->name(), call.component->name()));
            continue;
        }
        engine.world().callHook(
            *receiver, Hook::Call, [&] { call.operation->call(*receiver, call.argument); },
            call.operation->name);
    }
}

namespace {

// The operation's declared type picks the reader, not the kind of JSON found. out is assigned only
// on success: 2.5 for a Float operation becomes a float Value, while a failed read leaves out as
// it was.
bool readArgument(const Json& data, ValueType wanted, Value& out, FieldReader& reader) {
    switch (wanted) {
        case ValueType::None:
            if (!data.is_null()) {
                reader.expected("no argument: the operation takes none");
                return false;
            }
            out = Value();
            return true;
        case ValueType::Bool: {
            bool v = false;
            if (!FieldTraits<bool>::read(data, v, reader)) {
                return false;
            }
            out = Value(v);
            return true;
        }
        case ValueType::Int: {
            int v = 0;
            if (!FieldTraits<int>::read(data, v, reader)) {
                return false;
            }
            out = Value(v);
            return true;
        }
        case ValueType::Float: {
            float v = 0.f;
            if (!FieldTraits<float>::read(data, v, reader)) {
                return false;
            }
            out = Value(v);
            return true;
        }
        case ValueType::String: {
            std::string v;
            if (!FieldTraits<std::string>::read(data, v, reader)) {
                return false;
            }
            out = Value(std::move(v));
            return true;
        }
        case ValueType::Object: {
            ObjectRef v;
            if (!FieldTraits<ObjectRef>::read(data, v, reader)) {
                return false;
            }
            out = Value(v);
            return true;
        }
    }
    // Every case returns, so only a ValueType without a case gets here. With no default, compilers
    // that check enum switches can point out a newly added type.
    return false;
}

// Faults that later steps can do without, such as an unknown key or a null target, only clear ok,
// so one read can report several. A missing key or an unknown component or operation stops at
// once, since what follows depends on it. After false, call may be partly filled and the caller
// must drop it.
bool readCall(const Json& data, EventCall& call, FieldReader& reader) {
    if (!data.is_object()) {
        reader.expected("a call: {\"target\", \"component\", \"operation\", optional \"argument\"}");
        return false;
    }
    bool ok = true;
    for (const auto& [key, value] : data.items()) {
        if (key != "target" && key != "component" && key != "operation" && key != "argument") {
            ReaderScope scope(reader, key);
            reader.expected("only the keys target, component, operation and argument");
            ok = false;
        }
    }
    // Must precede the lookups below: data is const, so data[key] cannot add an absent key and
    // relies on it being there.
    for (const char* key : {"target", "component", "operation"}) {
        if (!data.contains(key)) {
            reader.expected(fmt::format("the key \"{}\"", key));
            return false;
        }
    }
    {
        ReaderScope scope(reader, "target");
        if (data["target"].is_null()) {
            reader.expected("the id of the target object");
            ok = false;
        } else {
            // The read stands left of && so that it runs, and reports its own faults, even when ok
            // is already false.
            ok = FieldTraits<ObjectRef>::read(data["target"], call.target, reader) && ok;
        }
    }
    {
        ReaderScope scope(reader, "component");
        const Json& type = data["component"];
        // The string check comes first, so a number or null here is reported like an unknown name
        // instead of being converted.
        call.component = type.is_string() ? reader.registry().find(type.get<std::string>()) : nullptr;
        if (call.component == nullptr) {
            reader.expected("the name of a registered component type");
            return false;
        }
    }
    {
        ReaderScope scope(reader, "operation");
        const Json& op = data["operation"];
        call.operation = op.is_string() ? call.component->operation(op.get<std::string>()) : nullptr;
        if (call.operation == nullptr) {
            std::string known;
            // Walks from the type up through its bases, so inherited operations are listed too:
            // Open on the type and Reset on its base give "Open, Reset".
            for (const TypeInfo* t = call.component; t != nullptr; t = t->base()) {
                for (const OperationInfo& o : t->ownOperations()) {
                    known += (known.empty() ? "" : ", ") + o.name;
                }
            }
            reader.expected(fmt::format("an operation of {} ({})", call.component->name(),
                                        known.empty() ? "it has none" : known));
            return false;
        }
    }
    // Read last because its type is known only once the operation is found. A key left out turns
    // into null, so both spellings take the same path in readArgument.
    const Json argument = data.contains("argument") ? data["argument"] : Json(nullptr);
    ReaderScope scope(reader, "argument");
    return readArgument(argument, call.operation->argument, call.argument, reader) && ok;
}

}  // namespace

bool FieldTraits<DesignerEvent>::read(const Json& data, DesignerEvent& out, FieldReader& reader) {
    if (!data.is_array()) {
        reader.expected("a list of calls");
        return false;
    }
    DesignerEvent event;
    // The final move replaces the label along with the calls, so the current one is carried over
    // first.
    event.setLabel(out.label());
    bool ok = true;
    for (std::size_t i = 0; i < data.size(); ++i) {
        ReaderScope scope(reader, i);
        EventCall call;
        if (readCall(data[i], call, reader)) {
            // A bad call does not end the loop; the ones after it are still read, so their faults
            // show up in the same load.
            event.add(std::move(call));
        } else {
            ok = false;
        }
    }
    // All or nothing: with one bad call among three, out keeps its former calls. An empty list is
    // valid and leaves an event without calls.
    if (ok) {
        out = std::move(event);
    }
    return ok;
}

Json FieldTraits<DesignerEvent>::write(const DesignerEvent& event) {
    Json calls = Json::array();
    for (const EventCall& call : event.calls()) {
        calls.push_back({{"target", writeObjectRef(call.target)},
                         {"component", call.component != nullptr ? call.component->name() : ""},
                         {"operation", call.operation != nullptr ? call.operation->name : ""},
                         {"argument", call.argument.describe()}});
    }
    return calls;
}

void FieldTraits<DesignerEvent>::visit(DesignerEvent& event, RefVisitor& visitor) {
    visitor.visitEventLabel(event.label_);
    for (EventCall& call : event.calls()) {
        visitor.visit(call.target);
        // An object handle can sit in the argument as well as in the target. Both must reach the
        // visitor, or one that remaps handles would miss the argument's; objectRef gives null when
        // there is none.
        if (ObjectRef* object = call.argument.objectRef()) {
            visitor.visit(*object);
        }
    }
}

}  // namespace salvo
