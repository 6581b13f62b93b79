#pragma once
// What the menu panels' tests share: an engine set up as the game sets it up, on the armory fixture (a
// menu scene with its cue player, the level scenes as markers, gun materials with three skins each), with
// the panel's objects built in code, the cues heard and the scenes started behind a loading panel.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/audio/HeadlessAudioBackend.h"
#include "engine/content/SceneManager.h"
#include "engine/runtime/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "engine/ui/Text.h"
#include "game/GameSetup.h"
#include "game/level/GameManager.h"
#include "tests/game/GameTestSupport.h"

namespace salvo::testing {

class MenuTest : public ::testing::Test {
  protected:
    MenuTest() : engine(quietSettings("armory")) {
        GameManager::resetForTests();
        setUpEngine(engine);
        heard = recordedAudio(engine);
        engine.setTraceObserver([this](const TraceEvent& event) {
            if (event.kind == "scene.loading") {
                backgroundLoads.push_back(event.fields["scene"].get<std::string>());
            }
        });
    }
    void SetUp() override {
        ASSERT_TRUE(engine.scenes().loadSceneNow("Menu"));
        engine.step();  // the menu's cue player takes over
    }
    void TearDown() override {
        printLogIfFailed(engine);
        GameManager::resetForTests();
    }

    void frames(int count) {
        for (int i = 0; i < count; ++i) {
            engine.step();
        }
    }
    ObjectRef object(const std::string& name, bool active = true, const ObjectRef& parent = {}) {
        ObjectRef made = engine.world().createObject(name);
        if (parent) {
            made->setParent(parent, false);
        }
        made->setActive(active);
        return made;
    }
    Ref<Text> text(const std::string& name, const ObjectRef& parent = {}) {
        return object(name, true, parent)->addComponent<Text>();
    }
    // The clips heard since the last call. A cue is heard when the frame's audio runs, so this steps one
    // frame first.
    std::vector<std::string> newClips() {
        engine.step();
        std::vector<std::string> clips;
        for (const AudioPlayback& p : heard->played()) {
            clips.push_back(p.clip);
        }
        heard->clear();
        return clips;
    }
    std::size_t errors() { return engine.log().count(LogLevel::Error); }
    static bool active(const ObjectRef& o) { return o->activeSelf(); }

    Engine engine;
    HeadlessAudioBackend* heard = nullptr;
    std::vector<std::string> backgroundLoads;  // scenes whose load was started behind a loading panel
};

}  // namespace salvo::testing
