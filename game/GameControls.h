#pragma once
// The on-screen controls the game has, by name: the declared set. The engine's VirtualInput takes any name
// (a button exists once something presses it) and the touch input kit reads any name (one never touched
// reads as 0 / false), so neither can say which names are real; the game's readers take their names from
// designer fields (DemoRange's "fireButton") or, in the kits, from the touch layout below. What feeds the
// controls from outside (the input timeline of `salvo play --input`) is checked against this set before a
// run starts, so a misspelt control is a refusal, not a press nobody reads.
//
// A new reader of a control adds its name here.

#include <array>
#include <string_view>

namespace salvo {

struct GameControls {
    // The demo range's extra shot ("Fire"), and the level HUD's buttons as the touch kit names them (the
    // player kit's, kits/player/PlayerControls.h).
    static constexpr std::array<std::string_view, 15> Buttons = {
        "Aim",         "Crouch", "Fire",   "Fire1",  "Jump",         "Lean Left",     "Lean Right", "Melee",
        "Next Weapon", "Prone",  "Reload", "Sprint", "ThrowGrenade", "Toggle Camera", "Use"};
    // The movement stick's two axes, the look drag and the zoom wheel.
    static constexpr std::array<std::string_view, 5> Axes = {"Horizontal", "Mouse Scroll Wheel", "Mouse X",
                                                             "Mouse Y", "Vertical"};
    // Of those, the look drag's: how far the finger went this frame, not a stick's -1 to 1.
    static constexpr std::array<std::string_view, 2> Drags = {"Mouse X", "Mouse Y"};
    static constexpr bool isDrag(std::string_view axis) { return axis == Drags[0] || axis == Drags[1]; }
};

}  // namespace salvo
