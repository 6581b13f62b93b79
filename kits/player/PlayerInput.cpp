/*
 * Answers the player kit's questions about sticks and buttons by passing each to the touch input
 * under its name from PlayerControls. Every reading tests enabled() first, so disabling this one
 * component makes all axes read 0 and all buttons false, without the readers having to know. It
 * keeps no state of its own.
 */
#include "kits/player/PlayerInput.h"

#include <algorithm>
#include <string_view>

#include "engine/runtime/Engine.h"
#include "kits/input/TouchInput.h"
#include "kits/player/PlayerControls.h"

namespace salvo {

namespace {

using C = PlayerControls;

}  // namespace

// Built anew for each reading. The cast is unchecked, so the readings are for a component already
// placed in a world.
TouchInput PlayerInput::touch() const {
    // A component placed in a world always lives in an Engine.
    return TouchInput(static_cast<Engine&>(engine()));
}

// Held to the range whatever the control reports: 1.4 becomes 1.
float PlayerInput::moveX() const {
    return enabled() ? std::clamp(touch().axis(C::MoveX), -1.f, 1.f) : 0.f;
}
float PlayerInput::moveY() const {
    return enabled() ? std::clamp(touch().axis(C::MoveY), -1.f, 1.f) : 0.f;
}
// Passed on without a clamp, unlike movement. GunSway limits its own tilt and MouseLook its pitch,
// while the yaw follows the full value.
float PlayerInput::lookX() const {
    return enabled() ? touch().axis(C::LookX) : 0.f;
}
float PlayerInput::lookY() const {
    return enabled() ? touch().axis(C::LookY) : 0.f;
}
float PlayerInput::scrollWheel() const {
    return enabled() ? touch().axis(C::ScrollWheel) : 0.f;
}
bool PlayerInput::fireHeld() const {
    return enabled() && touch().buttonHeld(C::Fire);
}
bool PlayerInput::firePressed() const {
    return enabled() && touch().buttonPressed(C::Fire);
}
// PlayerHealth reads this each update, so disabling the input also lowers the sights.
bool PlayerInput::aimHeld() const {
    return enabled() && touch().buttonHeld(C::Aim);
}
bool PlayerInput::cameraTogglePressed() const {
    return enabled() && touch().buttonPressed(C::CameraToggle);
}
bool PlayerInput::cameraToggleHeld() const {
    return enabled() && touch().buttonHeld(C::CameraToggle);
}
bool PlayerInput::grenadeHeld() const {
    return enabled() && touch().buttonHeld(C::Grenade);
}
bool PlayerInput::meleePressed() const {
    return enabled() && touch().buttonPressed(C::Melee);
}
// The pressed form matters: PlayerHealth calls Use() on each update where this is true, and a held
// reading would repeat the action.
bool PlayerInput::usePressed() const {
    return enabled() && touch().buttonPressed(C::Use);
}
bool PlayerInput::jumpPressed() const {
    return enabled() && touch().buttonPressed(C::Jump);
}
bool PlayerInput::crouchPressed() const {
    return enabled() && touch().buttonPressed(C::Crouch);
}
bool PlayerInput::pronePressed() const {
    return enabled() && touch().buttonPressed(C::Prone);
}
bool PlayerInput::sprintHeld() const {
    return enabled() && touch().buttonHeld(C::Sprint);
}
bool PlayerInput::leanLeftHeld() const {
    return enabled() && touch().buttonHeld(C::LeanLeft);
}
bool PlayerInput::leanRightHeld() const {
    return enabled() && touch().buttonHeld(C::LeanRight);
}
bool PlayerInput::reloadPressed() const {
    return enabled() && touch().buttonPressed(C::Reload);
}
// A new control follows the same pattern; without the enabled() test it would go on answering
// while the component is off.
bool PlayerInput::nextWeaponPressed() const {
    return enabled() && touch().buttonPressed(C::NextWeapon);
}

}  // namespace salvo
