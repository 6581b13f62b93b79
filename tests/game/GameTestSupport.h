#pragma once
// What the game's behaviour tests share: quiet engine settings on a fixture folder, the recording audio
// back end of an engine set up the way the game sets it up, and the engine's log shown after a failure.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "engine/audio/AudioSystem.h"
#include "engine/audio/HeadlessAudioBackend.h"
#include "engine/runtime/Engine.h"

namespace salvo::testing {

// No log echo; the content folder is tests/game/fixtures/<fixture>, or the game's own when none is named.
inline EngineSettings quietSettings(const std::string& fixture = {}) {
    EngineSettings settings;
    settings.echoLog = false;
    if (!fixture.empty()) {
        settings.contentDir = std::string(SALVO_TEST_DIR "/game/fixtures/") + fixture;
    }
    return settings;
}

// The back end that records what was played (headless engines have no other).
inline HeadlessAudioBackend* recordedAudio(Engine& engine) {
    return dynamic_cast<HeadlessAudioBackend*>(&AudioSystem::of(engine)->backend());
}

// Called from TearDown: after a failed test, what the behaviours logged.
inline void printLogIfFailed(Engine& engine) {
    if (!::testing::Test::HasFailure()) {
        return;
    }
    for (const LogLine& line : engine.log().lines()) {
        std::fprintf(stderr, "  log %s: %s\n", std::string(toString(line.level)).c_str(), line.text.c_str());
    }
}

}  // namespace salvo::testing
