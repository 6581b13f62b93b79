/*
 * Turns a recorded timeline into live input and component calls. The constructor splits the events
 * into one list by frame number and one by scaled time, and each list has a cursor that only moves
 * forward. sampleInput must run first in a frame: through collectDue it lifts the last taps,
 * queues what is newly due and sets the calls aside in callsDue_. controlEvents then empties that
 * list and makes the calls, so game code runs only after every input of the frame is queued.
 */
#include "app/InputTimelineSystem.h"

#include <algorithm>

#include <fmt/format.h>

#include "engine/core/VirtualInput.h"
#include "engine/runtime/Engine.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"

namespace salvo {

// An event that carries a frame number goes to byFrame_ and any other to byTime_, whose sort reads
// the time without testing it, so an event needs at least one of the two.
InputTimelineSystem::InputTimelineSystem(Engine& engine, const InputTimeline& timeline) : engine_(engine) {
    const std::vector<TimelineEvent>& events = timeline.events();
    for (std::size_t i = 0; i < events.size(); ++i) {
        (events[i].frame ? byFrame_ : byTime_).push_back({i, events[i]});
    }
    // By when, then by place in the file (std::stable_sort is deprecated under clang with libstdc++ 12).
    std::sort(byFrame_.begin(), byFrame_.end(), [](const Placed& a, const Placed& b) {
        // The place breaks ties, which gives a plain sort one fixed result: events 3 and 7, both
        // for frame 10, stay in that order.
        return *a.event.frame != *b.event.frame ? *a.event.frame < *b.event.frame : a.place < b.place;
    });
    std::sort(byTime_.begin(), byTime_.end(), [](const Placed& a, const Placed& b) {
        return *a.event.time != *b.event.time ? *a.event.time < *b.event.time : a.place < b.place;
    });
}

void InputTimelineSystem::sampleInput() {
    const Clock& clock = engine_.clock();
    for (TimelineEvent& event : collectDue(clock.frameCount(), clock.time())) {
        if (event.kind == TimelineEvent::Kind::Call) {
            callsDue_.push_back(std::move(event));
        } else {
            engine_.trace("input", event.describe());
        }
    }
}

void InputTimelineSystem::controlEvents() {
    // A call runs game code, which may reach back into this system: work from a list of our own.
    const std::vector<TimelineEvent> calls = std::move(callsDue_);
    // The member is empty before the first call runs, so a call that gets back into this system
    // cannot make the same calls again.
    callsDue_.clear();
    for (const TimelineEvent& event : calls) {
        engine_.trace("input", event.describe());
        makeCall(event);
    }
}

// Lifting comes before pressing: a key tapped on frames 5 and 6 is released and pressed again on
// frame 6, not released after its second press.
std::vector<TimelineEvent> InputTimelineSystem::collectDue(std::int64_t frame, double time) {
    VirtualInput* controls = engine_.system<VirtualInput>();
    for (Key key : keysToLift_) {
        engine_.keys().release(key);
    }
    keysToLift_.clear();
    for (const std::string& button : buttonsToLift_) {
        if (controls != nullptr) {
            controls->release(button);
        }
    }
    buttonsToLift_.clear();

    // Due this frame: the fronts of both lists, taken in file order.
    std::vector<Placed*> ready;
    // The test is "at or before", so an event whose exact frame or time was stepped over is still
    // applied on the next look: with times 0.10 and 0.11 and a clock going from 0.09 to 0.12, both
    // are taken at once.
    for (; nextByFrame_ < byFrame_.size() && *byFrame_[nextByFrame_].event.frame <= frame; ++nextByFrame_) {
        ready.push_back(&byFrame_[nextByFrame_]);
    }
    for (; nextByTime_ < byTime_.size() && *byTime_[nextByTime_].event.time <= time; ++nextByTime_) {
        ready.push_back(&byTime_[nextByTime_]);
    }
    // Each list is in order of when, not of place, so the merged events are sorted again: places 4
    // and 9 from byFrame_ and 6 from byTime_ are applied as 4, 6, 9.
    std::sort(ready.begin(), ready.end(),
              [](const Placed* a, const Placed* b) { return a->place < b->place; });
    std::vector<TimelineEvent> due;
    due.reserve(ready.size());
    for (Placed* placed : ready) {
        // Queue first, then move: the move leaves the stored event hollow. That does no harm
        // later, because the cursor has already passed it.
        queueInput(placed->event);
        due.push_back(std::move(placed->event));
    }
    return due;
}

void InputTimelineSystem::queueInput(const TimelineEvent& event) {
    switch (event.kind) {
        case TimelineEvent::Kind::Key:
            if (event.action == InputAction::Release) {
                engine_.keys().release(event.key);
            } else {
                engine_.keys().press(event.key);
                // Only a Press is noted for lifting on the next frame. Any other action that
                // reaches this branch leaves the key down until a Release event.
                if (event.action == InputAction::Press) {
                    keysToLift_.push_back(event.key);
                }
            }
            return;
        case TimelineEvent::Kind::Button:
        case TimelineEvent::Kind::Axis: {
            VirtualInput* controls = engine_.system<VirtualInput>();
            if (controls == nullptr) {
                engine_.log().error(
                    fmt::format("input timeline: event {}: this engine has no virtual controls for '{}'",
                                event.index, event.name));
                return;
            }
            if (event.kind == TimelineEvent::Kind::Axis) {
                controls->setAxis(event.name, event.value);
            } else if (event.action == InputAction::Release) {
                controls->release(event.name);
            } else {
                controls->press(event.name);
                if (event.action == InputAction::Press) {
                    buttonsToLift_.push_back(event.name);
                }
            }
            return;
        }
        case TimelineEvent::Kind::Call:
            return;  // made once every input of the frame is queued
    }
}

void InputTimelineSystem::makeCall(const TimelineEvent& event) {
    const TimelineCall& call = event.call;
    const std::string what =
        fmt::format("input timeline: event {}: {}.{}", event.index, call.component, call.operation);
    // The target is looked up when the call is made, not when the timeline is loaded, so an object
    // that appears during the run can be called. A failed lookup is logged and drops this call
    // alone.
    ObjectRef target = engine_.world().find(call.object);
    if (!target) {
        engine_.log().error(fmt::format("{}: no active object '{}'", what, call.object));
        return;
    }
    const TypeInfo* type = engine_.types().find(call.component);
    Component* receiver = type != nullptr ? target->componentOfType(*type) : nullptr;
    if (receiver == nullptr) {
        engine_.log().error(fmt::format("{}: '{}' has no {}", what, call.object, call.component));
        return;
    }
    Value argument = call.argument;
    const OperationInfo* op = receiver->typeInfo().operation(call.operation);
    // A timeline can only name an object, so for an operation that takes one the text is looked up
    // in the world and replaced by the reference. An unknown operation leaves op null, and the
    // argument is passed on as written.
    if (op != nullptr && op->argument == ValueType::Object) {
        const std::string name = argument.asString().value_or("");
        ObjectRef object = engine_.world().find(name);
        if (!object) {
            engine_.log().error(fmt::format("{}: no active object '{}' for its argument", what, name));
            return;
        }
        argument = Value(object);
    }
    engine_.call(*receiver, call.operation, argument);
}

}  // namespace salvo
