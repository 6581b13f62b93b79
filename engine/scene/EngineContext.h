#pragma once
// What a scene object may use of the engine it lives in: the clock, the log, random numbers, the trace,
// calls by name, routines and delayed calls, the world, the registered types, keys, the platform, the
// preference store, and the engine's services found by type (physics, navigation, scene loading ...).
// Everything named here sits at or below the scene objects, so they never reach up to the frame loop;
// the engine implements it.

#include <memory>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/EngineSystem.h"
#include "engine/reflect/Value.h"

namespace salvo {

class Clock;
class Component;
class DelayedCalls;
class KeyInput;
class Log;
class Platform;
class PreferenceStore;
class Random;
class RoutineScheduler;
class TypeRegistry;
class World;

using Json = nlohmann::ordered_json;

class EngineContext {
  public:
    virtual Log& log() = 0;
    virtual Clock& clock() = 0;
    virtual const Clock& clock() const = 0;
    virtual Random& random() = 0;
    virtual KeyInput& keys() = 0;
    virtual Platform& platform() = 0;
    virtual PreferenceStore& store() = 0;
    virtual TypeRegistry& types() = 0;
    virtual World& world() = 0;
    virtual RoutineScheduler& routines() = 0;
    virtual DelayedCalls& delayedCalls() = 0;

    // Calls an operation by name with one argument, checking both against the type; a bad name or argument
    // is an error line. Returns whether the call was made (a routine operation starts its routine).
    virtual bool call(Component& target, std::string_view operation, const Value& argument = {}) = 0;

    // An observable effect, for the trace (when one is being written).
    virtual void trace(std::string_view kind, Json fields = Json::object()) = 0;
    virtual bool tracing() const = 0;

    // The engine's services in the order they take part in the frame.
    virtual const std::vector<std::unique_ptr<EngineSystem>>& systems() const = 0;
    // The first service of that type; null when the engine has none.
    template <class S>
    S* system() const {
        for (const auto& s : systems()) {
            if (auto* found = dynamic_cast<S*>(s.get())) {
                return found;
            }
        }
        return nullptr;
    }

  protected:
    ~EngineContext() = default;
};

}  // namespace salvo
