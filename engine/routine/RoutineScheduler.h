#pragma once
// Owns every running routine's coroutine frame and resumes the ones that are due, in start order.
// A stopped routine's frame is destroyed at once; one that stops itself while it runs is destroyed the
// moment it suspends, so no frame can ever be resumed after its stop.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/handle/Ids.h"
#include "engine/handle/SlotPool.h"
#include "engine/routine/Routine.h"

namespace salvo {

class Clock;

class RoutineScheduler {
  public:
    // Called when a routine's step throws; the owner logs it at the hook boundary.
    using ErrorHandler =
        std::function<void(ComponentId owner, const std::string& routineName, std::exception_ptr)>;

    explicit RoutineScheduler(const Clock& clock) : clock_(clock) {}
    RoutineScheduler(const RoutineScheduler&) = delete;
    RoutineScheduler& operator=(const RoutineScheduler&) = delete;
    ~RoutineScheduler();

    void setErrorHandler(ErrorHandler handler) { onError_ = std::move(handler); }

    // Takes the routine and runs its first step at once, up to its first wait.
    RoutineHandle start(ComponentId owner, Routine routine, std::string name);
    // The two halves of start, for an owner that must know the handle before the first step runs (a
    // first step may stop its owner's routines).
    RoutineHandle adopt(ComponentId owner, Routine routine, std::string name);
    void runFirstStep(RoutineHandle handle);
    // Stops a routine: its frame is destroyed and it never resumes. Stopping an ended one does nothing.
    void stop(RoutineHandle handle);
    bool running(RoutineHandle handle) const;

    // Resumes every routine whose wait is over, in the order they were started.
    void resumeDue();

    std::size_t count() const { return entries_.size(); }

    // Visits every running routine in start order: its owner, its name and what it waits for.
    template <class Fn>
    void forEachRunning(Fn&& fn) const {
        for (const RoutineHandle handle : order_) {
            if (running(handle)) {
                const Entry& entry = entries_.at(handle);
                fn(entry.owner, entry.name, entry.frame.promise().wait);
            }
        }
    }
    const Clock& clock() const { return clock_; }

  private:
    // Where a started routine is; an ended one has left the pool.
    enum class State {
        Suspended,  // waiting for its wait to end (or for its first step)
        Running,    // its own code is on the stack
        Stopping,   // stopped while running: destroyed the moment it suspends
    };
    struct Entry {
        Routine::Handle frame;
        ComponentId owner;
        std::string name;
        State state = State::Suspended;
        RoutineHandle waiter;  // a routine waiting for this one to end
    };

    bool due(const Entry& entry) const;
    friend struct Routine::promise_type;
    void noteWaiter(RoutineHandle child, RoutineHandle waiter);
    void step(RoutineHandle handle);
    void finish(RoutineHandle handle);

    const Clock& clock_;
    SlotPool<Entry, RoutineHandle> entries_;
    std::vector<RoutineHandle> order_;  // start order; ended entries are dropped after each pass
    ErrorHandler onError_;
};

}  // namespace salvo
