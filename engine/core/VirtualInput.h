#pragma once
// The touch-style controls the game reads by name: on-screen buttons ("Fire", "Jump") and axes. An axis is
// either a stick's position ("Horizontal", "Vertical": -1 to 1, which its reader holds to, since a window's
// keys can add up past it) or a drag's distance this frame ("Mouse X", "Mouse Y": the look, where a fast
// swipe goes well past 1). A window or a scripted timeline feeds them; like keys, changes are queued and
// take effect together at the start of a frame, so every behaviour sees the same frame.

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/EngineSystem.h"

namespace salvo {

class VirtualInput : public EngineSystem {
  public:
    // Queued until the next beginFrame. A press always counts as pressed in that frame, even for a button
    // already held; the button stays held until released. Releasing a button that is not held does nothing.
    void press(std::string_view button);
    void release(std::string_view button);
    // Queued like a press; the last value queued for an axis wins. Values are held to [-MaxAxis, MaxAxis];
    // a value that is not a finite number is ignored.
    void setAxis(std::string_view axis, float value);

    // Far beyond any drag a frame can carry (the window counts 40 pixels a unit), near enough that a
    // reader's arithmetic on it stays finite.
    static constexpr float MaxAxis = 1000.f;

    // Forgets last frame's presses and releases and applies the queued changes in the order they came.
    // The engine calls it after the clock has advanced (EngineSystem step 1).
    void beginFrame() override;

    bool pressedThisFrame(std::string_view button) const;
    bool releasedThisFrame(std::string_view button) const;
    bool held(std::string_view button) const;
    // 0 for an axis that was never set.
    float axis(std::string_view axis) const;

  private:
    struct Button {
        bool held = false;
        bool pressed = false;
        bool released = false;
    };
    enum class ChangeKind { Press, Release, Axis };
    struct Change {
        ChangeKind kind;
        std::string name;
        float value = 0.f;
    };

    const Button* find(std::string_view button) const;

    std::vector<Change> queued_;
    // Ordered maps: nothing here may depend on hash order.
    std::map<std::string, Button, std::less<>> buttons_;
    std::map<std::string, float, std::less<>> axes_;
};

}  // namespace salvo
