/*
 * All reads share one lookup, controls(), and test its result for null before use, which is where
 * the neutral 0 or false comes from.
 */
#include "kits/input/TouchInput.h"

#include "engine/core/VirtualInput.h"
#include "engine/runtime/Engine.h"

namespace salvo {

const VirtualInput* TouchInput::controls() const {
    return engine_->system<VirtualInput>();
}

float TouchInput::axis(std::string_view name) const {
    const VirtualInput* input = controls();
    return input != nullptr ? input->axis(name) : 0.f;
}

bool TouchInput::buttonHeld(std::string_view name) const {
    const VirtualInput* input = controls();
    return input != nullptr && input->held(name);
}

bool TouchInput::buttonPressed(std::string_view name) const {
    const VirtualInput* input = controls();
    // True for the frame of the press only, so a behaviour that skips a frame can miss it;
    // buttonHeld suits states that last.
    return input != nullptr && input->pressedThisFrame(name);
}

bool TouchInput::buttonReleased(std::string_view name) const {
    const VirtualInput* input = controls();
    return input != nullptr && input->releasedThisFrame(name);
}

}  // namespace salvo
