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

std::uint32_t RoutineScheduler::nameIndex(std::string name) {
    const auto found = std::find(names_.begin(), names_.end(), name);
    if (found != names_.end()) {
        return static_cast<std::uint32_t>(found - names_.begin());
    }
    names_.push_back(std::move(name));
    return static_cast<std::uint32_t>(names_.size() - 1);
}

RoutineHandle RoutineScheduler::adopt(ComponentId owner, Routine routine, std::string name) {
    if (!routine.valid()) {
        return {};
    }
    const std::uint32_t named = nameIndex(std::move(name));
    const RoutineHandle handle = entries_.acquire();
    Entry& entry = entries_.at(handle);
    entry.frame = routine.release();
    entry.frame.promise().scheduler = this;
    entry.frame.promise().clock = &clock_;
    entry.frame.promise().self = handle;
    entry.owner = owner;
    entry.name = named;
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

inline bool RoutineScheduler::due(const Entry& entry) const {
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

inline void RoutineScheduler::enqueue(RoutineHandle handle, Entry& entry) {
    const Routine::Wait& wait = entry.frame.promise().wait;
    switch (wait.kind) {
        case Routine::Wait::Kind::Frame:
            // Every next-frame wait filed in a frame ends on the frame after it: the list is in frame
            // order, and where this frame's part begins is all a pass needs to know.
            if (frameStartFrame_ != clock_.frameCount()) {
                frameStartFrame_ = clock_.frameCount();
                frameStart_ = nextFrame_.size();
            }
            nextFrameInOrder_ = nextFrameInOrder_ && entry.order > lastFiledOrder_;
            lastFiledOrder_ = entry.order;
            nextFrame_.push_back(handle);
            return;  // never due in the frame it was filed
        case Routine::Wait::Kind::Seconds:
            entry.timed = true;
            timed_.push_back({wait.until, entry.order, handle});
            std::push_heap(timed_.begin(), timed_.end(), later<Timed, Timed>);
            break;
        case Routine::Wait::Kind::None:
            woken_.push_back(handle);
            break;
        case Routine::Wait::Kind::Routine:
            return;  // woken when the child ends
    }
    if (due(entry)) {
        // A seconds wait too short to move scaled time on: due at its turn in this very pass.
        noteDueInPass(handle, entry);
    }
}

void RoutineScheduler::wake(RoutineHandle handle) {
    woken_.push_back(handle);
    noteDueInPass(handle, entries_.at(handle));
}

void RoutineScheduler::noteDueInPass(RoutineHandle handle, const Entry& entry) {
    if (inPass_ && entry.order > passAt_ && entry.order < passEnd_) {
        lateDue_.push_back({entry.order, handle});
        std::push_heap(lateDue_.begin(), lateDue_.end(), startedAfter<LateDue, LateDue>);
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
    if (!frame.done() && !stopped && !frame.promise().error) {
        enqueue(handle, entry);
        return;
    }
    std::exception_ptr error = frame.promise().error;
    const ComponentId owner = entry.owner;
    const std::string name = names_[entry.name];  // a copy: ending the frame may name new routines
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
    std::erase_if(timed_, [this](const Timed& item) { return entries_.find(item.handle) == nullptr; });
    std::make_heap(timed_.begin(), timed_.end(), later<Timed, Timed>);
    staleTimed_ = 0;
}

std::uint64_t RoutineScheduler::orderOf(RoutineHandle handle) const {
    const Entry* entry = entries_.find(handle);
    return entry != nullptr ? entry->order : 0;
}

void RoutineScheduler::gatherDue() {
    // The next-frame waits filed before this frame are due; those filed in it stay for the next.
    due_.swap(nextFrame_);
    nextFrame_.clear();
    const bool inOrder = nextFrameInOrder_;
    if (frameStartFrame_ == clock_.frameCount()) {
        nextFrame_.assign(due_.begin() + static_cast<std::ptrdiff_t>(frameStart_), due_.end());
        due_.resize(frameStart_);
        frameStart_ = 0;
    } else {
        frameStartFrame_ = -1;
    }
    // What stays was filed after everything in the due list.
    nextFrameInOrder_ = std::is_sorted(nextFrame_.begin(), nextFrame_.end(),
                                       [this](auto a, auto b) { return orderOf(a) < orderOf(b); });
    lastFiledOrder_ = nextFrame_.empty() ? 0 : orderOf(nextFrame_.back());

    bool extra = false;
    if (staleTimed_ > StaleTimedLimit && staleTimed_ * 2 > timed_.size()) {
        dropStaleTimed();
    }
    while (!timed_.empty() && timed_.front().until <= clock_.time()) {
        std::pop_heap(timed_.begin(), timed_.end(), later<Timed, Timed>);
        const Timed item = timed_.back();
        timed_.pop_back();
        if (Entry* entry = entries_.find(item.handle)) {
            entry->timed = false;
            due_.push_back(item.handle);
            extra = true;
        } else if (staleTimed_ > 0) {
            --staleTimed_;
        }
    }
    if (!woken_.empty()) {
        due_.insert(due_.end(), woken_.begin(), woken_.end());
        woken_.clear();
        extra = true;
    }
    if (!inOrder || extra) {
        // Ended routines (order 0) sort first and are passed over; a routine in two queues is looked at once,
        // so equal orders need no stable order.
        std::sort(due_.begin(), due_.end(), [this](auto a, auto b) { return orderOf(a) < orderOf(b); });
    }
}

// The next routine in start order, from the due list (from `next` on) or from those that came due on the
// way; empty when both are done.
RoutineHandle RoutineScheduler::takeEarlier(std::size_t& next) {
    const Entry* head = nullptr;
    while (next < due_.size() && (head = entries_.find(due_[next])) == nullptr) {
        ++next;  // ended since it was filed
    }
    if (!lateDue_.empty() && (next == due_.size() || lateDue_.front().order < head->order)) {
        std::pop_heap(lateDue_.begin(), lateDue_.end(), startedAfter<LateDue, LateDue>);
        const RoutineHandle late = lateDue_.back().handle;
        lateDue_.pop_back();
        return late;
    }
    return next < due_.size() ? due_[next++] : RoutineHandle{};
}

void RoutineScheduler::resumeDue() {
    gatherDue();
    // Routines started while this runs have had their first step; their waits end on a later frame.
    inPass_ = true;
    passAt_ = 0;
    passEnd_ = nextOrder_;
    std::size_t next = 0;
    for (;;) {
        RoutineHandle handle;
        if (lateDue_.empty()) [[likely]] {
            if (next == due_.size()) {
                break;
            }
            handle = due_[next++];
        } else {
            handle = takeEarlier(next);
            if (handle.empty()) {
                break;
            }
        }
        const Entry* entry = entries_.find(handle);
        // Ended meanwhile, or looked at already (a routine can be in more than one queue).
        if (entry == nullptr || entry->order <= passAt_) {
            continue;
        }
        passAt_ = entry->order;
        if (entry->state == State::Suspended && due(*entry)) {
            step(handle);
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
