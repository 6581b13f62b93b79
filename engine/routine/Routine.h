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
#include "engine/handle/Ids.h"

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

    // Where a started routine is (the scheduler's bookkeeping).
    enum class State : std::uint8_t {
        Suspended,  // waiting for its wait to end (or for its first step)
        Running,    // its own code is on the stack
        Stopping,   // stopped while running: destroyed the moment it suspends
        Ended,      // returned or threw in its step: destroyed once the step is over
    };

    struct promise_type {
        RoutineScheduler* scheduler = nullptr;
        const Clock* clock = nullptr;  // the scheduler's
        RoutineHandle self;
        Wait wait;
        // The scheduler's record of the routine, kept in its own frame: resuming a routine touches the
        // frame anyway, so a pass reads and writes nothing else of it.
        ComponentId owner;
        RoutineHandle waiter;     // a routine waiting for this one to end
        std::uint64_t order = 0;  // start order, from 1
        std::uint32_t name = 0;   // in the scheduler's names
        State state = State::Suspended;
        bool timed = false;  // its seconds wait is in the time queue
        std::exception_ptr error;

        Routine get_return_object() {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        // The scheduler runs the first step itself when the routine is started.
        std::suspend_always initial_suspend() noexcept { return {}; }
        // Kept suspended at the end so the scheduler sees it finished and destroys it. Marked here, so that
        // one look at the state after a step tells whether anything but a wait happened.
        std::suspend_always final_suspend() noexcept {
            if (state == State::Running) {
                state = State::Ended;
            }
            return {};
        }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }

        struct Awaiter {
            bool ready = false;
            bool await_ready() const noexcept { return ready; }
            void await_suspend(std::coroutine_handle<>) const noexcept {}
            void await_resume() const noexcept {}
        };
        // Inline: a routine waiting frame after frame does this on every resume. Only the fields of the
        // wait's kind are read, so only those are written.
        Awaiter await_transform(NextFrame) {
            wait.kind = Wait::Kind::Frame;
            wait.frame = clock->frameCount() + 1;
            return {false};
        }
        Awaiter await_transform(WaitSeconds request) {
            if (!(request.seconds > 0.0)) {
                return await_transform(NextFrame{});
            }
            wait.kind = Wait::Kind::Seconds;
            wait.until = clock->time() + request.seconds;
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
