// `salvo play` drives the player of the wave scene through the input timeline: it strafes, aims and fires
// the gun the armory chose (the pistol, gun 0, when nothing was chosen) at a rifleman (the shots and what
// they hit are traced, and the rifleman is hurt), reloads, crouches, switches to third person and back,
// turns and changes to the knife; the camera's pose is traced only when asked.

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/store/PreferenceStore.h"
#include "tests/app/AppTestSupport.h"

namespace salvo::testing {
namespace {

using Json = nlohmann::ordered_json;

class PlayerDriveTest : public ::testing::Test {
  protected:
    PlayerDriveTest() {
        // The look sensitivity the main menu stores on a first launch.
        Log log;
        PreferenceStore kept(store, log);
        kept.setFloat("Sensitivity", 2.f);
    }
    CommandResult play(std::vector<std::string> extra) const {
        std::vector<std::string> args = {
            "play",      "GamePlay_1", "--mode",
            "1",         "--level",    "0",
            "--seconds", "27",         "--store",
            store,       "--input",    std::string(SALVO_TEST_DIR "/app/fixtures/player/drive.json"),
            "--trace",   trace};
        args.insert(args.end(), extra.begin(), extra.end());
        return runSalvo(args);
    }
    std::vector<Json> ofKind(const std::string& kind) const { return traceOfKind(trace, kind); }

    TempDir dir;
    std::string store = dir.file("store.sqlite");
    std::string trace = dir.file("trace.jsonl");
};

TEST_F(PlayerDriveTest, TheTimelineWalksLooksAimsFiresAndSwitchesViews) {
    const CommandResult result = play({});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_NE(result.out.find("errors 0"), std::string::npos) << result.out;

    // The level's inventory put the armory's gun in hand: five pulls of the pistol while aiming, a shot
    // each, each traced with what it hit.
    const std::vector<Json> inventory = ofKind("combat.inventory");
    ASSERT_EQ(inventory.size(), 1u);
    EXPECT_EQ(inventory[0]["gun"], "Pistol");
    const std::vector<Json> shots = ofKind("player.shot");
    ASSERT_EQ(shots.size(), 5u);
    for (const Json& shot : shots) {
        EXPECT_EQ(shot["weapon"], "Pistol");
    }
    // The rifleman who came out in front takes the shots that land: the third fells him.
    std::set<std::string> hurt;
    for (const Json& wound : ofKind("npc.damage")) {
        hurt.insert(wound["object"].get<std::string>());
    }
    EXPECT_EQ(hurt, (std::set<std::string>{"Soldier 1"}));
    EXPECT_EQ(ofKind("npc.died").size(), 1u);
    EXPECT_NE(result.out.find("kills 1 / 4"), std::string::npos) << result.out;

    const std::vector<Json> reloads = ofKind("player.reload");
    ASSERT_EQ(reloads.size(), 1u);
    EXPECT_EQ(reloads[0]["magazine"], 7);

    std::vector<std::string> stances;
    for (const Json& e : ofKind("player.stance")) {
        stances.push_back(e["stance"].get<std::string>());
    }
    EXPECT_EQ(stances, (std::vector<std::string>{"crouched", "standing"}));

    std::vector<std::string> views;
    for (const Json& e : ofKind("camera.view")) {
        views.push_back(e["view"].get<std::string>());
    }
    EXPECT_EQ(views, (std::vector<std::string>{"third person", "first person"}));

    const std::vector<Json> switches = ofKind("player.weaponSwitch");
    ASSERT_EQ(switches.size(), 1u);
    // The pistol is the only gun carried: the next weapon is the knife.
    EXPECT_EQ(switches[0]["weapon"], "Knife");
    EXPECT_TRUE(ofKind("camera.pose").empty());
}

TEST_F(PlayerDriveTest, TheCameraPoseIsTracedOnlyWhenAsked) {
    const CommandResult result = play({"--trace-camera"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const std::vector<Json> poses = ofKind("camera.pose");
    // Every tenth frame of the 1620, but none while the game is paused.
    ASSERT_GT(poses.size(), 50u);
    EXPECT_LE(poses.size(), 162u);
    std::set<std::string> views;
    for (const Json& pose : poses) {
        views.insert(pose["view"].get<std::string>());
        ASSERT_EQ(pose["position"].size(), 3u);
    }
    EXPECT_EQ(views, (std::set<std::string>{"first person", "third person"}));
}

}  // namespace
}  // namespace salvo::testing
