#pragma once
// Owns every running routine's coroutine frame and resumes the ones that are due, in start order.
// A stopped routine's frame is destroyed at once; one that stops itself while it runs is destroyed the
// moment it suspends, so no frame can ever be resumed after its stop.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/routine/Routine.h"
#include "engine/handle/Ids.h"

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

    std::size_t count() const { return live_; }
    const Clock& clock() const { return clock_; }

  private:
    struct Entry {
        Routine::Handle frame;
        ComponentId owner;
        std::string name;
        std::uint32_t generation = 1;
        bool active = false;
        bool executing = false;
        bool stopRequested = false;
        RoutineHandle waiter;  // a routine waiting for this one to end
    };

    bool due(const Entry& entry) const;
    friend struct Routine::promise_type;
    void noteWaiter(RoutineHandle child, RoutineHandle waiter);
    void step(std::uint32_t index);
    void finish(std::uint32_t index);

    const Clock& clock_;
    std::vector<Entry> entries_;
    std::vector<std::uint32_t> free_;
    std::vector<RoutineHandle> order_;  // start order; ended entries are dropped after each pass
    std::size_t live_ = 0;
    ErrorHandler onError_;
};

}  // namespace salvo
