#include "engine/routine/RoutineScheduler.h"

#include <algorithm>

#include "engine/core/Clock.h"

namespace salvo {

namespace {

// The time queue's heap order: soonest first, then start order, so that routines due at the same time
// come out as they were started.
bool later(const auto& a, const auto& b) {
    return a.until != b.until ? a.until > b.until : a.order > b.order;
}

bool startedAfter(const auto& a, const auto& b) {
    return a.order > b.order;
}

bool startedBefore(const auto& a, const auto& b) {
    return a.order < b.order;
}

// Seconds-wait items of ended routines are left in the heap until they come up; past this many, and once
// they outnumber the live ones, the heap is rebuilt without them (a routine restarted every frame with a
// long wait would otherwise grow it without bound).
constexpr std::size_t StaleTimedLimit = 64;

}  // namespace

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
    entry.order = nextOrder_++;
    // Not stepped yet: a pass would run its first step if its owner does not.
    wake(handle);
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
    const RoutineHandle waiter = entry.waiter;
    if (entry.state == State::Running) {
        // Its own code is on the stack: it is destroyed as soon as it suspends (see step).
        entry.state = State::Stopping;
    } else {
        finish(handle);
    }
    // A routine waiting for this one goes on at its turn, which may still come in this pass.
    if (running(waiter)) {
        wake(waiter);
    }
}

void RoutineScheduler::finish(RoutineHandle handle) {
    if (entries_.at(handle).timed) {
        ++staleTimed_;
    }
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

void RoutineScheduler::enqueue(RoutineHandle handle) {
    Entry& entry = entries_.at(handle);
    const Routine::Wait& wait = entry.frame.promise().wait;
    const Queued item{entry.order, handle, wait.frame, wait.until};
    switch (wait.kind) {
        case Routine::Wait::Kind::Frame:
            nextFrame_.push_back(item);
            break;
        case Routine::Wait::Kind::Seconds:
            entry.timed = true;
            timed_.push_back(item);
            std::push_heap(timed_.begin(), timed_.end(), later<Queued, Queued>);
            break;
        case Routine::Wait::Kind::None:
            woken_.push_back(item);
            break;
        case Routine::Wait::Kind::Routine:
            break;  // woken when the child ends
    }
    if (due(entry)) {
        // A seconds wait too short to move scaled time on: due at its turn in this very pass.
        noteDueInPass(item);
    }
}

void RoutineScheduler::wake(RoutineHandle handle) {
    const Queued item{entries_.at(handle).order, handle, 0, 0.0};
    woken_.push_back(item);
    noteDueInPass(item);
}

void RoutineScheduler::noteDueInPass(const Queued& item) {
    if (inPass_ && item.order > passAt_ && item.order < passEnd_) {
        lateDue_.push_back(item);
        std::push_heap(lateDue_.begin(), lateDue_.end(), startedAfter<Queued, Queued>);
    }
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
        enqueue(handle);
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

void RoutineScheduler::dropStaleTimed() {
    std::erase_if(timed_, [this](const Queued& item) { return entries_.find(item.handle) == nullptr; });
    std::make_heap(timed_.begin(), timed_.end(), later<Queued, Queued>);
    staleTimed_ = 0;
}

void RoutineScheduler::gatherDue() {
    const std::int64_t frame = clock_.frameCount();
    std::size_t kept = 0;
    for (const Queued& item : nextFrame_) {
        if (item.frame <= frame) {
            due_.push_back(item);
        } else {
            nextFrame_[kept++] = item;
        }
    }
    nextFrame_.resize(kept);

    if (staleTimed_ > StaleTimedLimit && staleTimed_ * 2 > timed_.size()) {
        dropStaleTimed();
    }
    while (!timed_.empty() && timed_.front().until <= clock_.time()) {
        std::pop_heap(timed_.begin(), timed_.end(), later<Queued, Queued>);
        const Queued item = timed_.back();
        timed_.pop_back();
        if (Entry* entry = entries_.find(item.handle)) {
            entry->timed = false;
            due_.push_back(item);
        } else if (staleTimed_ > 0) {
            --staleTimed_;
        }
    }

    due_.insert(due_.end(), woken_.begin(), woken_.end());
    woken_.clear();
    if (!std::is_sorted(due_.begin(), due_.end(), startedBefore<Queued, Queued>)) {
        std::stable_sort(due_.begin(), due_.end(), startedBefore<Queued, Queued>);
    }
}

void RoutineScheduler::resumeDue() {
    gatherDue();
    // Routines started while this runs have had their first step; their waits end on a later frame.
    inPass_ = true;
    passAt_ = 0;
    passEnd_ = nextOrder_;
    std::size_t next = 0;
    for (;;) {
        // The next routine in start order, from the due list or from those that came due on the way.
        Queued item;
        const bool fromLate =
            !lateDue_.empty() && (next == due_.size() || lateDue_.front().order < due_[next].order);
        if (fromLate) {
            std::pop_heap(lateDue_.begin(), lateDue_.end(), startedAfter<Queued, Queued>);
            item = lateDue_.back();
            lateDue_.pop_back();
        } else if (next < due_.size()) {
            item = due_[next++];
        } else {
            break;
        }
        // A routine can be in more than one queue; each is looked at once a pass.
        if (item.order <= passAt_) {
            continue;
        }
        passAt_ = item.order;
        if (!running(item.handle)) {
            continue;
        }
        const Entry& entry = entries_.at(item.handle);
        if (entry.state == State::Suspended && due(entry)) {
            step(item.handle);
        }
    }
    inPass_ = false;
    due_.clear();
}

std::vector<const RoutineScheduler::Entry*> RoutineScheduler::runningInStartOrder() const {
    std::vector<const Entry*> found;
    entries_.forEach([&](const Entry& entry) {
        if (entry.state != State::Stopping) {
            found.push_back(&entry);
        }
    });
    std::sort(found.begin(), found.end(), [](const Entry* a, const Entry* b) { return a->order < b->order; });
    return found;
}

}  // namespace salvo
