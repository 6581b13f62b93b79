#pragma once
// A small engine for the kit tests: log kept quiet, store in memory, the kit types registered and the tween
// runner, screen fader and virtual controls added the way the game adds them. Frames step by a fixed real
// step of the fixture's choice (0.25 s by default: sums of it are exact, so times read plainly).

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/VirtualInput.h"
#include "engine/runtime/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/TypeBuilder.h"
#include "engine/scene/World.h"
#include "kits/KitTypes.h"
#include "kits/fader/ScreenFader.h"
#include "kits/tween/TweenRunner.h"

namespace salvo::testing {

inline EngineSettings kitSettings(double step, std::uint32_t seed = 7) {
    EngineSettings settings;
    settings.echoLog = false;
    settings.seed = seed;
    settings.step = step;
    return settings;
}

class KitTest : public ::testing::Test {
  protected:
    explicit KitTest(double step = 0.25, std::uint32_t seed = 7)
        : engine(kitSettings(step, seed)),
          controls(engine.addSystem(std::make_unique<VirtualInput>())),
          runner(engine.addSystem(std::make_unique<TweenRunner>(engine))),
          fader(engine.addSystem(std::make_unique<ScreenFader>(engine))) {
        registerKitTypes(engine.types());
        engine.setTraceObserver([this](const TraceEvent& event) { trace.push_back(event); });
    }

    void TearDown() override {
        if (HasFailure()) {
            for (const LogLine& line : engine.log().lines()) {
                std::fprintf(stderr, "  log %s: %s\n", std::string(toString(line.level)).c_str(),
                             line.text.c_str());
            }
        }
    }

    void frames(int count) {
        for (int i = 0; i < count; ++i) {
            engine.step();
        }
    }
    std::size_t errors() { return engine.log().count(LogLevel::Error); }
    // The trace events of one kind, in order.
    std::vector<TraceEvent> traced(std::string_view kind) const {
        std::vector<TraceEvent> found;
        for (const TraceEvent& event : trace) {
            if (event.kind == kind) {
                found.push_back(event);
            }
        }
        return found;
    }
    std::int64_t frame() const { return engine.clock().frameCount(); }

    Engine engine;
    World& world = engine.world();
    VirtualInput& controls;
    TweenRunner& runner;
    ScreenFader& fader;
    std::vector<TraceEvent> trace;
};

}  // namespace salvo::testing
