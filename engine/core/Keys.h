#pragma once
// Keyboard keys and the keys pressed in the current frame. Presses come from the window or from a scripted
// timeline in headless runs; behaviours ask whether a key went down this frame or is being held.

#include <bitset>
#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

namespace salvo {

// clang-format off
enum class Key {
    Escape, Delete, Space, Return, Backspace, Tab, Up, Down, Left, Right,
    A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    Num0, Num1, Num2, Num3, Num4, Num5, Num6, Num7, Num8, Num9,
};
// clang-format on

inline constexpr std::size_t KeyCount = static_cast<std::size_t>(Key::Num9) + 1;

// The key's name as written in timelines and settings: "Escape", "Delete", "A", "Num0", ...
std::string_view keyName(Key key);
// The key with that name, ignoring letter case; nothing for an unknown name.
std::optional<Key> keyFromName(std::string_view name);

class KeyInput {
  public:
    // Queued until the next beginFrame, so a press that arrives mid-frame is seen by everyone in the
    // following frame and not by only the behaviours that happen to run after it.
    void press(Key key) { queued_.push_back({key, true}); }
    void release(Key key) { queued_.push_back({key, false}); }

    // Starts a frame: last frame's presses and releases are forgotten and the queued ones take effect in
    // the order they came. A press always counts as pressed this frame, even for a key already held (a
    // timeline may press a key again without releasing it). The key stays held until released; releasing
    // a key that is not held does nothing.
    void beginFrame();

    bool pressedThisFrame(Key key) const { return pressed_.test(bit(key)); }
    bool releasedThisFrame(Key key) const { return released_.test(bit(key)); }
    bool held(Key key) const { return held_.test(bit(key)); }
    bool anyPressedThisFrame() const { return pressed_.any(); }

  private:
    struct Event {
        Key key;
        bool down;
    };
    static std::size_t bit(Key key) { return static_cast<std::size_t>(key); }

    std::vector<Event> queued_;
    std::bitset<KeyCount> pressed_;
    std::bitset<KeyCount> released_;
    std::bitset<KeyCount> held_;
};

}  // namespace salvo
