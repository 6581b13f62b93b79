#pragma once
// Plays an input timeline into a running engine: keys into the engine's key input, buttons and axes into
// the virtual controls, calls through Engine::call. Each event applied is one "input" line in the trace.
//
// Timing: the engine asks for input once the clock has advanced and before it applies the frame's presses,
// so an event is due on the first frame whose number or scaled time has reached its own, and its key or
// button counts as pressed on that same frame. Calls due that frame are made where a click on a control
// lands: after the first-frame hooks, before the every-frame hooks.

#include <cstdint>
#include <string>
#include <vector>

#include "app/InputTimeline.h"
#include "engine/core/EngineSystem.h"

namespace salvo {

class Engine;

class InputTimelineSystem : public EngineSystem {
  public:
    InputTimelineSystem(Engine& engine, const InputTimeline& timeline);

    // Queues the keys, buttons and axes due this frame and traces them; keeps the frame's calls.
    void sampleInput() override;
    // Traces and makes the calls due this frame.
    void controlEvents() override;

    // Events not yet applied.
    std::size_t pending() const { return (byFrame_.size() - nextByFrame_) + (byTime_.size() - nextByTime_); }

  private:
    std::vector<TimelineEvent> collectDue(std::int64_t frame, double time);
    void queueInput(const TimelineEvent& event);
    void makeCall(const TimelineEvent& event);

    Engine& engine_;
    // The events by when they are due, each with its place in the file: frame numbers are known up front
    // and scaled time never runs back, so a frame looks only at the front of each list (a long recorded
    // timeline holds hundreds of thousands of events).
    struct Placed {
        std::size_t place = 0;
        TimelineEvent event;
    };
    std::vector<Placed> byFrame_;
    std::vector<Placed> byTime_;
    std::size_t nextByFrame_ = 0;
    std::size_t nextByTime_ = 0;
    std::vector<TimelineEvent> callsDue_;  // this frame's, until the control events
    // Taps ("press") go up on the frame after they went down.
    std::vector<Key> keysToLift_;
    std::vector<std::string> buttonsToLift_;
};

}  // namespace salvo
