#include "engine/runtime/Engine.h"

#include <cmath>
#include <iostream>

#include <fmt/format.h>

#include "engine/content/SceneManager.h"
#include "engine/scene/Behaviour.h"
#include "engine/store/PreferenceStore.h"

namespace salvo {

namespace {

Json toJson(const StoreChange& change) {
    switch (change.kind) {
        case StoreChangeKind::SetInt:
            return {{"op", "setInt"}, {"key", change.key}, {"value", change.intValue}};
        case StoreChangeKind::SetFloat:
            return {{"op", "setFloat"}, {"key", change.key}, {"value", change.floatValue}};
        case StoreChangeKind::EraseAll:
            return {{"op", "deleteAll"}};
    }
    return Json::object();
}

}  // namespace

Engine::Engine(EngineSettings settings)
    : settings_(std::move(settings)),
      log_(!settings_.echoLog               ? nullptr
           : settings_.logStream != nullptr ? settings_.logStream
                                            : &std::cerr),
      random_(settings_.seed),
      platform_(log_, settings_.headless),
      store_(std::make_unique<PreferenceStore>(settings_.storePath, log_)),
      world_(*this),
      routines_(clock_) {
    if (!(settings_.step > 0.0) || !std::isfinite(settings_.step)) {
        log_.warning(
            fmt::format("frame step {} is not a positive number of seconds; using 1/60", settings_.step));
        settings_.step = Clock::DefaultStep;
    }
    scenes_ = &addSystem(std::make_unique<SceneManager>(*this, settings_.contentDir));
    routines_.setErrorHandler([this](ComponentId owner, const std::string& name, std::exception_ptr error) {
        const std::optional<CaughtError> caught = guardedCall([&] { std::rethrow_exception(error); });
        if (Component* component = world_.component(owner)) {
            world_.logHookError(*component, Hook::Routine, name, *caught);
        } else {
            log_.error(fmt::format("Error in routine {}: {}", name, caught->what));
        }
    });
    log_.setObserver([this](const LogLine& line) {
        if (!line.varies) {
            trace("log", {{"level", toString(line.level)}, {"text", line.text}});
        }
    });
    store_->setObserver([this](const StoreChange& change) { trace("store", toJson(change)); });
}

Engine::~Engine() {
    // Observers capture this engine; nothing may report into it while it comes apart.
    log_.setObserver({});
    traceObserver_ = {};
    systems_.clear();
}

void Engine::step() {
    step(settings_.step);
}

// One frame, in this order (behaviours rely on it):
//  1. the clock advances, input is sampled and applied, background scene loads move on, systems begin
//     the frame;
//  2. physics steps (trigger and collision hooks run there);
//  3. first-frame hooks of behaviours that have not had theirs; then control events (clicks and scripted
//     calls);
//  4. every-frame hooks, in scene order;
//  5. delayed calls that have come due;
//  6. timed routines that are due;
//  7. after-every-frame hooks; systems end the frame;
//  8. deferred destructions; a pending scene switch takes effect.
void Engine::step(double realStep) {
    if (!(realStep > 0.0) || !std::isfinite(realStep)) {
        realStep = settings_.step;
    }
    clock_.advance(realStep);
    for (const auto& s : systems_) {
        s->sampleInput();
    }
    keys_.beginFrame();
    scenes_->advanceBackgroundLoads();
    for (const auto& s : systems_) {
        s->beginFrame();
    }
    for (const auto& s : systems_) {
        s->physicsStep();
    }
    world_.runStarts();
    for (const auto& s : systems_) {
        s->controlEvents();
    }
    world_.runUpdates();
    delayedCalls_.fireDue(world_, clock_.time());
    routines_.resumeDue();
    world_.runLateUpdates();
    for (const auto& s : systems_) {
        s->endFrame();
    }
    world_.flushDestroyed();
    scenes_->applyPendingSwitch();
}

void Engine::run(std::int64_t frames) {
    for (std::int64_t i = 0; i < frames; ++i) {
        step();
    }
}

bool Engine::call(Component& target, std::string_view operation, const Value& argument) {
    const OperationInfo* op = target.typeInfo().operation(operation);
    if (op == nullptr) {
        log_.error(fmt::format("{} has no operation '{}'", target.typeInfo().name(), operation));
        return false;
    }
    if (op->argument == ValueType::None ? !argument.isNone() : !argument.convertsTo(op->argument)) {
        log_.error(fmt::format("{}.{} takes {}, not {}", target.typeInfo().name(), operation,
                               op->argument == ValueType::None ? std::string("no argument")
                                                               : std::string(toString(op->argument)),
                               argument.describe()));
        return false;
    }
    world_.callHook(
        target, Hook::Call, [&] { op->call(target, argument); }, op->name);
    return true;
}

void Engine::trace(std::string_view kind, Json fields) {
    if (!traceObserver_) {
        return;
    }
    traceObserver_(TraceEvent{clock_.frameCount(), clock_.time(), std::string(kind), std::move(fields)});
}

void Engine::setTraceObserver(std::function<void(const TraceEvent&)> observer) {
    traceObserver_ = std::move(observer);
}

}  // namespace salvo
