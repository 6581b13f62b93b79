#pragma once
// The engine: one object that owns the log, the clock, random numbers, input, the preference store, the
// types the scenes may name, the world of scene objects, routines, delayed calls and scene loading, and
// steps them all one frame at a time in a fixed, documented order.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Clock.h"
#include "engine/core/Keys.h"
#include "engine/core/Log.h"
#include "engine/core/Platform.h"
#include "engine/core/Random.h"
#include "engine/reflect/TypeInfo.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/routine/RoutineScheduler.h"
#include "engine/scene/DelayedCalls.h"
#include "engine/scene/EngineContext.h"
#include "engine/scene/World.h"

namespace salvo {

class PreferenceStore;
class SceneManager;

struct EngineSettings {
    double step = Clock::DefaultStep;  // real seconds per headless frame, > 0
    std::uint32_t seed = 0;
    // The preference store's file; empty keeps the store in memory (tests), see PreferenceStore.
    std::filesystem::path storePath;
    std::filesystem::path contentDir = SALVO_CONTENT_DIR;
    bool echoLog = true;                // print log lines ...
    std::ostream* logStream = nullptr;  // ... to this stream (null: stderr)
    bool headless = true;
};

// One observable effect of a run, for the trace: what happened, on which frame, at what scaled time.
struct TraceEvent {
    std::int64_t frame = 0;
    double time = 0.0;
    std::string kind;
    Json fields;
};

class Engine final : public EngineContext {
  public:
    explicit Engine(EngineSettings settings = {});
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;
    ~Engine();

    const EngineSettings& settings() const { return settings_; }
    Log& log() override { return log_; }
    Clock& clock() override { return clock_; }
    const Clock& clock() const override { return clock_; }
    Random& random() override { return random_; }
    KeyInput& keys() override { return keys_; }
    Platform& platform() override { return platform_; }
    TypeRegistry& types() override { return types_; }
    World& world() override { return world_; }
    RoutineScheduler& routines() override { return routines_; }
    DelayedCalls& delayedCalls() override { return delayedCalls_; }
    PreferenceStore& store() override { return *store_; }
    // Scene loading, also found among the systems.
    SceneManager& scenes() { return *scenes_; }

    // One frame with the configured step, or with the given real step (seconds, > 0).
    void step();
    void step(double realStep);
    void run(std::int64_t frames);

    // Calls an operation by name with one argument, checking both against the type; a bad name or argument
    // is an error line. Returns whether the call was made (a routine operation starts its routine).
    bool call(Component& target, std::string_view operation, const Value& argument = {}) override;

    template <class S>
    S& addSystem(std::unique_ptr<S> system) {
        S& added = *system;
        systems_.push_back(std::move(system));
        return added;
    }
    const std::vector<std::unique_ptr<EngineSystem>>& systems() const override { return systems_; }

    // Observable effects go to the trace observer, if one is set.
    void trace(std::string_view kind, Json fields = Json::object()) override;
    void setTraceObserver(std::function<void(const TraceEvent&)> observer);
    bool tracing() const override { return static_cast<bool>(traceObserver_); }

  private:
    EngineSettings settings_;
    Log log_;
    Clock clock_;
    Random random_;
    KeyInput keys_;
    Platform platform_;
    TypeRegistry types_;
    std::unique_ptr<PreferenceStore> store_;
    World world_;
    // After the world, so routine frames are destroyed while the behaviours they belong to still exist.
    RoutineScheduler routines_;
    DelayedCalls delayedCalls_;
    std::vector<std::unique_ptr<EngineSystem>> systems_;
    SceneManager* scenes_ = nullptr;  // the first of the systems
    std::function<void(const TraceEvent&)> traceObserver_;
};

}  // namespace salvo
