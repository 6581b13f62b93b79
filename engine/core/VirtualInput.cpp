/*
 * Collects button and axis changes as they arrive and turns them into state that stays fixed for a
 * frame. The feeding calls only append to queued_; beginFrame replays that queue into buttons_ and
 * axes_, and the const queries read nothing but those maps. Pressed and released flags last until
 * the next beginFrame, while held and axis values stay until another change replaces them.
 */
#include "engine/core/VirtualInput.h"

#include <algorithm>
#include <cmath>

namespace salvo {

void VirtualInput::press(std::string_view button) {
    queued_.push_back({ChangeKind::Press, std::string(button)});
}

void VirtualInput::release(std::string_view button) {
    queued_.push_back({ChangeKind::Release, std::string(button)});
}

void VirtualInput::setAxis(std::string_view axis, float value) {
    // Checked before the clamp because std::clamp passes NaN through: its comparisons are all
    // false. A finite 2500 is queued as 1000.
    if (!std::isfinite(value)) {
        return;
    }
    queued_.push_back({ChangeKind::Axis, std::string(axis), std::clamp(value, -MaxAxis, MaxAxis)});
}

void VirtualInput::beginFrame() {
    // Old flags go first; clearing after the replay would wipe this frame's presses.
    for (auto& [name, button] : buttons_) {
        button.pressed = false;
        button.released = false;
    }
    for (Change& change : queued_) {
        switch (change.kind) {
            case ChangeKind::Press: {
                Button& button = buttons_[change.name];
                button.pressed = true;
                button.held = true;
                break;
            }
            case ChangeKind::Release: {
                auto it = buttons_.find(change.name);
                // A press and release queued together leave pressed and released both true and
                // held false, so a quick tap still shows.
                if (it != buttons_.end() && it->second.held) {
                    it->second.released = true;
                    it->second.held = false;
                }
                break;
            }
            case ChangeKind::Axis:
                axes_[change.name] = change.value;
                break;
        }
    }
    queued_.clear();
}

const VirtualInput::Button* VirtualInput::find(std::string_view button) const {
    auto it = buttons_.find(button);
    return it != buttons_.end() ? &it->second : nullptr;
}

bool VirtualInput::pressedThisFrame(std::string_view button) const {
    const Button* b = find(button);
    return b != nullptr && b->pressed;
}

bool VirtualInput::releasedThisFrame(std::string_view button) const {
    const Button* b = find(button);
    return b != nullptr && b->released;
}

bool VirtualInput::held(std::string_view button) const {
    const Button* b = find(button);
    return b != nullptr && b->held;
}

float VirtualInput::axis(std::string_view axis) const {
    auto it = axes_.find(axis);
    return it != axes_.end() ? it->second : 0.f;
}

}  // namespace salvo
