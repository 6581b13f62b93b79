#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "AppTestSupport.h"

namespace salvo::testing {
namespace {

using Json = nlohmann::ordered_json;

// The platform demo run headless: agents find their way on the navigation mesh, the crate falls onto the
// floor, walkers entering the checkpoint raise its event, and the lookout's rays are in the trace.
TEST(PlatformDemoTest, ShowsNavigationPhysicsTriggersAndRayCastsInItsTrace) {
    TempDir dir;
    const std::string trace = dir.file("trace.jsonl");
    const CommandResult result = runSalvo(
        {"play", "PlatformDemo", "--seconds", "20", "--store", dir.file("store.sqlite"), "--trace", trace});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_THAT(result.out, ::testing::HasSubstr("errors 0"));

    int trips = 0;
    int entries = 0;
    bool crateOnTheFloor = false;
    std::int64_t firstLook = -1;
    for (const std::string& line : linesOf(readFile(trace))) {
        const Json event = Json::parse(line);
        const std::string kind = event.value("kind", "");
        if (kind == "log" && event.value("text", "").find(": trip ") != std::string::npos) {
            ++trips;
        } else if (kind == "event.raised" && event.value("event", "") == "onEntered") {
            ++entries;
        } else if (kind == "demo.raycast") {
            firstLook = firstLook < 0 ? event["frame"].get<std::int64_t>() : firstLook;
            for (const Json& hit : event["hits"]) {
                // The lookout's ray runs half a metre above the floor: it meets the crate only once the crate
                // has fallen from 6 m and rests there, its near face 13.5 m away.
                if (hit["object"] == "Crate" && std::abs(hit["distance"].get<double>() - 13.5) < 0.05) {
                    crateOnTheFloor = true;
                }
            }
        }
    }
    EXPECT_EQ(firstLook, 61);  // a second after its first frame
    EXPECT_GT(trips, 6);       // three walkers, each arriving and setting off again
    EXPECT_GT(entries, 0);
    EXPECT_TRUE(crateOnTheFloor);
}

}  // namespace
}  // namespace salvo::testing
