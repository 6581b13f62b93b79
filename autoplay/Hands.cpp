/*
 * Carries out the player's drags, presses and clicks, and writes each one down with its frame
 * number. Axes and buttons go to VirtualInput as soon as they are set, while clicks wait in
 * clicks_ until makeClicks. axes_ and held_ mirror what was last asked for, so repeated requests
 * add nothing to the timeline. Each frame has to start with beginFrame, or tapped buttons stay
 * down.
 */
#include "autoplay/Hands.h"

#include <algorithm>
#include <cmath>

#include "engine/core/VirtualInput.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/runtime/Engine.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "engine/ui/Button.h"
#include "game/GameControls.h"

namespace salvo {

namespace {

VirtualInput* controls(Engine& engine) {
    return engine.system<VirtualInput>();
}

}  // namespace

Hands::Hands(Engine& engine) : engine_(engine) {}

void Hands::record(const nlohmann::ordered_json& event) {
    nlohmann::ordered_json line = {{"frame", engine_.clock().frameCount()}};
    line.update(event);
    events_.push_back(std::move(line));
}

void Hands::beginFrame() {
    for (const std::string& button : tapped_) {
        release(button);
    }
    tapped_.clear();
}

void Hands::setAxis(std::string_view axis, float value) {
    // A stick tilts from -1 to 1; a drag (the look) goes as far as the thumb went.
    const float limit = GameControls::isDrag(axis) ? VirtualInput::MaxAxis : 1.f;
    // Rounded to the nearest step: 0.3 * 128 is 38.4, which becomes 38 / 128 = 0.296875. Small
    // jitter therefore often lands on the same value and ends at the check below.
    const float stepped = std::round(std::clamp(value, -limit, limit) * AxisSteps) / AxisSteps;
    const auto known = axes_.find(axis);
    const float before = known == axes_.end() ? 0.f : known->second;
    if (stepped == before) {
        return;
    }
    axes_[std::string(axis)] = stepped;
    if (VirtualInput* input = controls(engine_)) {
        input->setAxis(axis, stepped);
    }
    record({{"axis", axis}, {"value", stepped}});
}

float Hands::axis(std::string_view axis) const {
    const auto known = axes_.find(axis);
    return known == axes_.end() ? 0.f : known->second;
}

void Hands::hold(std::string_view button) {
    // A pilot may call this every frame while it fires; only the first call presses and is
    // recorded.
    if (held_.contains(button)) {
        return;
    }
    held_.emplace(button);
    if (VirtualInput* input = controls(engine_)) {
        input->press(button);
    }
    record({{"button", button}, {"action", "hold"}});
}

void Hands::release(std::string_view button) {
    const auto held = held_.find(button);
    if (held == held_.end()) {
        return;
    }
    held_.erase(held);
    if (VirtualInput* input = controls(engine_)) {
        input->release(button);
    }
    record({{"button", button}, {"action", "release"}});
}

void Hands::tap(std::string_view button) {
    // A button already held is not put in tapped_, so the next beginFrame does not end that hold.
    if (held_.contains(button)) {
        return;
    }
    hold(button);
    tapped_.emplace_back(button);
}

void Hands::letGo() {
    for (const auto& [name, value] : std::map<std::string, float, std::less<>>(axes_)) {
        setAxis(name, 0.f);
    }
    // Loops over a copy because release erases from held_ and still reads the name afterwards.
    for (const std::string& button : std::set<std::string, std::less<>>(held_)) {
        release(button);
    }
    tapped_.clear();
}

void Hands::click(std::string path) {
    clicks_.push_back(std::move(path));
}

void Hands::makeClicks() {
    // The queue is emptied before any click is made, so a click queued while these run waits for
    // the next call.
    const std::vector<std::string> due = std::move(clicks_);
    clicks_.clear();
    const TypeInfo* buttonType = engine_.types().find<Button>();
    const OperationInfo* clickOp =
        buttonType != nullptr ? buttonType->operationByKey(&OperationKey<&Button::click>::Tag) : nullptr;
    if (clickOp == nullptr) {
        return;
    }
    for (const std::string& path : due) {
        const ObjectRef object = engine_.world().find(path);
        const Ref<Button> button = object ? object->getComponent<Button>() : Ref<Button>();
        // A path that no longer leads to a button is dropped, neither recorded nor tried again.
        if (!button) {
            continue;
        }
        // Recorded before the call, so whatever the click makes the hands do comes after it in the
        // timeline.
        record(
            {{"call", {{"object", path}, {"component", buttonType->name()}, {"operation", clickOp->name}}}});
        ++clicksMade_;
        engine_.call(*button, clickOp->name);
    }
}

nlohmann::ordered_json Hands::timeline() const {
    return {{"events", events_}};
}

}  // namespace salvo
