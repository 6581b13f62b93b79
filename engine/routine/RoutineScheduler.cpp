#include "engine/routine/RoutineScheduler.h"

#include "engine/core/Clock.h"

namespace salvo {

RoutineScheduler::~RoutineScheduler() {
    for (Entry& entry : entries_) {
        if (entry.active && entry.frame) {
            entry.frame.destroy();
        }
    }
}

RoutineHandle RoutineScheduler::start(ComponentId owner, Routine routine, std::string name) {
    const RoutineHandle handle = adopt(owner, std::move(routine), std::move(name));
    runFirstStep(handle);
    return handle;
}

void RoutineScheduler::runFirstStep(RoutineHandle handle) {
    if (running(handle) && !entries_[handle.index].executing) {
        step(handle.index);
    }
}

void RoutineScheduler::noteWaiter(RoutineHandle child, RoutineHandle waiter) {
    if (running(child)) {
        entries_[child.index].waiter = waiter;
    }
}

RoutineHandle RoutineScheduler::adopt(ComponentId owner, Routine routine, std::string name) {
    if (!routine.valid()) {
        return {};
    }
    std::uint32_t index = 0;
    if (!free_.empty()) {
        index = free_.back();
        free_.pop_back();
    } else {
        index = static_cast<std::uint32_t>(entries_.size());
        entries_.emplace_back();
    }
    Entry& entry = entries_[index];
    entry.frame = routine.release();
    entry.frame.promise().scheduler = this;
    entry.owner = owner;
    entry.name = std::move(name);
    entry.active = true;
    entry.executing = false;
    entry.stopRequested = false;
    entry.waiter = {};
    const RoutineHandle handle{index, entry.generation};
    entry.frame.promise().self = handle;
    order_.push_back(handle);
    ++live_;
    return handle;
}

bool RoutineScheduler::running(RoutineHandle handle) const {
    if (handle.empty() || handle.index >= entries_.size()) {
        return false;
    }
    const Entry& entry = entries_[handle.index];
    return entry.active && entry.generation == handle.generation && !entry.stopRequested;
}

void RoutineScheduler::stop(RoutineHandle handle) {
    if (!running(handle)) {
        return;
    }
    Entry& entry = entries_[handle.index];
    if (entry.executing) {
        // Its own code is on the stack: it is destroyed as soon as it suspends (see step).
        entry.stopRequested = true;
        return;
    }
    finish(handle.index);
}

void RoutineScheduler::finish(std::uint32_t index) {
    Entry& entry = entries_[index];
    Routine::Handle frame = entry.frame;
    entry.frame = nullptr;
    entry.active = false;
    entry.stopRequested = false;
    ++entry.generation;
    if (entry.generation == 0) {
        entry.generation = 1;
    }
    --live_;
    free_.push_back(index);
    // Destroyed last: a local's destructor in the frame may start or stop other routines.
    frame.destroy();
}

bool RoutineScheduler::due(const Entry& entry) const {
    const Routine::Wait& wait = entry.frame.promise().wait;
    switch (wait.kind) {
        case Routine::Wait::Kind::None:
            return true;
        case Routine::Wait::Kind::Frame:
            return clock_.frameCount() >= wait.frame;
        case Routine::Wait::Kind::Seconds:
            return clock_.time() >= wait.until;
        case Routine::Wait::Kind::Routine:
            return !running(wait.child);
    }
    return true;
}

void RoutineScheduler::step(std::uint32_t index) {
    Routine::Handle frame = entries_[index].frame;
    entries_[index].executing = true;
    frame.resume();
    // entries_ may have grown while the routine ran; index again rather than keep a reference.
    Entry& entry = entries_[index];
    entry.executing = false;
    std::exception_ptr error = frame.promise().error;
    const bool ended = frame.done() || entry.stopRequested || error;
    if (!ended) {
        return;
    }
    const ComponentId owner = entry.owner;
    const std::string name = entry.name;
    const RoutineHandle waiter = entry.waiter;
    const bool endedByItself = !entry.stopRequested;
    finish(index);
    if (error && onError_) {
        onError_(owner, name, error);
    }
    // A parent waiting for this routine goes on in the same frame, as if the child's end were its own.
    if (endedByItself && running(waiter)) {
        Entry& parent = entries_[waiter.index];
        if (!parent.executing && parent.frame.promise().wait.kind == Routine::Wait::Kind::Routine) {
            step(waiter.index);
        }
    }
}

void RoutineScheduler::resumeDue() {
    // Routines started while this runs have had their first step; their waits end on a later frame.
    const std::size_t count = order_.size();
    for (std::size_t i = 0; i < count; ++i) {
        const RoutineHandle handle = order_[i];
        if (!running(handle) || entries_[handle.index].executing || !due(entries_[handle.index])) {
            continue;
        }
        step(handle.index);
    }
    std::erase_if(order_, [this](const RoutineHandle& handle) { return !running(handle); });
}

}  // namespace salvo
