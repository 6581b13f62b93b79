#pragma once
// Owns every running routine's coroutine frame and resumes the ones that are due, in start order.
// A stopped routine's frame is destroyed at once; one that stops itself while it runs is destroyed the
// moment it suspends, so no frame can ever be resumed after its stop.
//
// A frame touches only the routines that are due: a suspended routine sits in the queue of its wait (a
// list for next-frame waits, a queue ordered by time for seconds waits; one waiting for another routine
// is woken by that routine's end), and a pass takes the due ones from the queues, in start order.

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
        for (const Entry* entry : runningInStartOrder()) {
            fn(entry->owner, entry->name, entry->frame.promise().wait);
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
        RoutineHandle waiter;     // a routine waiting for this one to end
        std::uint64_t order = 0;  // start order, from 1
        bool timed = false;       // its seconds wait is in the time queue
    };
    // A routine in one of the queues. An item can outlive its routine (stopped meanwhile): the routine is
    // looked up and its wait checked again when the item comes up.
    struct Queued {
        std::uint64_t order = 0;
        RoutineHandle handle;
        std::int64_t frame = 0;  // next-frame list: due once the frame count has reached this
        double until = 0.0;      // time queue: due once scaled time has reached this
    };

    bool due(const Entry& entry) const;
    friend struct Routine::promise_type;
    void noteWaiter(RoutineHandle child, RoutineHandle waiter);
    void step(RoutineHandle handle);
    void finish(RoutineHandle handle);
    // Files a routine that has just suspended under its wait.
    void enqueue(RoutineHandle handle);
    // A routine whose wait may have ended outside the queues (its child was stopped, it was never
    // stepped): looked at by the next pass, or by the one running if its turn has not come yet.
    void wake(RoutineHandle handle);
    void noteDueInPass(const Queued& item);
    void gatherDue();
    void dropStaleTimed();
    std::vector<const Entry*> runningInStartOrder() const;

    const Clock& clock_;
    SlotPool<Entry, RoutineHandle> entries_;
    std::uint64_t nextOrder_ = 1;
    std::vector<Queued> nextFrame_;  // next-frame waits, mostly in start order
    std::vector<Queued> timed_;      // seconds waits: a heap, soonest first
    std::size_t staleTimed_ = 0;     // items of timed_ whose routine has ended
    std::vector<Queued> woken_;
    // The pass in progress: its due routines in start order, those that came due during it ahead of its
    // position (a heap, lowest order first), where it is, and where the routines it must not see begin.
    std::vector<Queued> due_;
    std::vector<Queued> lateDue_;
    bool inPass_ = false;
    std::uint64_t passAt_ = 0;
    std::uint64_t passEnd_ = 0;
    ErrorHandler onError_;
};

}  // namespace salvo
