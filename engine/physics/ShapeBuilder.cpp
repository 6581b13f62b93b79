/*
 * Turns a collider's scaled description into a Bullet collision shape. buildShape picks the
 * construction by kind: primitives come straight from the description's sizes, while a mesh is
 * copied into the result's own vertex and index arrays, which Bullet then reads in place. The
 * result therefore carries shape and arrays together, and its shape stays null when there is
 * nothing to build.
 */
#include "engine/physics/ShapeBuilder.h"

#include "engine/physics/BulletMath.h"
#include "engine/physics/MeshCollider.h"

namespace salvo {

namespace {

// A height of 2 with radius 0.5 leaves a cylinder of 1; a height of 0.8 would give -0.2, which is
// clamped to 0, so the capsule becomes a sphere.
std::unique_ptr<btCollisionShape> capsule(const ColliderShape& shape) {
    // Bullet measures a capsule by the length of its cylinder between the caps.
    const btScalar cylinder = std::max(shape.height - 2.f * shape.radius, 0.f);
    // Any axis other than 0 (X) and 2 (Z) gets btCapsuleShape, which stands along Y.
    switch (shape.axis) {
        case 0:
            return std::make_unique<btCapsuleShapeX>(shape.radius, cylinder);
        case 2:
            return std::make_unique<btCapsuleShapeZ>(shape.radius, cylinder);
        default:
            return std::make_unique<btCapsuleShape>(shape.radius, cylinder);
    }
}

void buildMesh(BuiltShape& built, const ColliderShape& shape, const MeshCollider& mesh) {
    built.vertices.reserve(mesh.vertices().size() * 3);
    for (const Vector3& v : mesh.vertices()) {
        const Vector3 scaled = Vector3::scale(v, shape.scale);
        built.vertices.insert(built.vertices.end(), {scaled.x, scaled.y, scaled.z});
    }
    // Indices after the last full triple are ignored: with 7 entries i takes 0 and 3, then 6 + 2 <
    // 7 fails.
    for (std::size_t i = 0; i + 2 < mesh.triangles().size(); i += 3) {
        const int a = mesh.triangles()[static_cast<std::ptrdiff_t>(i)];
        const int b = mesh.triangles()[static_cast<std::ptrdiff_t>(i + 1)];
        const int c = mesh.triangles()[static_cast<std::ptrdiff_t>(i + 2)];
        const auto at = [&](int index) {
            const std::size_t k = static_cast<std::size_t>(index) * 3;
            return btVector3(built.vertices[k], built.vertices[k + 1], built.vertices[k + 2]);
        };
        // Triangles without area (also after scaling) would give Bullet nothing to hit and no normal.
        if ((at(b) - at(a)).cross(at(c) - at(a)).length2() > btScalar(0)) {
            built.indices.insert(built.indices.end(), {a, b, c});
        }
    }
    // When no triangle survives, mesh and shape stay null, so a caller has to check shape before
    // using it.
    if (built.indices.empty()) {
        return;
    }
    // Bullet keeps these raw pointers instead of copying the data, so both arrays must be complete
    // by now and must not grow afterwards.
    btIndexedMesh part;
    part.m_numTriangles = static_cast<int>(built.indices.size() / 3);
    part.m_triangleIndexBase = reinterpret_cast<const unsigned char*>(built.indices.data());
    part.m_triangleIndexStride = 3 * sizeof(int);
    part.m_numVertices = static_cast<int>(built.vertices.size() / 3);
    part.m_vertexBase = reinterpret_cast<const unsigned char*>(built.vertices.data());
    part.m_vertexStride = 3 * sizeof(btScalar);
    part.m_indexType = PHY_INTEGER;
    part.m_vertexType = sizeof(btScalar) == sizeof(double) ? PHY_DOUBLE : PHY_FLOAT;
    built.mesh = std::make_unique<btTriangleIndexVertexArray>();
    built.mesh->addIndexedMesh(part, PHY_INTEGER);
    built.shape = std::make_unique<btBvhTriangleMeshShape>(built.mesh.get(), true);
}

}  // namespace

BuiltShape buildShape(const ColliderShape& shape, const Collider& collider) {
    BuiltShape built;
    switch (shape.kind) {
        case ShapeKind::None:
            break;
        case ShapeKind::Box:
            built.shape = std::make_unique<btBoxShape>(toBullet(shape.halfExtents));
            break;
        case ShapeKind::Sphere:
            built.shape = std::make_unique<btSphereShape>(shape.radius);
            break;
        case ShapeKind::Capsule:
            built.shape = capsule(shape);
            break;
        case ShapeKind::Mesh:
            if (const auto* mesh = dynamic_cast<const MeshCollider*>(&collider)) {
                buildMesh(built, shape, *mesh);
            }
            break;
    }
    // Moving a vector hands over its heap buffer, so the pointers Bullet holds stay valid in the
    // returned value.
    return built;
}

}  // namespace salvo
