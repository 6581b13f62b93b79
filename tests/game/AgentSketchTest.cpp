// What the agents' sketch makes of mesh colliders, which the demo scene has none of: a flat mesh is a floor
// drawn triangle by triangle, a mesh standing on edge is a wall drawn as its outline from above.

#include <gtest/gtest.h>

#include <cmath>

#include "engine/physics/MeshCollider.h"
#include "game/ai/AgentSketch.h"
#include "tests/game/AgentTestSupport.h"

namespace salvo::testing {
namespace {

class AgentSketchTest : public AgentTest {
  protected:
    const SketchCollider* find(const AgentSketch& sketch, const std::string& name) {
        for (const SketchCollider& c : sketch.colliders) {
            if (c.object == name) {
                return &c;
            }
        }
        return nullptr;
    }
    void mesh(const std::string& name, Vector3 position, List<Vector3> vertices, List<int> triangles) {
        ObjectRef object = world.createObject(name);
        object->transform().setPosition(position);
        const Ref<MeshCollider> collider = object->addComponent<MeshCollider>();
        collider->setVertices(std::move(vertices));
        collider->setTriangles(std::move(triangles));
    }
};

TEST_F(AgentSketchTest, AFlatMeshIsAFloorOfTrianglesAndAnUprightOneAWallOutline) {
    // A 4 x 2 m ramp rising 0.5 m (two triangles), and a 3 m wide, 2.5 m high sheet along x at z = 6.
    mesh("Ramp", {10.f, 0.f, 0.f}, {{0, 0, 0}, {4, 0.5f, 0}, {4, 0.5f, 2}, {0, 0, 2}}, {0, 1, 2, 0, 2, 3});
    mesh("Sheet", {0.f, 0.f, 6.f}, {{0, 0, 0}, {3, 0, 0}, {3, 2.5f, 0}, {0, 2.5f, 0}}, {0, 1, 2, 0, 2, 3});
    start();
    const AgentSketch sketch = sketchAgents(engine);

    const SketchCollider* ramp = find(sketch, "Ramp");
    ASSERT_NE(ramp, nullptr);
    EXPECT_FALSE(ramp->wall);
    EXPECT_FLOAT_EQ(ramp->top, 0.5f);
    ASSERT_EQ(ramp->outlines.size(), 2u);
    for (const std::vector<Vector3>& triangle : ramp->outlines) {
        ASSERT_EQ(triangle.size(), 3u);
        for (const Vector3& corner : triangle) {
            EXPECT_TRUE(corner.x == 10.f || corner.x == 14.f) << corner.x;
        }
    }

    const SketchCollider* sheet = find(sketch, "Sheet");
    ASSERT_NE(sheet, nullptr);
    EXPECT_TRUE(sheet->wall);
    ASSERT_EQ(sheet->outlines.size(), 1u)
        << "both triangles are edge on from above: the hull stands for them";
    for (const Vector3& corner : sheet->outlines.front()) {
        EXPECT_FLOAT_EQ(corner.z, 6.f);
        EXPECT_FLOAT_EQ(corner.y, 2.5f);
    }
    // The test level's own floor box is there too; nothing else there is a box or a mesh.
    EXPECT_NE(find(sketch, "Floor"), nullptr);
    EXPECT_EQ(sketch.colliders.size(), 3u);
}

}  // namespace
}  // namespace salvo::testing
