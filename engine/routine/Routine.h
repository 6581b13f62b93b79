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
#include <cstddef>
#include <cstdint>
#include <exception>

#include "engine/core/Clock.h"
#include "engine/handle/Ids.h"
#include "engine/routine/FramePool.h"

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

// What a routine's frame knows of its scheduler: one pointer for both.
struct RoutineContext {
    const Clock& clock;
    RoutineScheduler& scheduler;
};

class Routine {
  public:
    // What a suspended routine waits for, as the scheduler lists it.
    struct Wait {
        enum class Kind : std::uint8_t { None, Frame, Seconds, Routine };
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

    // The part of the scheduler's record that a resume reads and writes, kept in the routine's own frame;
    // the rest (owner, name, start order, who waits for it) is the scheduler's, looked at only when a
    // routine starts, ends or waits for another. Small, so that the frame's head (its resume and destroy
    // pointers, this record and the coroutine's own resume point) fits in one cache line: the frame
    // starts on a line's boundary.
    struct promise_type {
        const RoutineContext* context = nullptr;
        // What ends the wait, by its kind: a frame count (Frame), scaled time (Seconds), a routine's end
        // (Routine).
        union Moment {
            std::int64_t frame;
            double until;
            RoutineHandle child;
        } moment{0};
        std::uint32_t slot = 0;  // its index in the scheduler's slots
        Wait::Kind kind = Wait::Kind::None;
        State state = State::Suspended;
        bool timed = false;  // its seconds wait is in the time queue

        // A routine is a member of a component (or takes one first), which the compiler hands over with
        // the frame's size: the frame is made in that component's engine's pool (see FramePool), on a
        // line's boundary. A routine with no component to name does not compile.
        template <class Owner, class... Arguments>
        static void* operator new(std::size_t size, const Owner& owner, const Arguments&...) {
            return FramePool::allocate(framePoolOf(owner), size);
        }
        static void operator delete(void* frame, std::size_t size) { FramePool::deallocate(frame, size); }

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
        void unhandled_exception();

        struct Awaiter {
            bool ready = false;
            bool await_ready() const noexcept { return ready; }
            void await_suspend(std::coroutine_handle<>) const noexcept {}
            void await_resume() const noexcept {}
        };
        // Inline: a routine waiting frame after frame does this on every resume.
        Awaiter await_transform(NextFrame) {
            kind = Wait::Kind::Frame;
            moment.frame = frameCount() + 1;
            return {false};
        }
        Awaiter await_transform(WaitSeconds request) {
            if (!(request.seconds > 0.0)) {
                return await_transform(NextFrame{});
            }
            kind = Wait::Kind::Seconds;
            moment.until = time() + request.seconds;
            return {false};
        }
        Awaiter await_transform(RoutineHandle child);

      private:
        std::int64_t frameCount() const { return context->clock.frameCount(); }
        double time() const { return context->clock.time(); }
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
