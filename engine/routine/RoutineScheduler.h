#pragma once
// Owns every running routine's coroutine frame and resumes the ones that are due, in start order.
// A stopped routine's frame is destroyed at once; one that stops itself while it runs is destroyed the
// moment it suspends, so no frame can ever be resumed after its stop.
//
// A frame touches only the routines that are due: a suspended routine sits in the queue of its wait (a
// list for next-frame waits, a queue ordered by time for seconds waits; one waiting for another routine
// is woken by that routine's end), and a pass takes the due ones from the queues, in start order. What a
// resume needs of a routine's bookkeeping lives in the head of its own frame, so resuming one touches its
// queue item, its slot and one cache line of its frame; next-frame waits filed before this frame are due
// by the way the list is kept, and are resumed without looking at their wait again. The rest of the
// bookkeeping (owner, name, start order, waiter) sits beside the slots, for starts, ends and the queues
// other than the next-frame one.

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

    explicit RoutineScheduler(const Clock& clock) : clock_(clock), context_{clock, *this} {}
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

    std::size_t count() const { return frames_.size(); }
    // Where the frames of this engine's routines are made.
    FramePool& framePool() const { return framePool_.pool(); }

    // Visits every running routine in start order: its owner, its name and what it waits for.
    template <class Fn>
    void forEachRunning(Fn&& fn) const {
        for (const std::uint32_t slot : runningInStartOrder()) {
            const Cold& cold = cold_[slot];
            fn(cold.owner, names_[cold.name], waitOf(frames_.at(slot).promise()));
        }
    }
    const Clock& clock() const { return clock_; }

  private:
    using State = Routine::State;
    using Record = Routine::promise_type;
    // The bookkeeping a resume does not need, by slot index.
    struct Cold {
        std::uint64_t order = 0;  // start order, from 1
        ComponentId owner;
        RoutineHandle waiter;    // a routine waiting for this one to end
        std::uint32_t name = 0;  // in names_
        std::exception_ptr error;
    };
    // A routine filed in a queue, with its start order so that queues merge and sort without looking the
    // routine up. An item can outlive its routine (stopped meanwhile): the handle no longer resolves.
    struct Filed {
        std::uint64_t order = 0;
        RoutineHandle handle;
    };
    // A seconds wait in the time queue.
    struct Timed {
        double until = 0.0;
        std::uint64_t order = 0;
        RoutineHandle handle;
    };

    Record* find(RoutineHandle handle) const;
    std::uint64_t orderOf(RoutineHandle handle) const { return cold_[handle.index].order; }
    bool due(const Record& record) const;
    static Routine::Wait waitOf(const Record& record);
    friend struct Routine::promise_type;
    void noteWaiter(RoutineHandle child, std::uint32_t waiterSlot);
    void noteError(std::uint32_t slot, std::exception_ptr error);
    template <bool InPass>
    void step(RoutineHandle handle, Routine::Handle frame);
    void endStep(RoutineHandle handle, Routine::Handle frame);
    void finish(RoutineHandle handle);
    // Files a routine that has just suspended under its wait.
    void enqueue(RoutineHandle handle, Record& record);
    // A routine whose wait may have ended outside the queues (its child was stopped, it was never
    // stepped): looked at by the next pass, or by the one running if its turn has not come yet.
    void wake(RoutineHandle handle);
    void noteDueInPass(RoutineHandle handle, std::uint64_t order);
    void gatherDue();
    Filed takeEarlier(std::size_t& next);
    // Where resumeKnownDue stopped in the due list, and how many it filed back in place.
    struct KnownDuePass {
        std::size_t next = 0;
        std::size_t refiled = 0;
    };
    KnownDuePass resumeKnownDue();
    void resumeInOrder(std::size_t next);
    void keepRefiled(std::size_t refiled);
    void dropStaleTimed();
    std::uint32_t nameIndex(std::string name);
    std::vector<std::uint32_t> runningInStartOrder() const;

    // First, so that it goes last: destroying the frames hands their blocks back to it.
    FramePool::Owner framePool_;
    const Clock& clock_;
    const RoutineContext context_;
    // Each running routine's coroutine frame; the hot part of its record is the frame's promise, the rest
    // is in cold_ at the same index.
    SlotPool<Routine::Handle, RoutineHandle> frames_;
    std::vector<Cold> cold_;
    std::uint64_t nextOrder_ = 1;
    std::vector<std::string> names_;  // routine names, each once (a handful of operation names)
    // Next-frame waits, in the order they were filed. Those filed in the current frame (from index
    // frameStart_ on, when frameStartFrame_ is this frame) are due on the next one.
    std::vector<Filed> nextFrame_;
    bool nextFrameInOrder_ = true;  // filed in start order
    std::uint64_t lastFiledOrder_ = 0;
    std::int64_t frameStartFrame_ = -1;
    std::size_t frameStart_ = 0;
    std::vector<Timed> timed_;    // a heap, soonest first
    std::size_t staleTimed_ = 0;  // items of timed_ whose routine has ended
    std::vector<Filed> woken_;
    // The pass in progress: its due routines in start order (plainDue_ when they all come from the
    // next-frame list, due by the way it is kept), those that came due during it ahead of its position (a
    // heap, lowest order first), where it is, and where the routines it must not see begin.
    std::vector<Filed> due_;
    bool plainDue_ = false;
    std::vector<Filed> lateDue_;
    std::vector<Filed> gathered_;  // gatherDue's buffers, kept for their capacity
    std::vector<Filed> merged_;
    bool inPass_ = false;
    std::uint64_t passAt_ = 0;
    std::uint64_t passEnd_ = 0;
    ErrorHandler onError_;
};

}  // namespace salvo
