#pragma once
// What the game's behaviours read the on-screen controls through: virtual buttons ("Fire1", "Aim",
// "ThrowGrenade") and axes ("Mouse Scroll Wheel") by name. A thin view of the engine's VirtualInput, which a
// window or the scripted input timeline feeds; it keeps no state of its own, so any behaviour may make one.

#include <string_view>

namespace salvo {

class Engine;
class VirtualInput;

class TouchInput {
  public:
    explicit TouchInput(Engine& engine) : engine_(&engine) {}

    // A name no control has used reads as 0 / false, and so does every name when the engine has no
    // VirtualInput system (a bare engine in a unit test): an unused control is simply not being touched.
    float axis(std::string_view name) const;
    bool buttonHeld(std::string_view name) const;
    // Went down during this frame (also true for a press of a button that was already held).
    bool buttonPressed(std::string_view name) const;
    // Went up during this frame.
    bool buttonReleased(std::string_view name) const;

    // Whether the engine has controls to read at all.
    bool available() const { return controls() != nullptr; }

  private:
    // Looked up on every read: systems may be added after a behaviour made its TouchInput.
    const VirtualInput* controls() const;

    Engine* engine_;
};

}  // namespace salvo
