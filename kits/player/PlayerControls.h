#pragma once
// The names of the on-screen controls the player kit reads, in one table: the touch layout names its
// sticks and buttons so. The game's declared controls (game/GameControls.h) list every one of them.

#include <string_view>

namespace salvo {

struct PlayerControls {
    // Axes, -1 to 1: the movement stick, the look drag and the zoom wheel (positive zooms in).
    static constexpr std::string_view MoveX = "Horizontal";
    static constexpr std::string_view MoveY = "Vertical";
    static constexpr std::string_view LookX = "Mouse X";
    static constexpr std::string_view LookY = "Mouse Y";
    static constexpr std::string_view ScrollWheel = "Mouse Scroll Wheel";
    // Buttons.
    static constexpr std::string_view Fire = "Fire1";
    static constexpr std::string_view Aim = "Aim";
    static constexpr std::string_view CameraToggle = "Toggle Camera";
    static constexpr std::string_view Grenade = "ThrowGrenade";
    static constexpr std::string_view Melee = "Melee";
    static constexpr std::string_view Use = "Use";
    static constexpr std::string_view Jump = "Jump";
    static constexpr std::string_view Crouch = "Crouch";
    static constexpr std::string_view Prone = "Prone";
    static constexpr std::string_view Sprint = "Sprint";
    static constexpr std::string_view LeanLeft = "Lean Left";
    static constexpr std::string_view LeanRight = "Lean Right";
    static constexpr std::string_view Reload = "Reload";
    static constexpr std::string_view NextWeapon = "Next Weapon";
};

}  // namespace salvo
