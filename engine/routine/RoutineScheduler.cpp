#include "engine/routine/RoutineScheduler.h"

#include <algorithm>
#include <iterator>

#include "engine/core/Clock.h"

namespace salvo {

namespace {

// The time queue's heap order: soonest first, then start order, so that routines due at the same time
// come out as they were started.
bool later(const auto& a, const auto& b) {
    return a.until != b.until ? a.until > b.until : a.order > b.order;
}

bool startedBefore(const auto& a, const auto& b) {
    return a.order < b.order;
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
    frames_.forEach([](Routine::Handle& frame) {
        if (frame) {
            frame.destroy();
        }
    });
}

RoutineHandle RoutineScheduler::start(ComponentId owner, Routine routine, std::string name) {
    const RoutineHandle handle = adopt(owner, std::move(routine), std::move(name));
    runFirstStep(handle);
    return handle;
}

inline RoutineScheduler::Record* RoutineScheduler::find(RoutineHandle handle) const {
    const Routine::Handle* frame = frames_.find(handle);
    return frame != nullptr ? &frame->promise() : nullptr;
}

void RoutineScheduler::runFirstStep(RoutineHandle handle) {
    if (const Record* record = find(handle); record != nullptr && record->state == State::Suspended) {
        step<false>(handle, frames_.at(handle));
    }
}

void RoutineScheduler::noteWaiter(RoutineHandle child, std::uint32_t waiterSlot) {
    if (running(child)) {
        cold_[child.index].waiter = frames_.idAt(waiterSlot);
    }
}

void RoutineScheduler::noteError(std::uint32_t slot, std::exception_ptr error) {
    cold_[slot].error = std::move(error);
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
    const RoutineHandle handle = frames_.acquire();
    const Routine::Handle frame = routine.release();
    frames_.at(handle) = frame;
    Record& record = frame.promise();
    record.context = &context_;
    record.slot = handle.index;
    if (cold_.size() <= handle.index) {
        cold_.resize(handle.index + 1);
    }
    cold_[handle.index] = {nextOrder_++, owner, {}, named, nullptr};
    // Not stepped yet: a pass would run its first step if its owner does not.
    wake(handle);
    return handle;
}

bool RoutineScheduler::running(RoutineHandle handle) const {
    const Record* record = find(handle);
    return record != nullptr && record->state != State::Stopping;
}

void RoutineScheduler::stop(RoutineHandle handle) {
    if (!running(handle)) {
        return;
    }
    Record& record = *find(handle);
    const RoutineHandle waiter = cold_[handle.index].waiter;
    if (record.state == State::Running) {
        // Its own code is on the stack: it is destroyed as soon as it suspends (see step).
        record.state = State::Stopping;
    } else {
        finish(handle);
    }
    // A routine waiting for this one goes on at its turn, which may still come in this pass.
    if (running(waiter)) {
        wake(waiter);
    }
}

void RoutineScheduler::finish(RoutineHandle handle) {
    if (find(handle)->timed) {
        ++staleTimed_;
    }
    cold_[handle.index].error = nullptr;
    const Routine::Handle ended = frames_.release(handle);
    // Destroyed last, with its slot already free: a local's destructor in the frame may start or stop
    // other routines.
    ended.destroy();
}

inline bool RoutineScheduler::due(const Record& record) const {
    switch (record.kind) {
        case Routine::Wait::Kind::None:
            return true;
        case Routine::Wait::Kind::Frame:
            return clock_.frameCount() >= record.moment.frame;
        case Routine::Wait::Kind::Seconds:
            return clock_.time() >= record.moment.until;
        case Routine::Wait::Kind::Routine:
            return !running(record.moment.child);
    }
    return true;
}

Routine::Wait RoutineScheduler::waitOf(const Record& record) {
    Routine::Wait wait;
    wait.kind = record.kind;
    switch (record.kind) {
        case Routine::Wait::Kind::None:
            break;
        case Routine::Wait::Kind::Frame:
            wait.frame = record.moment.frame;
            break;
        case Routine::Wait::Kind::Seconds:
            wait.until = record.moment.until;
            break;
        case Routine::Wait::Kind::Routine:
            wait.child = record.moment.child;
            break;
    }
    return wait;
}

inline void RoutineScheduler::enqueue(RoutineHandle handle, Record& record) {
    const std::uint64_t order = orderOf(handle);
    switch (record.kind) {
        case Routine::Wait::Kind::Frame:
            // Every next-frame wait filed in a frame ends on the frame after it: the list is in frame
            // order, and where this frame's part begins is all a pass needs to know.
            if (frameStartFrame_ != clock_.frameCount()) [[unlikely]] {
                frameStartFrame_ = clock_.frameCount();
                frameStart_ = nextFrame_.size();
            }
            nextFrameInOrder_ = nextFrameInOrder_ && order > lastFiledOrder_;
            lastFiledOrder_ = order;
            nextFrame_.push_back({order, handle});
            return;  // never due in the frame it was filed
        case Routine::Wait::Kind::Seconds:
            record.timed = true;
            timed_.push_back({record.moment.until, order, handle});
            std::push_heap(timed_.begin(), timed_.end(), later<Timed, Timed>);
            break;
        case Routine::Wait::Kind::None:
            woken_.push_back({order, handle});
            break;
        case Routine::Wait::Kind::Routine:
            return;  // woken when the child ends
    }
    if (due(record)) {
        // A seconds wait too short to move scaled time on: due at its turn in this very pass.
        noteDueInPass(handle, order);
    }
}

void RoutineScheduler::wake(RoutineHandle handle) {
    const std::uint64_t order = orderOf(handle);
    woken_.push_back({order, handle});
    noteDueInPass(handle, order);
}

void RoutineScheduler::noteDueInPass(RoutineHandle handle, std::uint64_t order) {
    if (inPass_ && order > passAt_ && order < passEnd_) {
        lateDue_.push_back({order, handle});
        std::push_heap(lateDue_.begin(), lateDue_.end(), startedAfter<Filed, Filed>);
    }
}

// The frame outlives its own resume: a routine stopped while it runs is only marked, and one that ended
// stays suspended at its end until it is destroyed here. In a pass, whatever is filed in the next-frame
// list is this frame's part of it (gatherDue made it so).
template <bool InPass>
inline void RoutineScheduler::step(RoutineHandle handle, Routine::Handle frame) {
    Record& record = frame.promise();
    record.state = State::Running;
    frame.resume();
    if (record.state != State::Running) [[unlikely]] {
        endStep(handle, frame);
        return;
    }
    record.state = State::Suspended;
    // The common wait, filed here; every other goes through enqueue.
    if (record.kind == Routine::Wait::Kind::Frame && (InPass || frameStartFrame_ == clock_.frameCount()))
        [[likely]] {
        const std::uint64_t order = orderOf(handle);
        nextFrameInOrder_ = nextFrameInOrder_ & (order > lastFiledOrder_);
        lastFiledOrder_ = order;
        nextFrame_.push_back({order, handle});
        return;
    }
    enqueue(handle, record);
}

// A step that ended the routine: it returned, threw, or was stopped while it ran.
void RoutineScheduler::endStep(RoutineHandle handle, Routine::Handle frame) {
    Record& record = frame.promise();
    const bool stopped = record.state == State::Stopping;
    record.state = State::Suspended;
    Cold& cold = cold_[handle.index];
    if (!frame.done() && !stopped && !cold.error) {
        enqueue(handle, record);
        return;
    }
    std::exception_ptr error = std::move(cold.error);
    const ComponentId owner = cold.owner;
    const std::string name = names_[cold.name];  // a copy: ending the frame may name new routines
    const RoutineHandle waiter = cold.waiter;
    finish(handle);
    if (error && onError_) {
        onError_(owner, name, error);
    }
    // A parent waiting for this routine goes on in the same frame, as if the child's end were its own.
    if (!stopped && running(waiter)) {
        const Record& parent = *find(waiter);
        if (parent.state == State::Suspended && parent.kind == Routine::Wait::Kind::Routine) {
            step<false>(waiter, frames_.at(waiter));
        }
    }
}

void RoutineScheduler::dropStaleTimed() {
    std::erase_if(timed_, [this](const Timed& item) { return find(item.handle) == nullptr; });
    std::make_heap(timed_.begin(), timed_.end(), later<Timed, Timed>);
    staleTimed_ = 0;
}

// The due routines, in start order: the next-frame waits filed before this frame (those filed in it stay
// for the next), the seconds waits that have ended and the routines woken since the last pass. Each part
// is put in start order on its own (the next-frame part mostly is already), then the parts are merged.
void RoutineScheduler::gatherDue() {
    due_.swap(nextFrame_);
    nextFrame_.clear();
    const bool inOrder = nextFrameInOrder_;
    if (frameStartFrame_ == clock_.frameCount()) {
        nextFrame_.assign(due_.begin() + static_cast<std::ptrdiff_t>(frameStart_), due_.end());
        due_.resize(frameStart_);
    }
    // Whatever is left was filed in this frame, and so is whatever the pass files.
    frameStartFrame_ = clock_.frameCount();
    frameStart_ = 0;
    // What stays was filed after everything in the due list.
    nextFrameInOrder_ = std::is_sorted(nextFrame_.begin(), nextFrame_.end(), startedBefore<Filed, Filed>);
    lastFiledOrder_ = nextFrame_.empty() ? 0 : nextFrame_.back().order;
    if (!inOrder) {
        std::sort(due_.begin(), due_.end(), startedBefore<Filed, Filed>);
    }

    gathered_.clear();
    if (staleTimed_ > StaleTimedLimit && staleTimed_ * 2 > timed_.size()) {
        dropStaleTimed();
    }
    while (!timed_.empty() && timed_.front().until <= clock_.time()) {
        std::pop_heap(timed_.begin(), timed_.end(), later<Timed, Timed>);
        const Timed item = timed_.back();
        timed_.pop_back();
        if (Record* record = find(item.handle)) {
            record->timed = false;
            gathered_.push_back({item.order, item.handle});
        } else if (staleTimed_ > 0) {
            --staleTimed_;
        }
    }
    const std::size_t timedCount = gathered_.size();
    gathered_.insert(gathered_.end(), woken_.begin(), woken_.end());
    woken_.clear();
    plainDue_ = gathered_.empty();
    if (plainDue_) {
        return;
    }
    // The seconds waits came out by time; the woken ones mostly in start order.
    const auto wokenBegin = gathered_.begin() + static_cast<std::ptrdiff_t>(timedCount);
    std::sort(gathered_.begin(), wokenBegin, startedBefore<Filed, Filed>);
    if (!std::is_sorted(wokenBegin, gathered_.end(), startedBefore<Filed, Filed>)) {
        std::sort(wokenBegin, gathered_.end(), startedBefore<Filed, Filed>);
    }
    merged_.clear();
    std::merge(gathered_.begin(), wokenBegin, wokenBegin, gathered_.end(), std::back_inserter(merged_),
               startedBefore<Filed, Filed>);
    // A routine in two queues comes up twice, one after the other; the pass looks at it once.
    gathered_.clear();
    std::merge(due_.begin(), due_.end(), merged_.begin(), merged_.end(), std::back_inserter(gathered_),
               startedBefore<Filed, Filed>);
    due_.swap(gathered_);
}

// The next routine in start order, from the due list (from `next` on) or from those that came due on the
// way; empty when both are done.
RoutineScheduler::Filed RoutineScheduler::takeEarlier(std::size_t& next) {
    if (!lateDue_.empty() && (next == due_.size() || lateDue_.front().order < due_[next].order)) {
        std::pop_heap(lateDue_.begin(), lateDue_.end(), startedAfter<Filed, Filed>);
        const Filed late = lateDue_.back();
        lateDue_.pop_back();
        return late;
    }
    return next < due_.size() ? due_[next++] : Filed{};
}

void RoutineScheduler::resumeDue() {
    gatherDue();
    // Routines started while this runs have had their first step; their waits end on a later frame.
    inPass_ = true;
    passAt_ = 0;
    passEnd_ = nextOrder_;
    const KnownDuePass known = plainDue_ ? resumeKnownDue() : KnownDuePass{};
    resumeInOrder(known.next);
    inPass_ = false;
    keepRefiled(known.refiled);
}

// The common pass: every due routine comes from the next-frame list, filed before this frame and not
// resumed since, so due without a second look at its wait. One that waits for the next frame again is
// filed back in place, at the front of the due list (in start order). Hands over to resumeInOrder as soon
// as a routine comes due on the way.
RoutineScheduler::KnownDuePass RoutineScheduler::resumeKnownDue() {
    // The due list is not changed while the pass runs, other than here.
    Filed* const items = due_.data();
    const std::size_t count = due_.size();
    std::size_t next = 0;
    std::size_t refiled = 0;
    while (next < count) {
        const Filed item = items[next++];
        const Routine::Handle* found = frames_.find(item.handle);
        // Ended since it was filed, or looked at already.
        if (found == nullptr || item.order <= passAt_) {
            continue;
        }
        passAt_ = item.order;
        const Routine::Handle frame = *found;
        Record& record = frame.promise();
        if (record.state != State::Suspended) {
            continue;
        }
        record.state = State::Running;
        frame.resume();
        if (record.state != State::Running) [[unlikely]] {
            endStep(item.handle, frame);
        } else {
            record.state = State::Suspended;
            if (record.kind == Routine::Wait::Kind::Frame) [[likely]] {
                items[refiled++] = item;
            } else {
                enqueue(item.handle, record);
            }
        }
        if (!lateDue_.empty()) [[unlikely]] {
            break;
        }
    }
    return {next, refiled};
}

// The next-frame waits the pass filed in place join those filed otherwise in this frame (before the pass,
// or during it outside its loop); the list is kept in start order when both parts are.
void RoutineScheduler::keepRefiled(std::size_t refiled) {
    due_.resize(refiled);
    if (nextFrame_.empty()) {
        nextFrame_.swap(due_);
        nextFrameInOrder_ = true;
    } else if (!due_.empty()) {
        merged_.clear();
        if (nextFrameInOrder_) {
            std::merge(due_.begin(), due_.end(), nextFrame_.begin(), nextFrame_.end(),
                       std::back_inserter(merged_), startedBefore<Filed, Filed>);
        } else {
            merged_.assign(due_.begin(), due_.end());
            merged_.insert(merged_.end(), nextFrame_.begin(), nextFrame_.end());
        }
        nextFrame_.swap(merged_);
    }
    lastFiledOrder_ = nextFrame_.empty() ? 0 : nextFrame_.back().order;
    // All of it was filed in this frame.
    frameStartFrame_ = clock_.frameCount();
    frameStart_ = 0;
    due_.clear();
}

// The due list from `next` on and the routines that come due on the way, in start order, each looked at
// once and resumed if its wait is over.
void RoutineScheduler::resumeInOrder(std::size_t next) {
    for (;;) {
        const Filed item = takeEarlier(next);
        if (item.handle.empty()) {
            break;
        }
        // Looked at already (a routine can be in more than one queue).
        if (item.order <= passAt_) {
            continue;
        }
        const Routine::Handle* frame = frames_.find(item.handle);
        if (frame == nullptr) {
            continue;  // ended since it was filed
        }
        passAt_ = item.order;
        const Record& record = frame->promise();
        if (record.state == State::Suspended && due(record)) {
            step<true>(item.handle, *frame);
        }
    }
}

std::vector<std::uint32_t> RoutineScheduler::runningInStartOrder() const {
    std::vector<std::uint32_t> found;
    frames_.forEach([&](const Routine::Handle& frame) {
        if (frame.promise().state != State::Stopping) {
            found.push_back(frame.promise().slot);
        }
    });
    std::sort(found.begin(), found.end(),
              [this](std::uint32_t a, std::uint32_t b) { return cold_[a].order < cold_[b].order; });
    return found;
}

}  // namespace salvo
