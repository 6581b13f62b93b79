/*
 * Moves real and scaled time on together, one step per frame.
 */
#include "engine/core/Clock.h"

#include <cmath>

namespace salvo {

void Clock::advance(double realStep) {
    ++frame_;
    realDeltaTime_ = realStep;
    deltaTime_ = realStep * timeScale_;
    realTime_ += realStep;
    time_ += deltaTime_;
    // The first frame seeds the average, so it does not climb from 0.
    smoothDeltaTime_ = frame_ == 1 ? deltaTime_ : smoothDeltaTime_ + (deltaTime_ - smoothDeltaTime_) * 0.2;
}

bool Clock::setTimeScale(double scale) {
    if (!std::isfinite(scale) || scale < 0.0) {
        return false;
    }
    timeScale_ = scale;
    return true;
}

}  // namespace salvo
