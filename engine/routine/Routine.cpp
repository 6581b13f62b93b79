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
    if (!scheduler->running(child)) {
        return {true};
    }
    wait = {Wait::Kind::Routine, 0, 0.0, child};
    scheduler->noteWaiter(child, self);
    return {false};
}

}  // namespace salvo
