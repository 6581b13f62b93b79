#pragma once
// One tween of the tween kit: a value animated over a duration (a local move, a text roll-in, a button's
// pulse), with its easing, loops, time mode and callbacks. A Tween is a plain description; the TweenRunner
// plays it and hands back a TweenHandle for pausing, restarting and killing it.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "engine/handle/Ref.h"
#include "kits/tween/Ease.h"

namespace salvo {

enum class LoopType {
    Restart,  // every loop runs from the start to the end
    Yoyo,     // every second loop runs back from the end to the start
};

std::string_view toString(LoopType type);
std::optional<LoopType> loopTypeFromName(std::string_view name);  // "Restart" or "Yoyo"

// Loop count that never ends.
inline constexpr int InfiniteLoops = -1;

struct TweenHandle {
    std::uint64_t id = 0;

    bool empty() const { return id == 0; }
    friend bool operator==(const TweenHandle&, const TweenHandle&) = default;
};

struct Tween {
    // Seconds for one loop. Zero (or less) finishes on the tween's first step, whatever the loops.
    double duration = 0.0;
    Ease ease = DefaultEase;
    // Times through the duration; InfiniteLoops never finishes. Values below 1 other than InfiniteLoops
    // count as 1.
    int loops = 1;
    LoopType loopType = LoopType::Restart;
    // Real seconds instead of scaled ones: such a tween goes on while the global time scale is 0.
    bool unscaledTime = false;
    // Removed from the runner once finished. Off, a finished tween stays (standing at its end) until it is
    // restarted or killed.
    bool autoKill = true;
    // Starts paused: nothing is written until it is resumed or restarted.
    bool startPaused = false;

    // What the tween belongs to. When a bound handle (one given a world) reads empty, because its object or
    // component was destroyed, the tween stops silently at its next step: no callback runs.
    ObjectRef boundObject;
    ComponentRefBase boundComponent;

    // Runs once, before the first write, on the tween's first step: where a tween captures its start value.
    std::function<void()> onStart;
    // Writes the eased progress: 0 is the start value, 1 the end value.
    std::function<void(float progress)> apply;
    // Runs once when the last loop ends (never for InfiniteLoops, nor for a tween that is killed).
    std::function<void()> onComplete;

    // Names the tween in error lines ("local move of 'Door'").
    std::string label = "tween";
};

// Where a tween stands after some seconds of playing.
struct TweenPosition {
    float progress = 0.f;  // eased; what apply receives
    bool finished = false;
};

// Time within a hair of the end counts as the end: frame steps add up with rounding errors, and sixty steps
// of 1/60 s must finish a one-second tween on the sixtieth frame, not the sixty-first.
inline constexpr double FinishTolerance = 1e-9;  // seconds

TweenPosition positionAt(const Tween& tween, double elapsed);

}  // namespace salvo
