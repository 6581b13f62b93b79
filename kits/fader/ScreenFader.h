#pragma once
// The screen fader that menus and cutscenes hand over behind: a queue of steps run in order, each after the
// one before has finished: fade in (cover the screen, alpha up to 1), start a routine on a behaviour (the
// panel switch, the cutscene event, done while the screen is covered), fade out (uncover, alpha down to 0).
// The overlay's alpha is read by whatever draws it. Behaviours reach it as engine().system<ScreenFader>().
//
//     fader.fadeIn(1.0).then(startRoutineOn<&LevelMenu::levelscreen>(*this)).fadeOut(1.0);
//
// Timing: the fader steps at the start of each frame (beginFrame). A fade runs from the alpha it finds to its
// end, linearly, over its duration, and starts taking time on the frame after it was queued (or, queued
// behind other steps, on the frame the step before it ended). A routine step starts its routine on the
// frame the fade before it finished, and the queue waits for the routine to end (the screen stays as it
// is meanwhile); a routine that ends in its first step lets the next step go on in that same frame.
// Fades count real (unscaled) seconds by default, so a menu fades while the game is paused at time scale
// 0; a fader made with scaled time stands still with the game instead.
//
// Trace: "fader.in" and "fader.out" when a fade starts ({"duration"}), "fader.routine" when a routine is
// started ({"object", "component", "routine"}). A routine step whose behaviour is gone is skipped with one
// error line; one the behaviour cannot start (unknown name, inactive object) is skipped with the engine's
// own line.

#include <deque>
#include <string>
#include <utility>

#include "engine/core/EngineSystem.h"
#include "engine/handle/Ref.h"
#include "engine/reflect/TypeInfo.h"
#include "engine/reflect/Value.h"
#include "engine/routine/Routine.h"
#include "engine/scene/Behaviour.h"

namespace salvo {

class Behaviour;
class Engine;

// A routine the fader starts by name, with an optional argument (Behaviour::startRoutine(name, argument)).
struct FaderRoutine {
    Ref<Behaviour> behaviour;
    std::string routine;
    Value argument;
    // Off, the queue moves on as soon as the routine has started instead of when it has ended.
    bool waitForEnd = true;
};

FaderRoutine startRoutineOn(const Behaviour& behaviour, std::string routine, Value argument = {});

// The same for a routine operation named by member: startRoutineOn<&LevelMenu::levelscreen>(*this). The
// queue starts it under the name the behaviour's type describes it by; a member the type does not describe
// has no name there, and its step is skipped with the engine's own line.
template <auto Method>
FaderRoutine startRoutineOn(const Behaviour& behaviour, Value argument = {}) {
    const OperationInfo* op = behaviour.typeInfo().operationByKey(&OperationKey<Method>::Tag);
    return startRoutineOn(behaviour, op != nullptr ? op->name : std::string(), std::move(argument));
}

enum class FaderTime { Real, Scaled };

class ScreenFader : public EngineSystem {
  public:
    explicit ScreenFader(Engine& engine, FaderTime time = FaderTime::Real) : engine_(engine), time_(time) {}
    ScreenFader(const ScreenFader&) = delete;
    ScreenFader& operator=(const ScreenFader&) = delete;

    // Queue a step; each returns the fader so a sequence reads in order. A duration that is not a finite
    // number, or below 0, is an error line and counts as 0 (the fade ends on the frame it starts).
    ScreenFader& fadeIn(double seconds);
    ScreenFader& fadeOut(double seconds);
    ScreenFader& then(FaderRoutine routine);

    // 0 = clear, 1 = fully covered.
    float alpha() const { return alpha_; }
    // Steps queued or running.
    bool busy() const { return !steps_.empty(); }
    std::size_t pending() const { return steps_.size(); }

    FaderTime timeMode() const { return time_; }
    void setTimeMode(FaderTime time) { time_ = time; }

    void beginFrame() override;
    // One step of the queue by the given seconds; beginFrame passes the clock's step. Public for tests.
    void advance(double seconds);

  private:
    struct Step {
        enum class Kind { Fade, Routine };
        Kind kind = Kind::Fade;
        // Fade
        float target = 0.f;
        double duration = 0.0;  // seconds on the fader's clock (real or scaled, see FaderTime)
        float startAlpha = 0.f;
        double elapsed = 0.0;  // seconds on the fader's clock since the fade began
        // Routine
        FaderRoutine routine;
        RoutineHandle running;

        bool begun = false;
    };

    ScreenFader& queueFade(float target, double seconds, const char* name);
    // Each true once the step is over. A fade uses up the seconds it is given.
    bool runFade(Step& step, double& seconds);
    bool runRoutine(Step& step);
    // True when the step is already over: skipped, or not waiting for the routine's end.
    bool startRoutine(Step& step);

    Engine& engine_;
    FaderTime time_;
    std::deque<Step> steps_;
    float alpha_ = 0.f;
    bool advancing_ = false;
};

}  // namespace salvo
