/*
 * Holds the window's input until the engine asks for it, applies it and records what was applied.
 * Control changes take effect in sampleInput(), which also sets the waiting widget calls aside for
 * controlEvents() to make later in the frame. Both write to one event list, stamped with the
 * engine's frame count.
 */
#include "window/WindowInput.h"

#include <utility>

#include <fmt/format.h>

#include "engine/core/VirtualInput.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/runtime/Engine.h"

namespace salvo {

using Json = nlohmann::ordered_json;

// Appends, so several batches queued before one sampling are applied in the order they came.
void WindowInput::queue(std::vector<ControlChange> changes) {
    changes_.insert(changes_.end(), std::make_move_iterator(changes.begin()),
                    std::make_move_iterator(changes.end()));
}

void WindowInput::queue(WidgetCall call) {
    calls_.push_back(std::move(call));
}

void WindowInput::record(const Json& event) {
    // The frame comes first and the event's fields are merged after it, as in {"frame": 12,
    // "button": "Jump", "action": "hold"}.
    Json line = {{"frame", engine_.clock().frameCount()}};
    line.update(event);
    events_.push_back(std::move(line));
}

void WindowInput::sampleInput() {
    VirtualInput* controls = engine_.system<VirtualInput>();
    for (const ControlChange& change : changes_) {
        const bool release = change.action == ControlChange::Action::Release;
        const char* action = release ? "release" : "hold";
        switch (change.kind) {
            case ControlChange::Kind::Key:
                if (release) {
                    engine_.keys().release(change.key);
                } else {
                    engine_.keys().press(change.key);
                }
                record({{"key", keyName(change.key)}, {"action", action}});
                break;
            case ControlChange::Kind::Button:
                // Without a VirtualInput the change is neither applied nor recorded, so the
                // timeline holds only what took effect.
                if (controls == nullptr) {
                    break;
                }
                if (release) {
                    controls->release(change.name);
                } else {
                    controls->press(change.name);
                }
                record({{"button", change.name}, {"action", action}});
                break;
            case ControlChange::Kind::Axis:
                if (controls == nullptr) {
                    break;
                }
                controls->setAxis(change.name, change.value);
                record({{"axis", change.name}, {"value", change.value}});
                break;
        }
    }
    changes_.clear();
    // A call queued after this point waits for the next frame, even one made while controlEvents()
    // runs. The clear is needed because a moved-from vector has no guaranteed contents.
    callsDue_ = std::move(calls_);
    calls_.clear();
}

void WindowInput::controlEvents() {
    for (const WidgetCall& call : callsDue_) {
        // Looked up by path and type name at the time of the call, since the object may have gone
        // after it was queued.
        const ObjectRef target = engine_.world().find(call.object);
        const TypeInfo* type = engine_.types().find(call.component);
        Component* receiver = target && type != nullptr ? target->componentOfType(*type) : nullptr;
        if (receiver == nullptr) {
            continue;  // gone since the click: nothing to press
        }
        // An argument that is not a number is passed as an empty Value.
        const Value argument = call.argument.is_number() ? Value(call.argument.get<float>()) : Value();
        engine_.call(*receiver, call.operation, argument);
        Json fields = {{"object", call.object}, {"component", call.component}, {"operation", call.operation}};
        if (!call.argument.is_null()) {
            fields["argument"] = call.argument;
        }
        record({{"call", fields}});
    }
    callsDue_.clear();
}

Json WindowInput::timeline() const {
    return Json{{"events", events_}};
}

}  // namespace salvo
