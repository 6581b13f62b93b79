/*
 * Frees the frame of a routine that was never started, and passes a running routine's waits on a
 * child and its exceptions to the scheduler.
 */
#include "engine/routine/Routine.h"

#include "engine/core/Clock.h"
#include "engine/routine/RoutineScheduler.h"

namespace salvo {

Routine& Routine::operator=(Routine&& other) noexcept {
    if (this != &other) {
        if (handle_) {
            handle_.destroy();
        }
        handle_ = other.handle_;
        other.handle_ = nullptr;
    }
    return *this;
}

Routine::~Routine() {
    // A routine that was made but never started is simply dropped.
    if (handle_) {
        handle_.destroy();
    }
}

Routine::promise_type::Awaiter Routine::promise_type::await_transform(RoutineHandle child) {
    RoutineScheduler& scheduler = context->scheduler;
    if (!scheduler.running(child)) {
        // The child has ended or is being stopped, so the parent goes on without suspending.
        return {true};
    }
    kind = Wait::Kind::Routine;
    moment.child = child;
    scheduler.noteWaiter(child, slot);
    return {false};
}

void Routine::promise_type::unhandled_exception() {
    // Only stored here: the scheduler reports it after the step, once the frame is destroyed.
    context->scheduler.noteError(slot, std::current_exception());
}

}  // namespace salvo
