/*
 * Turns raw key, mouse and wheel input into the control changes of a frame. Presses and releases
 * queue button and key changes as they come, while mouse and wheel travel is only summed. Taking
 * the frame hands over that queue, then works out each axis from what is held and what was summed,
 * and adds the axes whose value differs from the last one sent. A quick tap between two frames
 * therefore still gives a button its hold and release, but leaves a key-driven axis untouched.
 */
#include "window/ControlMap.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/core/VirtualInput.h"
#include "game/GameControls.h"

namespace salvo {

namespace {

using Kind = ControlBinding::Kind;

// Control names the player kit reads; those the game has not declared yet stay inactive until it does.
constexpr std::array Table = {
    ControlBinding{"W", Kind::KeyAxis, "Vertical", 1.f, "move forward"},
    ControlBinding{"S", Kind::KeyAxis, "Vertical", -1.f, "move back"},
    ControlBinding{"A", Kind::KeyAxis, "Horizontal", -1.f, "strafe left"},
    ControlBinding{"D", Kind::KeyAxis, "Horizontal", 1.f, "strafe right"},
    ControlBinding{"Mouse X", Kind::MouseAxis, "Mouse X", 1.f / ControlMapper::PixelsPerFullLook,
                   "look sideways"},
    ControlBinding{"Mouse Y", Kind::MouseAxis, "Mouse Y", -1.f / ControlMapper::PixelsPerFullLook,
                   "look up and down"},
    ControlBinding{"Mouse Left", Kind::Button, "Fire1", 0.f, "fire"},
    ControlBinding{"Mouse Left", Kind::Button, "Fire", 0.f, "fire (the demo range's extra shot)"},
    ControlBinding{"Mouse Right", Kind::Button, "Aim", 0.f, "aim"},
    ControlBinding{"Mouse Wheel", Kind::Wheel, "Mouse Scroll Wheel", 0.1f, "zoom"},
    ControlBinding{"R", Kind::Button, "Reload", 0.f, "reload"},
    ControlBinding{"G", Kind::Button, "ThrowGrenade", 0.f, "throw a grenade"},
    ControlBinding{"V", Kind::Button, "Melee", 0.f, "melee"},
    ControlBinding{"E", Kind::Button, "Use", 0.f, "use"},
    ControlBinding{"C", Kind::Button, "Toggle Camera", 0.f, "camera toggle"},
    ControlBinding{"Left Shift", Kind::Button, "Sprint", 0.f, "sprint"},
    ControlBinding{"Left Ctrl", Kind::Button, "Crouch", 0.f, "crouch"},
    ControlBinding{"Z", Kind::Button, "Prone", 0.f, "prone"},
    ControlBinding{"Q", Kind::Button, "Lean Left", 0.f, "lean left"},
    ControlBinding{"X", Kind::Button, "Lean Right", 0.f, "lean right"},
    ControlBinding{"Space", Kind::Button, "Jump", 0.f, "jump"},
    ControlBinding{"Tab", Kind::Button, "Next Weapon", 0.f, "next weapon"},
    ControlBinding{"Escape", Kind::Key, "Escape", 0.f, "pause, or the menu's exit dialogue"},
};

template <std::size_t N>
bool declared(const std::array<std::string_view, N>& names, std::string_view name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

}  // namespace

std::span<const ControlBinding> controlTable() {
    return Table;
}

// Buttons and axes count when the game declares their name, engine keys when the name resolves to
// a key. The dereference of keyFromName in keyChange relies on that last test.
bool ControlMapper::active(const ControlBinding& binding) {
    switch (binding.kind) {
        case Kind::Button:
            return declared(GameControls::Buttons, binding.control);
        case Kind::KeyAxis:
        case Kind::MouseAxis:
        case Kind::Wheel:
            return declared(GameControls::Axes, binding.control);
        case Kind::Key:
            return keyFromName(binding.control).has_value();
    }
    return false;
}

// Keeps pointers into the table, not copies, so the table must outlive the mapper. A key whose
// binding is left out here can still drive the engine key of its own name.
ControlMapper::ControlMapper(std::span<const ControlBinding> table) {
    for (const ControlBinding& binding : table) {
        if (active(binding)) {
            bindings_.push_back(&binding);
        }
    }
}

void ControlMapper::inputDown(std::string_view input) {
    // A repeated press of an input already held adds nothing and stops here, so a button's count
    // rises once per physical press.
    const auto [it, added] = held_.try_emplace(std::string(input), true);
    if (!added) {
        return;
    }
    keyChange(input, true);
}

void ControlMapper::inputUp(std::string_view input) {
    const auto it = held_.find(input);
    // A release without a known press is dropped, which keeps it from lowering a count that
    // another input holds up.
    if (it == held_.end()) {
        return;
    }
    held_.erase(it);
    keyChange(input, false);
}

void ControlMapper::releaseAll() {
    while (!held_.empty()) {
        // Copied, because inputUp erases the map entry and goes on using the name afterwards. The
        // releases wait in the queue until the next takeFrame, where the key axes also fall back,
        // nothing being held any more.
        const std::string input = held_.begin()->first;
        inputUp(input);
    }
}

// One input may drive several bindings, so the loop doesn't stop at the first match: the left
// mouse button changes both Fire1 and Fire.
void ControlMapper::keyChange(std::string_view input, bool down) {
    bool engineKeyBound = false;
    for (const ControlBinding* binding : bindings_) {
        if (binding->input != input) {
            continue;
        }
        if (binding->kind == Kind::Button) {
            buttonChange(binding->control, down);
        } else if (binding->kind == Kind::Key) {
            // Marks the engine key as served, so that Escape, bound in the table, isn't sent a
            // second time below.
            engineKeyBound = true;
            changes_.push_back({ControlChange::Kind::Key,
                                *keyFromName(binding->control),
                                {},
                                down ? ControlChange::Action::Hold : ControlChange::Action::Release,
                                0.f});
        }
    }
    // Any other key with an engine name drives that key as well: scenes may read keys directly.
    if (!engineKeyBound && !input.starts_with("Mouse ")) {
        if (const std::optional<Key> key = keyFromName(input)) {
            changes_.push_back({ControlChange::Kind::Key,
                                *key,
                                {},
                                down ? ControlChange::Action::Hold : ControlChange::Action::Release,
                                0.f});
        }
    }
}

// Counts the inputs holding a button, so that it is let go only with the last of them. With two
// inputs on one button the count runs 1, 2, 1, 0: a hold goes out at the first step, a release at
// the last, and nothing between.
void ControlMapper::buttonChange(std::string_view name, bool down) {
    int& count = buttonsHeld_[std::string(name)];
    const int before = count;
    count = std::max(0, count + (down ? 1 : -1));
    if ((before == 0) != (count == 0)) {
        changes_.push_back({ControlChange::Kind::Button, Key::Escape, std::string(name),
                            down ? ControlChange::Action::Hold : ControlChange::Action::Release, 0.f});
    }
}

void ControlMapper::mouseMoved(float dx, float dy) {
    mouseX_ += dx;
    mouseY_ += dy;
}

void ControlMapper::wheel(float notches) {
    wheel_ += notches;
}

std::vector<ControlChange> ControlMapper::takeFrame() {
    // Axis values from scratch: what is held, how far the mouse went, how far the wheel turned.
    // A drag (the look) is how far the mouse went, however far; held keys and the wheel make a stick's
    // -1 to 1.
    struct Value {
        float sum = 0.f;
        bool drag = false;
    };
    std::map<std::string, Value, std::less<>> values;
    for (const ControlBinding* binding : bindings_) {
        if (binding->kind == Kind::Button || binding->kind == Kind::Key) {
            continue;
        }
        Value& entry = values[std::string(binding->control)];
        // A single mouse binding makes the whole axis a drag, whatever else feeds it.
        entry.drag = entry.drag || binding->kind == Kind::MouseAxis;
        float& value = entry.sum;
        switch (binding->kind) {
            case Kind::KeyAxis:
                if (held_.contains(binding->input)) {
                    // Opposite keys cancel: W and S held together sum to 0.
                    value += binding->value;
                }
                break;
            case Kind::MouseAxis:
                value += (binding->input == "Mouse X" ? mouseX_ : mouseY_) * binding->value;
                break;
            case Kind::Wheel:
                value += wheel_ * binding->value;
                break;
            case Kind::Button:
            case Kind::Key:
                break;
        }
    }
    // Cleared only after the loop, as more than one binding may read the same travel; each
    // movement counts in one frame only.
    mouseX_ = mouseY_ = wheel_ = 0.f;
    std::vector<ControlChange> out = std::move(changes_);
    // A moved-from vector has no guaranteed content, so it is emptied explicitly before new
    // changes are queued.
    changes_.clear();
    for (auto& [name, raw] : values) {
        // Twelve wheel notches at 0.1 sum to 1.2 and are cut to 1; a drag is cut only at MaxAxis.
        const float limit = raw.drag ? VirtualInput::MaxAxis : 1.f;
        const float value = std::clamp(raw.sum, -limit, limit);
        const auto last = axes_.find(name);
        const float before = last != axes_.end() ? last->second : 0.f;
        // An axis never sent counts as 0, so idle axes stay silent. Once the mouse stops, its sum
        // of 0 differs from the last value and is sent once, which ends the look.
        if (value != before) {
            axes_[name] = value;
            out.push_back({ControlChange::Kind::Axis, Key::Escape, name, ControlChange::Action::Set, value});
        }
    }
    return out;
}

}  // namespace salvo
