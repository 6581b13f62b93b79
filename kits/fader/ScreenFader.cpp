#include "kits/fader/ScreenFader.h"

#include <cmath>
#include <optional>

#include <fmt/format.h>

#include "engine/core/GuardedCall.h"
#include "engine/reflect/TypeInfo.h"
#include "engine/runtime/Engine.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/GameObject.h"

namespace salvo {

namespace {

// Frame steps add up with rounding errors: sixty steps of 1/60 s must end a one-second fade on the
// sixtieth frame.
constexpr double FinishTolerance = 1e-9;

}  // namespace

FaderRoutine startRoutineOn(const Behaviour& behaviour, std::string routine, Value argument) {
    return FaderRoutine{behaviour.refAs<Behaviour>(), std::move(routine), std::move(argument)};
}

ScreenFader& ScreenFader::fadeIn(double seconds) {
    return queueFade(1.f, seconds, "fade-in");
}

ScreenFader& ScreenFader::fadeOut(double seconds) {
    return queueFade(0.f, seconds, "fade-out");
}

ScreenFader& ScreenFader::queueFade(float target, double seconds, const char* name) {
    if (!std::isfinite(seconds) || seconds < 0.0) {
        engine_.log().error(
            fmt::format("ScreenFader: {} of {} seconds is not a duration; fading at once", name, seconds));
        seconds = 0.0;
    }
    Step step;
    step.kind = Step::Kind::Fade;
    step.target = target;
    step.duration = seconds;
    steps_.push_back(std::move(step));
    return *this;
}

ScreenFader& ScreenFader::then(FaderRoutine routine) {
    Step step;
    step.kind = Step::Kind::Routine;
    step.routine = std::move(routine);
    steps_.push_back(std::move(step));
    return *this;
}

void ScreenFader::beginFrame() {
    const Clock& clock = engine_.clock();
    advance(time_ == FaderTime::Real ? clock.realDeltaTime() : clock.deltaTime());
}

void ScreenFader::advance(double seconds) {
    // A routine's first step runs inside this call and may queue more steps: they wait their turn (a deque
    // keeps the front step in place while others are added).
    if (advancing_) {
        return;
    }
    advancing_ = true;
    double left = seconds;
    while (!steps_.empty()) {
        Step& step = steps_.front();
        const bool over = step.kind == Step::Kind::Fade ? runFade(step, left) : runRoutine(step);
        if (!over) {
            break;
        }
        steps_.pop_front();
    }
    advancing_ = false;
}

bool ScreenFader::runFade(Step& step, double& seconds) {
    if (!step.begun) {
        step.begun = true;
        step.startAlpha = alpha_;
        engine_.trace(step.target > 0.5f ? "fader.in" : "fader.out", {{"duration", step.duration}});
    }
    // Only the first fade of a frame takes the frame's time; one that starts behind it waits for the next.
    step.elapsed += seconds;
    seconds = 0.0;
    if (step.elapsed >= step.duration - FinishTolerance) {
        alpha_ = step.target;
        return true;
    }
    const auto t = static_cast<float>(step.elapsed / step.duration);
    alpha_ = step.startAlpha * (1.f - t) + step.target * t;
    return false;
}

bool ScreenFader::runRoutine(Step& step) {
    if (!step.begun) {
        step.begun = true;
        if (startRoutine(step)) {
            return true;
        }
    }
    return step.running.empty() || !engine_.routines().running(step.running);
}

bool ScreenFader::startRoutine(Step& step) {
    const FaderRoutine& routine = step.routine;
    Behaviour* behaviour = routine.behaviour.get();
    if (behaviour == nullptr) {
        engine_.log().error(fmt::format(
            "ScreenFader: routine '{}' not started: its behaviour is gone; going on with the next step",
            routine.routine));
        return true;
    }
    if (const std::optional<CaughtError> error =
            guardedCall([&] { step.running = behaviour->startRoutine(routine.routine, routine.argument); })) {
        engine_.log().error(
            fmt::format("ScreenFader: routine '{}' could not start: {}", routine.routine, error->what));
        return true;
    }
    if (step.running.empty()) {
        return true;  // the behaviour said why
    }
    // The first step may have destroyed the behaviour: name it from what is still there.
    behaviour = routine.behaviour.get();
    engine_.trace("fader.routine",
                  {{"object", behaviour != nullptr ? behaviour->gameObject().name() : std::string("?")},
                   {"component", behaviour != nullptr ? behaviour->typeInfo().name() : std::string("?")},
                   {"routine", routine.routine}});
    return !routine.waitForEnd;
}

}  // namespace salvo
