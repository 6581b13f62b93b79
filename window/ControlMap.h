#pragma once
// How a keyboard and a mouse play the game: each physical input, by the name SDL gives it ("W", "Left
// Shift", "Mouse Left"), drives one of the touch controls the game reads by name (a button such as "Fire1"
// or an axis such as "Vertical") or an engine key. The whole mapping is the table below (the README shows
// it); ControlMapper turns the inputs of one frame into the control changes the engine takes, named as the
// input timeline names them, so that a window session can be written out and run again headless.
//
// Only controls the game declares (game/GameControls.h) are driven: a binding whose control the game does
// not read yet is listed but inactive (see ControlMapper::active), so what a person plays is exactly what a
// timeline can hold.

#include <cstddef>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Keys.h"

namespace salvo {

struct ControlBinding {
    enum class Kind {
        Button,     // held while the input is down
        KeyAxis,    // the axis moves by `value` while the input is down (opposite keys cancel)
        MouseAxis,  // the mouse's motion this frame, `value` per pixel (clamped to -1..1)
        Wheel,      // the wheel's notches this frame, `value` per notch, for that one frame
        Key,        // an engine key (`name` is its key name)
    };
    std::string_view input;  // "W", "Mouse Left", "Mouse X", "Mouse Wheel"
    Kind kind = Kind::Button;
    std::string_view control;  // the button, axis or key
    float value = 0.f;
    std::string_view meaning;  // for the README's table
};

// The keyboard and mouse controls, in the README's order.
std::span<const ControlBinding> controlTable();

// One change of a control, as the input timeline writes it.
struct ControlChange {
    enum class Kind { Key, Button, Axis };
    enum class Action { Hold, Release, Set };
    Kind kind = Kind::Key;
    Key key = Key::Escape;
    std::string name;  // of the button or axis
    Action action = Action::Hold;
    float value = 0.f;  // axes
};

class ControlMapper {
  public:
    // Mouse motion of this many pixels in a frame is one unit of the look axis (a degree at sensitivity 1).
    static constexpr float PixelsPerFullLook = 40.f;

    explicit ControlMapper(std::span<const ControlBinding> table = controlTable());

    // Whether a binding's control is one the game reads (keys always are).
    static bool active(const ControlBinding& binding);

    // Physical inputs by name; unknown names and repeats of a held input change nothing. A keyboard key
    // that is an engine key (letters, digits, Escape, Space, Return, arrows...) also drives that key.
    void inputDown(std::string_view input);
    void inputUp(std::string_view input);
    void mouseMoved(float dx, float dy);
    void wheel(float notches);
    // Everything held goes up (the window lost the focus).
    void releaseAll();

    // What this frame's inputs changed, in the order they happened, axes after; clears the frame's motion.
    std::vector<ControlChange> takeFrame();

  private:
    void keyChange(std::string_view input, bool down);
    void buttonChange(std::string_view name, bool down);

    std::vector<const ControlBinding*> bindings_;          // the active ones
    std::map<std::string, bool, std::less<>> held_;        // physical inputs down
    std::map<std::string, int, std::less<>> buttonsHeld_;  // a button held by two inputs stays down
    std::map<std::string, float, std::less<>> axes_;       // last value sent
    std::vector<ControlChange> changes_;
    float mouseX_ = 0.f;
    float mouseY_ = 0.f;
    float wheel_ = 0.f;
};

}  // namespace salvo
