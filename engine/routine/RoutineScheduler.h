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
            fn(entry->owner, names_[entry->name], entry->frame.promise().wait);
        }
    }
    const Clock& clock() const { return clock_; }

  private:
    // Where a started routine is; an ended one has left the pool.
    enum class State : std::uint8_t {
        Suspended,  // waiting for its wait to end (or for its first step)
        Running,    // its own code is on the stack
        Stopping,   // stopped while running: destroyed the moment it suspends
    };
    // Kept small: a pass touches the entry of every routine it resumes.
    struct Entry {
        Routine::Handle frame;
        ComponentId owner;
        RoutineHandle waiter;     // a routine waiting for this one to end
        std::uint64_t order = 0;  // start order, from 1
        std::uint32_t name = 0;   // in names_
        State state = State::Suspended;
        bool timed = false;  // its seconds wait is in the time queue
    };
    // A seconds wait in the time queue. An item can outlive its routine (stopped meanwhile): the routine
    // is looked up again when the item comes up.
    struct Timed {
        double until = 0.0;
        std::uint64_t order = 0;
        RoutineHandle handle;
    };
    // A routine that came due during a pass, ahead of the pass's position.
    struct LateDue {
        std::uint64_t order = 0;
        RoutineHandle handle;
    };

    bool due(const Entry& entry) const;
    friend struct Routine::promise_type;
    void noteWaiter(RoutineHandle child, RoutineHandle waiter);
    void step(RoutineHandle handle);
    void finish(RoutineHandle handle);
    // Files a routine that has just suspended under its wait.
    void enqueue(RoutineHandle handle, Entry& entry);
    // A routine whose wait may have ended outside the queues (its child was stopped, it was never
    // stepped): looked at by the next pass, or by the one running if its turn has not come yet.
    void wake(RoutineHandle handle);
    void noteDueInPass(RoutineHandle handle, const Entry& entry);
    std::uint64_t orderOf(RoutineHandle handle) const;
    void gatherDue();
    RoutineHandle takeEarlier(std::size_t& next);
    void dropStaleTimed();
    std::uint32_t nameIndex(std::string name);
    std::vector<const Entry*> runningInStartOrder() const;

    const Clock& clock_;
    SlotPool<Entry, RoutineHandle> entries_;
    std::uint64_t nextOrder_ = 1;
    std::vector<std::string> names_;  // routine names, each once (a handful of operation names)
    // Next-frame waits, in the order they were filed. Those filed in the current frame (from index
    // frameStart_ on, when frameStartFrame_ is this frame) are due on the next one.
    std::vector<RoutineHandle> nextFrame_;
    bool nextFrameInOrder_ = true;  // filed in start order
    std::uint64_t lastFiledOrder_ = 0;
    std::int64_t frameStartFrame_ = -1;
    std::size_t frameStart_ = 0;
    std::vector<Timed> timed_;    // a heap, soonest first
    std::size_t staleTimed_ = 0;  // items of timed_ whose routine has ended
    std::vector<RoutineHandle> woken_;
    // The pass in progress: its due routines in start order, those that came due during it ahead of its
    // position (a heap, lowest order first), where it is, and where the routines it must not see begin.
    std::vector<RoutineHandle> due_;
    std::vector<LateDue> lateDue_;
    bool inPass_ = false;
    std::uint64_t passAt_ = 0;
    std::uint64_t passEnd_ = 0;
    ErrorHandler onError_;
};

}  // namespace salvo
