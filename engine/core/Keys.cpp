/*
 * Maps keys to names and back through one table, and turns queued key events into the state of a
 * frame. Presses and releases wait in the queue until beginFrame replays them in order: the
 * pressed and released bits last one frame, the held bits carry over.
 */
#include "engine/core/Keys.h"

#include <array>

namespace salvo {

namespace {

// Indexed by the enum's value, so the order must follow the enum exactly.
constexpr std::array<std::string_view, KeyCount> KeyNames = {
    "Escape", "Delete", "Space", "Return", "Backspace", "Tab",  "Up",   "Down", "Left", "Right", "A", "B",
    "C",      "D",      "E",     "F",      "G",         "H",    "I",    "J",    "K",    "L",     "M", "N",
    "O",      "P",      "Q",     "R",      "S",         "T",    "U",    "V",    "W",    "X",     "Y", "Z",
    "Num0",   "Num1",   "Num2",  "Num3",   "Num4",      "Num5", "Num6", "Num7", "Num8", "Num9",
};

constexpr char lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool equalIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (lower(a[i]) != lower(b[i])) {
            return false;
        }
    }
    return true;
}

}  // namespace

std::string_view keyName(Key key) {
    const auto index = static_cast<std::size_t>(key);
    // A value outside the enum gives an empty name instead of reading past the table.
    return index < KeyNames.size() ? KeyNames[index] : std::string_view{};
}

std::optional<Key> keyFromName(std::string_view name) {
    for (std::size_t i = 0; i < KeyNames.size(); ++i) {
        if (equalIgnoringCase(KeyNames[i], name)) {
            return static_cast<Key>(i);
        }
    }
    return std::nullopt;
}

void KeyInput::beginFrame() {
    pressed_.reset();
    released_.reset();
    for (const Event& event : queued_) {
        // Each event sees held_ as the earlier ones left it: a press and release queued together
        // leave the key pressed and released this frame, but not held.
        if (event.down) {
            pressed_.set(bit(event.key));
            held_.set(bit(event.key));
        } else if (held_.test(bit(event.key))) {
            released_.set(bit(event.key));
            held_.reset(bit(event.key));
        }
    }
    queued_.clear();
}

}  // namespace salvo
