#pragma once
// Plays an input timeline into a running engine: keys into the engine's key input, buttons and axes into
// the virtual controls, calls through Engine::call. Each event applied is one "input" line in the trace.
//
// Timing: keys must be queued before the frame starts (the engine samples them first thing), so the run
// loop calls beforeStep() before each Engine::step(). It works out the coming frame's number and scaled
// time exactly as the clock will (time + step x time scale) and queues the inputs due then; the calls and
// the trace lines wait for beginFrame(), after the clock has advanced, so they carry the frame they belong
// to. A frame stepped without beforeStep() still gets its due events in beginFrame, but their keys and
// buttons then only take effect on the following frame.

#include <cstdint>
#include <string>
#include <vector>

#include "app/InputTimeline.h"
#include "engine/runtime/EngineSystem.h"

namespace salvo {

class Engine;

class InputTimelineSystem : public EngineSystem {
  public:
    InputTimelineSystem(Engine& engine, InputTimeline timeline);

    // Before Engine::step(): queues the keys, buttons and axes due on the coming frame.
    void beforeStep();
    // Traces the events due this frame and makes their calls.
    void beginFrame() override;

    // Events not yet applied.
    std::size_t pending() const { return pending_.size(); }

  private:
    void collectDue(std::int64_t frame, double time);
    void queueInput(const TimelineEvent& event);
    void makeCall(const TimelineEvent& event);

    Engine& engine_;
    std::vector<TimelineEvent> pending_;  // in file order
    std::vector<TimelineEvent> due_;      // collected for the coming frame
    // Taps ("press") go up on the frame after they went down.
    std::vector<Key> keysToLift_;
    std::vector<std::string> buttonsToLift_;
    std::int64_t collectedFor_ = -1;  // the frame beforeStep() last prepared
};

}  // namespace salvo
