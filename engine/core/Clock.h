#pragma once
// The frame clock: scaled and real time, the frame steps and the global time scale. At a time scale of 0
// scaled time stands, so seconds waits and delayed calls stand with it while frame waits go on.

#include <cstdint>

namespace salvo {

class Clock {
  public:
    // Headless runs step by this much real time per frame unless told otherwise.
    static constexpr double DefaultStep = 1.0 / 60.0;

    // Moves the clock on by one frame of the given real duration (seconds, > 0).
    void advance(double realStep);
    // A scene was loaded: time since the scene loaded starts again from 0.
    void markSceneLoaded() { sceneLoadTime_ = time_; }

    double time() const { return time_; }                    // scaled seconds since start
    double realTime() const { return realTime_; }            // real seconds since start
    double deltaTime() const { return deltaTime_; }          // scaled step of this frame
    double realDeltaTime() const { return realDeltaTime_; }  // real step of this frame
    // Scaled step smoothed over recent frames (exponential, weight 0.2 for the newest frame).
    double smoothDeltaTime() const { return smoothDeltaTime_; }
    double timeSinceSceneLoad() const { return time_ - sceneLoadTime_; }
    std::int64_t frameCount() const { return frame_; }

    double timeScale() const { return timeScale_; }
    // Negative or non-finite scales are refused and leave the scale as it was.
    bool setTimeScale(double scale);

  private:
    double time_ = 0.0;
    double realTime_ = 0.0;
    double deltaTime_ = 0.0;
    double realDeltaTime_ = 0.0;
    double smoothDeltaTime_ = 0.0;
    double sceneLoadTime_ = 0.0;
    double timeScale_ = 1.0;
    std::int64_t frame_ = 0;
};

}  // namespace salvo
