// The mesh following its geometry after it is made: an obstacle that goes (its object deactivated or
// destroyed, the component disabled or removed) lets agents through at the next frame, one that comes
// back closes the way again from the cache, and frames without such a change, or with several, make the
// mesh no more than once.

#include <functional>

#include "NavigationFixture.h"
#include "engine/scene/Transform.h"

namespace salvo::testing {
namespace {

using ::testing::Values;

constexpr Vector3 West{-7.f, 0.f, 0.f};
constexpr Vector3 East{7.f, 0.f, 0.f};

// The floor cut in two by a wall across it at x = 0, from edge to edge; its middle 5 m are two gates of
// 2.5 m each, north and south of z = 0.
class WallTest : public NavigationTest {
  protected:
    void wallWithGates() {
        box("Floor", {0.f, -0.5f, 0.f}, {20.f, 1.f, 20.f}, true);
        box("Wall North", {0.f, 1.f, 6.25f}, {1.f, 2.f, 7.5f}, false);
        box("Wall South", {0.f, 1.f, -6.25f}, {1.f, 2.f, 7.5f}, false);
        gateNorth = box("Gate North", {0.f, 1.f, 1.25f}, {1.f, 2.f, 2.5f}, false);
        gateSouth = box("Gate South", {0.f, 1.f, -1.25f}, {1.f, 2.f, 2.5f}, false);
    }
    // The one line each making of the mesh logs.
    int meshesMade() const {
        int made = 0;
        for (const LogLine& line : const_cast<Engine&>(engine).log().lines()) {
            made += line.text.starts_with("navigation mesh built") ||
                    line.text.starts_with("navigation mesh loaded from cache");
        }
        return made;
    }
    Ref<NavigationGeometry> geometryOf(const ObjectRef& object) const {
        return object->getComponent<NavigationGeometry>();
    }

