/*
 * Connects a behaviour to the services that act for it: the world hears of enabled changes and
 * runs guarded calls, the routine scheduler holds its coroutines, and the delayed-call queue holds
 * its timed operations. Calls by member arrive as a key, which the type's description turns into
 * an operation with a name. Requests that cannot be met end in a log line or an empty handle, not
 * a throw. The behaviour keeps handles to the routines it started, so it can stop them together.
 */
#include "engine/scene/Behaviour.h"

#include <algorithm>

#include <fmt/format.h>

#include "engine/core/Clock.h"
#include "engine/core/Log.h"
#include "engine/reflect/TypeInfo.h"
#include "engine/routine/RoutineScheduler.h"
#include "engine/scene/DelayedCalls.h"
#include "engine/scene/EngineContext.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"

namespace salvo {

void Behaviour::setEnabled(bool enabled) {
    if (enabled_ == enabled) {
        return;
    }
    enabled_ = enabled;
    // Before placement only the flag changes, since there is no world to tell yet.
    if (placed()) {
        world().enabledChanged(*this);
    }
}

bool Behaviour::isActiveAndEnabled() const {
    if (!enabled_ || !placed()) {
        return false;
    }
    const GameObject* owner = world().object(object().id());
    return owner != nullptr && owner->activeInHierarchy();
}

// An empty handle means nothing was started. A returned handle may already have ended, because the
// first step runs before the return.
RoutineHandle Behaviour::startRoutine(Routine routine, std::string name) {
    if (!placed()) {
        return {};
    }
    const GameObject* owner = world().object(object().id());
    if (owner == nullptr || !owner->activeInHierarchy()) {
        // An inactive object runs no routines; the started routine is dropped unstarted.
        engine().log().warning(fmt::format("routine {} not started: '{}' is inactive", name,
                                           owner != nullptr ? owner->name() : std::string("?")));
        return {};
    }
    RoutineScheduler& scheduler = engine().routines();
    if (!routines_) {
        routines_ = std::make_unique<std::vector<RoutineHandle>>();
    }
    // Ended routines leave the list only here or in stopAllRoutines, so pruning on each start
    // keeps it from growing with every routine ever run.
    std::erase_if(*routines_, [&scheduler](RoutineHandle h) { return !scheduler.running(h); });
    const RoutineHandle handle = scheduler.adopt(id(), std::move(routine), std::move(name));
    // Listed before its first step, so that a step calling stopAllRoutines also stops this
    // routine.
    routines_->push_back(handle);
    scheduler.runFirstStep(handle);
    return handle;
}

RoutineHandle Behaviour::startRoutine(std::string_view operation, const Value& argument) {
    const OperationInfo* op = typeInfo().operation(operation);
    if (op == nullptr || !op->routine) {
        engine().log().error(fmt::format("{} has no routine '{}'", typeInfo().name(), operation));
        return {};
    }
    // An operation without an argument refuses any value, and one with an argument needs a value
    // that converts to its type.
    if (op->argument == ValueType::None ? !argument.isNone() : !argument.convertsTo(op->argument)) {
        engine().log().error(
            fmt::format("routine {}.{} cannot take {}", typeInfo().name(), operation, argument.describe()));
        return {};
    }
    return op->call(*this, argument);
}

void Behaviour::stopRoutine(RoutineHandle handle) {
    if (!routines_ || std::find(routines_->begin(), routines_->end(), handle) == routines_->end()) {
        return;  // not one of ours
    }
    engine().routines().stop(handle);
}

void Behaviour::stopAllRoutines() {
    if (!placed()) {
        return;
    }
    if (!routines_) {
        return;
    }
    // Stopping may run destructors that start or stop other routines: take the list first.
    const std::vector<RoutineHandle> running = std::move(*routines_);
    // Routines started while the loop below runs are filed in this emptied list and are not
    // stopped by it.
    routines_->clear();
    for (RoutineHandle handle : running) {
        engine().routines().stop(handle);
    }
}

// Answers for any routine of the scheduler, not just those this behaviour started.
bool Behaviour::routineRunning(RoutineHandle handle) const {
    return placed() && engine().routines().running(handle);
}

// The key is the address of a tag made per member function, so identity lies in the address, not
// in what it points to.
void Behaviour::invokeByKey(const void* key, double delay) {
    const OperationInfo* op = typeInfo().operationByKey(key);
    if (op == nullptr) {
        engine().log().error(
            fmt::format("{}: delayed call of an operation it does not describe", typeInfo().name()));
        return;
    }
    invoke(op->name, delay);
}

void Behaviour::callGuardedByKey(const void* key, const std::function<void()>& body) {
    const OperationInfo* op = typeInfo().operationByKey(key);
    if (op == nullptr) {
        engine().log().error(
            fmt::format("{}: guarded call of an operation it does not describe", typeInfo().name()));
        return;
    }
    world().callHook(*this, Hook::Call, body, op->name);
}

// The fallback lets a routine of an undescribed member still start under a generic label, where
// invokeByKey refuses.
std::string Behaviour::operationName(const void* key) const {
    const OperationInfo* op = typeInfo().operationByKey(key);
    return op != nullptr ? op->name : std::string("routine");
}

void Behaviour::invoke(std::string_view operation, double delay) {
    const OperationInfo* op = typeInfo().operation(operation);
    if (op == nullptr || op->argument != ValueType::None) {
        engine().log().error(fmt::format("{} has no operation '{}' without argument for a delayed call",
                                         typeInfo().name(), operation));
        return;
    }
    // Filed under an absolute time: at clock time 10 a delay of 2.5 is due at 12.5.
    engine().delayedCalls().add(id(), *op, engine().clock().time() + delay);
    engine().trace("call.delayed", {{"object", gameObject().name()},
                                    {"component", typeInfo().name()},
                                    {"operation", op->name},
                                    {"delay", delay}});
}

void Behaviour::cancelInvoke() {
    engine().delayedCalls().cancel(id());
}

void Behaviour::cancelInvoke(std::string_view operation) {
    engine().delayedCalls().cancel(id(), operation);
}

bool Behaviour::isInvoking(std::string_view operation) const {
    return engine().delayedCalls().pending(id(), operation);
}

}  // namespace salvo
