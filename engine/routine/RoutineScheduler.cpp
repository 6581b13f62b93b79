#include "engine/routine/RoutineScheduler.h"

#include "engine/core/Clock.h"

namespace salvo {

RoutineScheduler::~RoutineScheduler() {
    entries_.forEach([](Entry& entry) {
        if (entry.frame) {
            entry.frame.destroy();
        }
    });
}

RoutineHandle RoutineScheduler::start(ComponentId owner, Routine routine, std::string name) {
    const RoutineHandle handle = adopt(owner, std::move(routine), std::move(name));
    runFirstStep(handle);
    return handle;
}

void RoutineScheduler::runFirstStep(RoutineHandle handle) {
    if (running(handle) && entries_.at(handle).state == State::Suspended) {
        step(handle);
    }
}

void RoutineScheduler::noteWaiter(RoutineHandle child, RoutineHandle waiter) {
    if (running(child)) {
        entries_.at(child).waiter = waiter;
    }
}

RoutineHandle RoutineScheduler::adopt(ComponentId owner, Routine routine, std::string name) {
    if (!routine.valid()) {
        return {};
    }
    const RoutineHandle handle = entries_.acquire();
    Entry& entry = entries_.at(handle);
    entry.frame = routine.release();
    entry.frame.promise().scheduler = this;
    entry.frame.promise().self = handle;
    entry.owner = owner;
    entry.name = std::move(name);
    order_.push_back(handle);
    return handle;
}

bool RoutineScheduler::running(RoutineHandle handle) const {
    const Entry* entry = entries_.find(handle);
    return entry != nullptr && entry->state != State::Stopping;
}

void RoutineScheduler::stop(RoutineHandle handle) {
    if (!running(handle)) {
        return;
    }
    Entry& entry = entries_.at(handle);
    if (entry.state == State::Running) {
        // Its own code is on the stack: it is destroyed as soon as it suspends (see step).
        entry.state = State::Stopping;
        return;
    }
    finish(handle);
}

void RoutineScheduler::finish(RoutineHandle handle) {
    const Entry ended = entries_.release(handle);
    // Destroyed last, with its slot already free: a local's destructor in the frame may start or stop
    // other routines.
    ended.frame.destroy();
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

void RoutineScheduler::step(RoutineHandle handle) {
    Routine::Handle frame = entries_.at(handle).frame;
    entries_.at(handle).state = State::Running;
    frame.resume();
    // The pool may have grown while the routine ran; look the entry up again rather than keep a reference.
    Entry& entry = entries_.at(handle);
    const bool stopped = entry.state == State::Stopping;
    entry.state = State::Suspended;
    std::exception_ptr error = frame.promise().error;
    if (!frame.done() && !stopped && !error) {
        return;
    }
    const ComponentId owner = entry.owner;
    const std::string name = entry.name;
    const RoutineHandle waiter = entry.waiter;
    finish(handle);
    if (error && onError_) {
        onError_(owner, name, error);
    }
    // A parent waiting for this routine goes on in the same frame, as if the child's end were its own.
    if (!stopped && running(waiter)) {
        const Entry& parent = entries_.at(waiter);
        if (parent.state == State::Suspended &&
            parent.frame.promise().wait.kind == Routine::Wait::Kind::Routine) {
            step(waiter);
        }
    }
}

void RoutineScheduler::resumeDue() {
    // Routines started while this runs have had their first step; their waits end on a later frame.
    const std::size_t count = order_.size();
    for (std::size_t i = 0; i < count; ++i) {
        const RoutineHandle handle = order_[i];
        if (!running(handle) || entries_.at(handle).state != State::Suspended || !due(entries_.at(handle))) {
            continue;
        }
        step(handle);
    }
    std::erase_if(order_, [this](const RoutineHandle& handle) { return !running(handle); });
}

}  // namespace salvo
