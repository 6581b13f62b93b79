#pragma once
// Timed routines: C++20 coroutines that a behaviour starts and the frame loop resumes. A routine suspends
// for seconds of scaled time, for one frame, or until another routine it started has ended:
//
//     Routine SpawnTargets() {
//         co_await WaitSeconds{startDelay};
//         co_await NextFrame{};
//         co_await startRoutine(WaveStarted());
//     }

#include <coroutine>
#include <cstdint>
#include <exception>

#include "engine/core/Clock.h"

namespace salvo {

class RoutineScheduler;

// Resume on the next frame, whatever the time scale.
struct NextFrame {};

// Resume once this many seconds of scaled time have passed; zero or negative resumes on the next frame.
struct WaitSeconds {
    double seconds = 0.0;
};

// Names a started routine; awaiting it waits until that routine has ended (or at once if it has).
struct RoutineHandle {
    std::uint32_t index = 0;
    std::uint32_t generation = 0;

    bool empty() const { return generation == 0; }
    friend bool operator==(const RoutineHandle&, const RoutineHandle&) = default;
};

class Routine {
  public:
    struct Wait {
        enum class Kind { None, Frame, Seconds, Routine };
        Kind kind = Kind::None;
        std::int64_t frame = 0;  // Frame: resume once the frame count has reached this
        double until = 0.0;      // Seconds: resume once scaled time has reached this
        RoutineHandle child;     // Routine: resume once this one has ended
    };

    struct promise_type {
        RoutineScheduler* scheduler = nullptr;
        const Clock* clock = nullptr;  // the scheduler's
        RoutineHandle self;
        Wait wait;
        std::exception_ptr error;

        Routine get_return_object() {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        // The scheduler runs the first step itself when the routine is started.
        std::suspend_always initial_suspend() noexcept { return {}; }
        // Kept suspended at the end so the scheduler sees it finished and destroys it.
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }

        struct Awaiter {
            bool ready = false;
            bool await_ready() const noexcept { return ready; }
            void await_suspend(std::coroutine_handle<>) const noexcept {}
            void await_resume() const noexcept {}
        };
        // Inline: a routine waiting frame after frame does this on every resume.
        Awaiter await_transform(NextFrame) {
            wait = {Wait::Kind::Frame, clock->frameCount() + 1, 0.0, {}};
            return {false};
        }
        Awaiter await_transform(WaitSeconds request) {
            if (!(request.seconds > 0.0)) {
                wait = {Wait::Kind::Frame, clock->frameCount() + 1, 0.0, {}};
            } else {
                wait = {Wait::Kind::Seconds, 0, clock->time() + request.seconds, {}};
            }
            return {false};
        }
        Awaiter await_transform(RoutineHandle child);
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    Routine(Routine&& other) noexcept : handle_(other.handle_) { other.handle_ = nullptr; }
    Routine& operator=(Routine&& other) noexcept;
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine();

    bool valid() const { return static_cast<bool>(handle_); }
    // Hands the coroutine frame to the scheduler, which owns it from then on.
    Handle release() {
        Handle h = handle_;
        handle_ = nullptr;
        return h;
    }

  private:
    explicit Routine(Handle handle) : handle_(handle) {}
    Handle handle_;
};

}  // namespace salvo
