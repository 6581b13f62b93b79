#pragma once
// Operations called by name after a delay in scaled seconds. They fire whether or not the object is
// still active; a destroyed behaviour's calls are dropped. Calls due in the same frame fire in the order
// of their due time, then in the order they were made.
//
// The calls wait in a queue ordered by due time, so a frame looks only at the ones whose time has come:
// a level with many calls waiting seconds ahead costs a frame nothing until they are due. Cancelling,
// asking and listing walk the queue; they are rare next to the frames.

#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/handle/Ids.h"

namespace salvo {

struct OperationInfo;
class World;

class DelayedCalls {
  public:
    void add(ComponentId target, const OperationInfo& operation, double due);
    // Cancels the target's calls, all of them or those of one operation.
    void cancel(ComponentId target);
    void cancel(ComponentId target, std::string_view operation);
    bool pending(ComponentId target, std::string_view operation) const;

    // Fires the calls whose time has come (scaled time now); a call that fires may add more, which wait
    // for a later frame even when already due. The calls of one frame are taken before the first fires:
    // cancelling one of them from another does not hold it back.
    void fireDue(World& world, double now);
    std::size_t size() const { return queue_.size() + never_.size(); }
    // Visits the pending calls in the order they were made: target, operation, due time (scaled seconds).
    template <class Fn>
    void forEach(Fn&& fn) const {
        for (const Call& call : inOrderMade()) {
            fn(call.target, *call.operation, call.due);
        }
    }

  private:
    struct Call {
        ComponentId target;
        const OperationInfo* operation;
        double due;
        std::uint64_t sequence;
    };
    template <class Match>
    void cancelWhere(Match&& match);
    std::vector<Call> inOrderMade() const;

    std::vector<Call> queue_;   // a heap, soonest first, then the one made first
    std::vector<Call> never_;   // due at no time (a delay that is not a number): never fire
    std::vector<Call> firing_;  // fireDue's batch, kept for its capacity
    std::uint64_t nextSequence_ = 0;
};

}  // namespace salvo