    ObjectRef gateNorth;
    ObjectRef gateSouth;
};

struct Opening {
    const char* name;
    std::function<void(World&, const ObjectRef& gate)> open;
    friend void PrintTo(const Opening& o, std::ostream* out) { *out << o.name; }
};

class ObstacleGoneTest : public WallTest, public ::testing::WithParamInterface<Opening> {};

TEST_P(ObstacleGoneTest, AnAgentThatHadNoWayThroughWalksThroughAtTheNextFrame) {
    wallWithGates();
    ASSERT_TRUE(nav->rebuild());
    NavMeshAgent& agent = agentAt("Walker", West);
    ASSERT_TRUE(agent.setDestination(East)) << "the way ends at the wall, as near as the mesh reaches";
    runSeconds(3.0);
    ASSERT_LT(agent.transform().position().x, -0.5f) << "the wall holds it";
    const int made = meshesMade();

    GetParam().open(world, gateNorth);
    runSeconds(8.0);
    EXPECT_LT(Vector3::distance(agent.transform().position(), East), agent.radius)
        << "it keeps the destination it asked for, through the gap, without being asked again";
    EXPECT_EQ(meshesMade(), made + 1);
    EXPECT_EQ(errors(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Ways, ObstacleGoneTest,
    Values(Opening{"ItsObjectDeactivated", [](World&, const ObjectRef& gate) { gate->setActive(false); }},
           // Destruction happens at the end of the frame: the mesh follows at the start of the next.
           Opening{"ItsObjectDestroyed", [](World& world, const ObjectRef& gate) { world.destroy(gate); }},
           Opening{"TheComponentDisabled",
                   [](World&, const ObjectRef& gate) {
                       gate->getComponent<NavigationGeometry>()->setEnabled(false);
                   }},
           Opening{"TheComponentRemoved",
                   [](World& world, const ObjectRef& gate) {
                       world.destroy(gate->getComponent<NavigationGeometry>());
                   }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(WallTest, AnAgentThatStoppedShortOfItsDestinationGoesOnWhenTheWayOpens) {
    wallWithGates();
    ASSERT_TRUE(nav->rebuild());
    NavMeshAgent& agent = agentAt("Walker", West);
    agent.stoppingDistance = 1.f;
    ASSERT_TRUE(agent.setDestination(East));
    runSeconds(3.0);
    ASSERT_FALSE(agent.hasPath()) << "it stopped by the wall, its way's end within its stopping distance";
    ASSERT_LT(agent.transform().position().x, -0.5f);

    gateSouth->setActive(false);
    runSeconds(8.0);
    EXPECT_LT(Vector3::distance(agent.transform().position(), East), 1.05f);
}

TEST_F(WallTest, AnObstacleComingBackClosesTheWayWithTheMeshFromTheCache) {
    wallWithGates();
    ASSERT_TRUE(nav->rebuild());
    EXPECT_EQ(nav->source(), NavMeshSource::Built);
    gateNorth->setActive(false);
    gateSouth->setActive(false);
    engine.step();
    EXPECT_EQ(nav->source(), NavMeshSource::Built) << "the open wall is a mesh not made before";

    NavMeshAgent& agent = agentAt("Walker", West);
    ASSERT_TRUE(agent.setDestination(East));
    runSeconds(0.3);
    ASSERT_LT(agent.transform().position().x, -3.f);
    gateSouth->setActive(true);
    gateNorth->setActive(true);
    engine.step();
    EXPECT_EQ(nav->source(), NavMeshSource::Loaded) << "the closed wall's mesh was cached when first made";
    for (int frame = 0; frame < 60 * 8; ++frame) {
        engine.step();
        ASSERT_LT(agent.transform().position().x, -0.5f) << "frame " << frame;
    }
    EXPECT_EQ(errors(), 0u);
}

TEST_F(WallTest, FramesWithoutAComingOrGoingMakeNoMesh) {
    wallWithGates();  // boxes that came before the first making are in it, not a reason to make it again
    ASSERT_TRUE(nav->rebuild());
    NavMeshAgent& agent = agentAt("Walker", {-7.f, 0.f, 7.f});
    ASSERT_TRUE(agent.setDestination({-7.f, 0.f, -7.f}));
    runSeconds(0.5);
    // Moving a box or changing its fields is not followed; an agent coming and going is no geometry.
    gateNorth->transform().setPosition({0.f, 1.f, 3.f});
    geometryOf(gateSouth)->size = {1.f, 2.f, 1.f};
    agentAt("Visitor", {7.f, 0.f, 7.f}).gameObject().setActive(false);
    for (int frame = 0; frame < 120; ++frame) {
        engine.step();
        ASSERT_FALSE(nav->rebuildPending()) << "frame " << frame;
    }
    EXPECT_EQ(meshesMade(), 1);
    EXPECT_GT(Vector3::distance(agent.transform().position(), {-7.f, 0.f, 7.f}), 3.f) << "it walked on";
}

TEST_F(WallTest, TwoObstaclesGoneInOneFrameMakeTheMeshOnce) {
    wallWithGates();
    ASSERT_TRUE(nav->rebuild());
    gateNorth->setActive(false);
    geometryOf(gateSouth)->setEnabled(false);
    EXPECT_TRUE(nav->rebuildPending());
    engine.step();
    EXPECT_FALSE(nav->rebuildPending());
    EXPECT_EQ(meshesMade(), 2);
    runSeconds(1.0);
    EXPECT_EQ(meshesMade(), 2);
    // Both gates are out of the mesh it made: the whole 5 m middle is floor.
    const std::optional<Vector3> inTheGap = nav->nearestPoint({0.f, 0.f, 0.f});
    ASSERT_TRUE(inTheGap.has_value());
    EXPECT_NEAR(inTheGap->x, 0.f, 0.2f);
    EXPECT_NEAR(inTheGap->z, 0.f, 0.2f);
    EXPECT_EQ(errors(), 0u);
}

TEST_F(WallTest, WithoutAMeshMadeForTheSceneBoxesComingAndGoingMakeNothing) {
    wallWithGates();
    gateNorth->setActive(false);
    runSeconds(0.2);
    EXPECT_FALSE(nav->hasMesh()) << "the scene's load, or a caller, makes the first mesh";
    EXPECT_EQ(meshesMade(), 0);
}

}  // namespace
}  // namespace salvo::testing
