#include "window/SceneView.h"

#include <epoxy/gl.h>

#include <DetourNavMesh.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

#include "engine/core/VirtualInput.h"
#include "engine/navigation/NavMesh.h"
#include "engine/navigation/NavMeshAgent.h"
#include "engine/navigation/NavigationSystem.h"
#include "engine/physics/Collider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "engine/runtime/Engine.h"
#include "engine/scene/GameObject.h"
#include "kits/player/CameraLens.h"
#include "kits/player/WeaponBehaviour.h"
#include "kits/player/WeaponsManager.h"
#include "window/AgentOverlay.h"
#include "window/ContentPictures.h"
#include "window/ViewMath.h"

namespace salvo {

namespace {

constexpr const char* VertexShader = R"(#version 330 core
layout(location = 0) in vec3 position;
layout(location = 1) in vec3 normal;
uniform mat4 model;
uniform mat4 viewProjection;
out vec3 worldNormal;
out vec3 localPosition;
out vec3 localNormal;
void main() {
    worldNormal = mat3(transpose(inverse(model))) * normal;
    localPosition = position;
    localNormal = normal;
    gl_Position = viewProjection * model * vec4(position, 1.0);
}
)";

// One light from above and ahead, and an ambient share so that no face is black; lines are unlit. A
// textured shape takes its picture on each face from the two axes across it: unit shapes (-1 to 1) show it
// once a face, the designer's meshes (in metres) once a metre; the picture's top row is up.
constexpr const char* FragmentShader = R"(#version 330 core
in vec3 worldNormal;
in vec3 localPosition;
in vec3 localNormal;
uniform vec4 color;
uniform int lit;
uniform int textured;
uniform float pictureScale;
uniform sampler2D picture;
out vec4 fragment;
void main() {
    float light = 1.0;
    if (lit != 0) {
        vec3 n = normalize(worldNormal);
        light = 0.4 + 0.6 * max(dot(n, normalize(vec3(0.35, 1.0, -0.55))), 0.0);
    }
    vec4 texel = vec4(1.0);
    if (textured != 0) {
        vec3 across = abs(localNormal);
        vec2 at = across.x >= across.y && across.x >= across.z ? localPosition.zy
                : across.y >= across.z                         ? localPosition.xz
                                                               : localPosition.xy;
        texel = texture(picture, vec2(0.5 + at.x * pictureScale, 0.5 - at.y * pictureScale));
    }
    fragment = vec4(color.rgb * texel.rgb * light, color.a * texel.a);
}
)";

struct Vertex {
    float x, y, z, nx, ny, nz;
};

struct Mesh {
    GLuint array = 0;
    GLuint buffer = 0;
    GLsizei count = 0;
    GLenum mode = GL_TRIANGLES;
};

struct Rgba {
    float r, g, b, a;
};

// How a shape is drawn: its colour, and the picture laid on it (0: none).
struct Look {
    Rgba color;
    GLuint picture = 0;
};

void upload(Mesh& mesh, const std::vector<Vertex>& vertices, GLenum mode) {
    if (mesh.array == 0) {
        glGenVertexArrays(1, &mesh.array);
        glGenBuffers(1, &mesh.buffer);
    }
    glBindVertexArray(mesh.array);
    glBindBuffer(GL_ARRAY_BUFFER, mesh.buffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(Vertex)), vertices.data(),
                 GL_DYNAMIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(
        1, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex),
        reinterpret_cast<const void*>(3 * sizeof(float)));  // NOLINT(performance-no-int-to-ptr)
    mesh.count = static_cast<GLsizei>(vertices.size());
    mesh.mode = mode;
}

// A cube from -1 to 1 on each axis.
std::vector<Vertex> cube() {
    std::vector<Vertex> out;
    for (int axis = 0; axis < 3; ++axis) {
        for (float side : {-1.f, 1.f}) {
            const auto corner = [&](float u, float v) {
                float p[3];
                p[axis] = side;
                p[(axis + 1) % 3] = u;
                p[(axis + 2) % 3] = v;
                float n[3] = {0, 0, 0};
                n[axis] = side;
                return Vertex{p[0], p[1], p[2], n[0], n[1], n[2]};
            };
            for (const auto& [u, v] :
                 {std::pair{-1.f, -1.f}, {1.f, -1.f}, {1.f, 1.f}, {-1.f, -1.f}, {1.f, 1.f}, {-1.f, 1.f}}) {
                out.push_back(corner(u, v));
            }
        }
    }
    return out;
}

// A unit sphere, or a band of it (for a capsule's caps) between two latitudes in radians.
std::vector<Vertex> sphere(float from = -std::numbers::pi_v<float> / 2,
                           float to = std::numbers::pi_v<float> / 2) {
    constexpr int Rings = 12;
    constexpr int Segments = 20;
    std::vector<Vertex> out;
    const auto point = [&](int ring, int segment) {
        const float lat = from + (to - from) * static_cast<float>(ring) / Rings;
        const float lon = 2.f * std::numbers::pi_v<float> * static_cast<float>(segment) / Segments;
        const float x = std::cos(lat) * std::cos(lon);
        const float y = std::sin(lat);
        const float z = std::cos(lat) * std::sin(lon);
        return Vertex{x, y, z, x, y, z};
    };
    for (int r = 0; r < Rings; ++r) {
        for (int s = 0; s < Segments; ++s) {
            const Vertex a = point(r, s), b = point(r + 1, s), c = point(r + 1, s + 1), d = point(r, s + 1);
            out.insert(out.end(), {a, b, c, a, c, d});
        }
    }
    return out;
}

// An open cylinder of radius 1 from y = -1 to 1.
std::vector<Vertex> cylinder() {
    constexpr int Segments = 20;
    std::vector<Vertex> out;
    for (int s = 0; s < Segments; ++s) {
        const float a0 = 2.f * std::numbers::pi_v<float> * static_cast<float>(s) / Segments;
        const float a1 = 2.f * std::numbers::pi_v<float> * static_cast<float>(s + 1) / Segments;
        const Vertex p0{std::cos(a0), -1, std::sin(a0), std::cos(a0), 0, std::sin(a0)};
        const Vertex p1{std::cos(a1), -1, std::sin(a1), std::cos(a1), 0, std::sin(a1)};
        Vertex q0 = p0, q1 = p1;
        q0.y = q1.y = 1;
        out.insert(out.end(), {p0, q0, q1, p0, q1, p1});
    }
    return out;
}

// A square from -1 to 1 in X and Y, facing +Z: a sprite.
std::vector<Vertex> quad() {
    const Vertex a{-1, -1, 0, 0, 0, 1}, b{1, -1, 0, 0, 0, 1}, c{1, 1, 0, 0, 0, 1}, d{-1, 1, 0, 0, 0, 1};
    return {a, b, c, a, c, d};
}

// A round spot, opaque in the middle and fading to nothing at its rim, as a texture of GlowSide pixels.
GLuint glowTexture() {
    constexpr int GlowSide = 64;
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(GlowSide) * GlowSide * 4, 255);
    for (int y = 0; y < GlowSide; ++y) {
        for (int x = 0; x < GlowSide; ++x) {
            const float dx = (static_cast<float>(x) + 0.5f) / (GlowSide / 2.f) - 1.f;
            const float dy = (static_cast<float>(y) + 0.5f) / (GlowSide / 2.f) - 1.f;
            const float edge = std::clamp(1.f - std::sqrt(dx * dx + dy * dy), 0.f, 1.f);
            const float alpha = std::min(1.f, 2.2f * edge * edge + edge);
            rgba[(static_cast<std::size_t>(y) * GlowSide + static_cast<std::size_t>(x)) * 4 + 3] =
                static_cast<std::uint8_t>(alpha * 255.f);
        }
    }
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, GlowSide, GlowSide, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindTexture(GL_TEXTURE_2D, 0);
    return texture;
}

// Lines a metre apart on the ground, out to Extent metres each way; every tenth one stands out.
constexpr int GridExtent = 100;

std::vector<Vertex> grid(bool major) {
    std::vector<Vertex> out;
    for (int i = -GridExtent; i <= GridExtent; ++i) {
        if ((i % 10 == 0) != major) {
            continue;
        }
        const auto f = static_cast<float>(i);
        const auto e = static_cast<float>(GridExtent);
        out.insert(out.end(), {Vertex{f, 0, -e, 0, 1, 0}, Vertex{f, 0, e, 0, 1, 0}, Vertex{-e, 0, f, 0, 1, 0},
                               Vertex{e, 0, f, 0, 1, 0}});
    }
    return out;
}

// A steady colour for a name: the same material looks the same in every frame and every run.
Rgba colorOf(std::string_view name) {
    const std::size_t h = std::hash<std::string_view>{}(name);
    const auto channel = [h](int shift) {
        return 0.35f + 0.55f * static_cast<float>((h >> shift) & 0xff) / 255.f;
    };
    return {channel(0), channel(8), channel(16), 1.f};
}

// Whether a point lies inside the collider's shape (boxes, spheres and capsules; never a mesh).
bool contains(const Collider& collider, Vector3 point) {
    const Transform& transform = collider.gameObject().transform();
    const ColliderShape shape = collider.shape(transform.lossyScale());
    const Vector3 local = transform.rotation().conjugate() * (point - transform.position()) - shape.center;
    switch (shape.kind) {
        case ShapeKind::Box:
            return std::abs(local.x) <= shape.halfExtents.x && std::abs(local.y) <= shape.halfExtents.y &&
                   std::abs(local.z) <= shape.halfExtents.z;
        case ShapeKind::Sphere:
            return local.magnitude() <= shape.radius;
        case ShapeKind::Capsule: {
            const float along = shape.axis == 0 ? local.x : shape.axis == 1 ? local.y : local.z;
            const float reach = std::max(0.f, shape.height * 0.5f - shape.radius);
            const float clamped = std::clamp(along, -reach, reach);
            Vector3 onAxis{0.f, 0.f, 0.f};
            (shape.axis == 0 ? onAxis.x : shape.axis == 1 ? onAxis.y : onAxis.z) = clamped;
            return (local - onAxis).magnitude() <= shape.radius;
        }
        case ShapeKind::Mesh:
        case ShapeKind::None:
            return false;
    }
    return false;
}

// How an object is drawn: its renderer's material, with the main texture's picture when it has one (else a
// colour of the material's and texture's names), else a colour by what it is.
Look objectLook(Engine& engine, ContentPictures& pictures, const GameObject& object,
                const Collider* collider) {
    if (const Ref<Renderer> renderer = object.getComponent<Renderer>()) {
        if (const Material* material = renderer->findSharedMaterial()) {
            const std::string texture = material->texture("_MainTex");
            if (const GlPicture* picture = texture.empty() ? nullptr : pictures.texture(engine, texture)) {
                return {{1.f, 1.f, 1.f, 1.f}, picture->texture};
            }
            return {colorOf(texture.empty() ? material->name() : material->name() + "/" + texture)};
        }
    }
    if (collider != nullptr && collider->isTrigger()) {
        return {{0.3f, 0.9f, 0.4f, 0.25f}};
    }
    if (object.getComponent<Rigidbody>()) {
        return {{0.9f, 0.55f, 0.2f, 1.f}};
    }
    return {{0.62f, 0.62f, 0.66f, 1.f}};
}

// A lens's field of view as the view can draw it: a designer's 0 or 180 degrees (or a value that is not a
// number) would make no picture, so it is kept within 1 to 179 degrees.
float lensFieldOfView(float degrees) {
    return std::isfinite(degrees) ? std::clamp(degrees, 1.f, 179.f) : DefaultFieldOfView;
}

// The player's guns: the weapons manager below the player, and the renderer of the gun in hand (on the gun's
// object or below it), which names the material a skin is laid on. Either may be missing.
struct Guns {
    const GameObject* manager = nullptr;
    Ref<Renderer> inHand;
};

Guns playerGuns(const ObjectRef& player) {
    Guns guns;
    if (!player) {
        return guns;
    }
    const Ref<WeaponsManager> manager = player->getComponentInChildren<WeaponsManager>();
    if (!manager) {
        return guns;
    }
    guns.manager = &manager->gameObject();
    if (const Ref<WeaponBehaviour> gun = manager->currentWeaponBehaviour()) {
        guns.inHand = gun->gameObject().getComponentInChildren<Renderer>();
    }
    return guns;
}

bool isBelow(const GameObject& object, const GameObject* top) {
    for (const GameObject* at = &object; at != nullptr && top != nullptr;) {
        if (at == top) {
            return true;
        }
        const ObjectRef up = at->parent();
        at = up ? up.get() : nullptr;
    }
    return false;
}

struct Bounds {
    Vector3 low{1e9f, 1e9f, 1e9f};
    Vector3 high{-1e9f, -1e9f, -1e9f};
    bool empty() const { return low.x > high.x; }
    void add(Vector3 p) {
        low = {std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z)};
        high = {std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z)};
    }
};

}  // namespace

struct SceneView::Gl {
    GLuint program = 0;
    GLint model = -1, viewProjection = -1, color = -1, lit = -1, textured = -1, pictureScale = -1;
    Mesh cube, sphere, cylinder, hemisphereUp, hemisphereDown, quad, gridMinor, gridMajor, scratch;
    GLuint glow = 0;  // a soft round spot, for blasts

    ~Gl() {
        for (Mesh* mesh : {&cube, &sphere, &cylinder, &hemisphereUp, &hemisphereDown, &quad, &gridMinor,
                           &gridMajor, &scratch}) {
            glDeleteBuffers(1, &mesh->buffer);
            glDeleteVertexArrays(1, &mesh->array);
        }
        glDeleteTextures(1, &glow);
        glDeleteProgram(program);
    }

    // `scale`: texture coordinates per unit of the mesh's own coordinates (0.5: once across a unit shape).
    void drawLook(const Mesh& mesh, const Mat4& placed, Look look, bool shaded = true,
                  float scale = 0.5f) const {
        glUniformMatrix4fv(model, 1, GL_FALSE, placed.m.data());
        glUniform4f(color, look.color.r, look.color.g, look.color.b, look.color.a);
        glUniform1i(lit, shaded ? 1 : 0);
        glUniform1i(textured, look.picture != 0 ? 1 : 0);
        glUniform1f(pictureScale, scale);
        glBindTexture(GL_TEXTURE_2D, look.picture);
        glBindVertexArray(mesh.array);
        glDrawArrays(mesh.mode, 0, mesh.count);
    }
    void draw(const Mesh& mesh, const Mat4& placed, Rgba color, bool shaded = true) const {
        drawLook(mesh, placed, Look{color}, shaded);
    }
};

namespace {

GLuint compile(GLenum kind, const char* source) {
    const GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    return shader;
}

}  // namespace

SceneView::SceneView(ContentPictures& pictures) : pictures_(pictures), gl_(std::make_unique<Gl>()) {
    const GLuint vertex = compile(GL_VERTEX_SHADER, VertexShader);
    const GLuint fragment = compile(GL_FRAGMENT_SHADER, FragmentShader);
    gl_->program = glCreateProgram();
    glAttachShader(gl_->program, vertex);
    glAttachShader(gl_->program, fragment);
    glLinkProgram(gl_->program);
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    gl_->model = glGetUniformLocation(gl_->program, "model");
    gl_->viewProjection = glGetUniformLocation(gl_->program, "viewProjection");
    gl_->color = glGetUniformLocation(gl_->program, "color");
    gl_->lit = glGetUniformLocation(gl_->program, "lit");
    gl_->textured = glGetUniformLocation(gl_->program, "textured");
    gl_->pictureScale = glGetUniformLocation(gl_->program, "pictureScale");
    glUseProgram(gl_->program);
    glUniform1i(glGetUniformLocation(gl_->program, "picture"), 0);  // texture unit 0
    glUseProgram(0);
    upload(gl_->cube, cube(), GL_TRIANGLES);
    upload(gl_->sphere, sphere(), GL_TRIANGLES);
    upload(gl_->cylinder, cylinder(), GL_TRIANGLES);
    upload(gl_->hemisphereUp, sphere(0.f, std::numbers::pi_v<float> / 2), GL_TRIANGLES);
    upload(gl_->hemisphereDown, sphere(-std::numbers::pi_v<float> / 2, 0.f), GL_TRIANGLES);
    upload(gl_->quad, quad(), GL_TRIANGLES);
    gl_->glow = glowTexture();
    upload(gl_->gridMinor, grid(false), GL_LINES);
    upload(gl_->gridMajor, grid(true), GL_LINES);
}

SceneView::~SceneView() = default;

ViewPose SceneView::cameraPose(Engine& engine, const PoseBlend& blend) {
    World& world = engine.world();
    ObjectRef camera = world.findWithTag("MainCamera");
    if (!camera) {
        camera = world.find("Main Camera");
    }
    if (camera) {
        // The lens the simulation eases (a weapon's zoom, the knife's return) says how wide the view is.
        const PoseBlend::Pose pose = blend.pose(*camera);
        const Ref<CameraLens> lens = camera->getComponent<CameraLens>();
        return {pose.position, pose.rotation, lens ? lensFieldOfView(lens->fieldOfView) : DefaultFieldOfView};
    }
    if (const ObjectRef player = world.findWithTag("Player")) {
        // Eye height of a standing person above the object's origin.
        const PoseBlend::Pose body = blend.pose(*player);
        return {body.position + Vector3{0.f, 1.6f, 0.f}, body.rotation, DefaultFieldOfView};
    }
    // From above and behind the middle of what is drawn, far enough back to see it all.
    Bounds bounds;
    for (const Ref<Collider>& collider : world.findObjectsOfType<Collider>()) {
        bounds.add(collider->gameObject().transform().position());
    }
    for (const Ref<Renderer>& renderer : world.findObjectsOfType<Renderer>()) {
        bounds.add(renderer->gameObject().transform().position());
    }
    if (bounds.empty()) {
        bounds.add({0, 0, 0});
    }
    const Vector3 middle = (bounds.low + bounds.high) * 0.5f;
    const float reach = std::max(6.f, (bounds.high - bounds.low).magnitude());
    const Vector3 eye = middle + Vector3{0.f, reach * 0.6f, -reach * 0.9f};
    return {eye, Quaternion::lookRotation((middle - eye).normalized()), DefaultFieldOfView};
}

void SceneView::draw(Engine& engine, WindowSize size, bool overlay, const PoseBlend& blend,
                     std::span<const HitMark> marks, std::span<const BlastSprite> blasts) {
    glViewport(0, 0, size.width, size.height);
    glClearColor(0.53f, 0.68f, 0.84f, 1.f);  // sky
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glActiveTexture(GL_TEXTURE0);
    glUseProgram(gl_->program);

    const ViewPose eye = cameraPose(engine, blend);
    const float aspect =
        size.height > 0 ? static_cast<float>(size.width) / static_cast<float>(size.height) : 1.f;
    const Mat4 viewProjection =
        perspective(eye.fieldOfView, aspect, 0.05f, 1000.f) * viewMatrix(eye.position, eye.rotation);
    glUniformMatrix4fv(gl_->viewProjection, 1, GL_FALSE, viewProjection.m.data());

    // The ground: a dark plane a hair below the grid, then the lines.
    gl_->draw(gl_->cube, placement({0.f, -0.02f, 0.f}, {}, {GridExtent, 0.01f, GridExtent}),
              {0.36f, 0.40f, 0.34f, 1.f});
    gl_->draw(gl_->gridMinor, {}, {0.46f, 0.50f, 0.44f, 1.f}, false);
    gl_->draw(gl_->gridMajor, {}, {0.62f, 0.66f, 0.60f, 1.f}, false);

    std::vector<std::pair<const Collider*, Look>> translucent;
    const auto drawShape = [&](const Collider& collider, Look color) {
        const GameObject& object = collider.gameObject();
        const Transform& transform = object.transform();
        const ColliderShape shape = collider.shape(transform.lossyScale());
        const PoseBlend::Pose pose = blend.pose(object);
        const Quaternion rotation = pose.rotation;
        const Vector3 center = pose.position + rotation * shape.center;
        switch (shape.kind) {
            case ShapeKind::Box:
                gl_->drawLook(gl_->cube, placement(center, rotation, shape.halfExtents), color);
                break;
            case ShapeKind::Sphere:
                gl_->drawLook(gl_->sphere,
                              placement(center, rotation, {shape.radius, shape.radius, shape.radius}), color);
                break;
            case ShapeKind::Capsule: {
                // The unit shapes stand along Y: turn Y onto the capsule's axis.
                const Quaternion along = shape.axis == 0   ? Quaternion::fromEuler(0.f, 0.f, 90.f)
                                         : shape.axis == 2 ? Quaternion::fromEuler(90.f, 0.f, 0.f)
                                                           : Quaternion::identity();
                const Quaternion turned = rotation * along;
                const float half = std::max(0.f, shape.height / 2.f - shape.radius);
                const Vector3 axis = turned * Vector3{0.f, half, 0.f};
                const Vector3 r{shape.radius, shape.radius, shape.radius};
                gl_->drawLook(gl_->cylinder, placement(center, turned, {shape.radius, half, shape.radius}),
                              color);
                gl_->drawLook(gl_->hemisphereUp, placement(center + axis, turned, r), color);
                gl_->drawLook(gl_->hemisphereDown, placement(center - axis, turned, r), color);
                break;
            }
            case ShapeKind::Mesh: {
                const auto* mesh = dynamic_cast<const MeshCollider*>(&collider);
                if (mesh == nullptr) {
                    break;
                }
                std::vector<Vertex> triangles;
                for (std::size_t i = 0; i + 2 < mesh->triangles().size(); i += 3) {
                    Vector3 p[3];
                    bool inside = true;
                    for (std::size_t k = 0; k < 3; ++k) {
                        const int index = mesh->triangles()[i + k];
                        inside =
                            inside && index >= 0 && static_cast<std::size_t>(index) < mesh->vertices().size();
                        if (inside) {
                            const Vector3 v = mesh->vertices()[static_cast<std::size_t>(index)];
                            p[k] = {v.x * shape.scale.x, v.y * shape.scale.y, v.z * shape.scale.z};
                        }
                    }
                    if (!inside) {
                        continue;
                    }
                    const Vector3 n = Vector3::cross(p[1] - p[0], p[2] - p[0]).normalized();
                    for (const Vector3& q : p) {
                        triangles.push_back({q.x, q.y, q.z, n.x, n.y, n.z});
                    }
                }
                upload(gl_->scratch, triangles, GL_TRIANGLES);
                // A mesh's coordinates are metres: its picture repeats once a metre.
                gl_->drawLook(gl_->scratch, placement(pose.position, rotation, {1.f, 1.f, 1.f}), color, true,
                              1.f);
                break;
            }
            case ShapeKind::None:
                break;
        }
    };

    World& world = engine.world();
    // Seen from inside a body (the player's eyes in its capsule), that body is not drawn: it would hide
    // everything.
    const GameObject* viewer = nullptr;
    const ObjectRef player = world.findWithTag("Player");
    ObjectRef camera = world.findWithTag("MainCamera");
    if (!camera) {
        camera = world.find("Main Camera");
    }
    if (!camera) {
        viewer = player ? player.get() : nullptr;
    }
    const Vector3 eyePoint = eye.position;
    // The gun is in view when the eyes are the player's: without a camera of the scene's own, or with one
    // of the player's own that stands inside its body (not a camera pulled back behind it).
    bool firstPerson = viewer != nullptr;
    if (camera && player) {
        bool carried = false;
        for (ObjectRef up = camera->parent(); up && !carried; up = up->parent()) {
            carried = up.get() == player.get();
        }
        const Ref<Collider> body = player->getComponent<Collider>();
        firstPerson = carried && body && contains(*body, eyePoint);
    }
    // Static solid boxes, as the ground the blob shadows fall on: their world bounds.
    std::vector<Bounds> floors;
    std::vector<const Collider*> bodies;
    for (const Ref<Collider>& ref : world.findObjectsOfType<Collider>()) {
        const Collider& collider = *ref;
        if (!collider.enabled() || &collider.gameObject() == viewer || contains(collider, eyePoint)) {
            continue;
        }
        const Look color = objectLook(engine, pictures_, collider.gameObject(), &collider);
        if (color.color.a < 1.f) {
            translucent.emplace_back(&collider, color);
        } else {
            drawShape(collider, color);
        }
        const GameObject& object = collider.gameObject();
        if (collider.isTrigger()) {
            continue;
        }
        if (object.getComponent<Rigidbody>()) {
            bodies.push_back(&collider);
            continue;
        }
        const Transform& transform = object.transform();
        const ColliderShape shape = collider.shape(transform.lossyScale());
        if (shape.kind == ShapeKind::Box) {
            Bounds box;
            for (const float sx : {-1.f, 1.f}) {
                for (const float sy : {-1.f, 1.f}) {
                    for (const float sz : {-1.f, 1.f}) {
                        const Vector3 corner{shape.halfExtents.x * sx, shape.halfExtents.y * sy,
                                             shape.halfExtents.z * sz};
                        box.add(transform.position() + transform.rotation() * (shape.center + corner));
                    }
                }
            }
            floors.push_back(box);
        }
    }
    // A soft dark blob under each moving body, on the highest floor below it (or the ground plane).
    glDepthMask(GL_FALSE);
    for (const Collider* body : bodies) {
        const PoseBlend::Pose pose = blend.pose(body->gameObject());
        const ColliderShape shape = body->shape(body->gameObject().transform().lossyScale());
        const float reach = shape.kind == ShapeKind::Box ? std::max(shape.halfExtents.x, shape.halfExtents.z)
                                                         : std::max(shape.radius, 0.1f);
        const Vector3 at = pose.position + pose.rotation * shape.center;
        float ground = 0.f;
        for (const Bounds& floor : floors) {
            const bool under = at.x >= floor.low.x && at.x <= floor.high.x && at.z >= floor.low.z &&
                               at.z <= floor.high.z && floor.high.y <= at.y;
            ground = under ? std::max(ground, floor.high.y) : ground;
        }
        gl_->draw(gl_->sphere,
                  placement({at.x, ground + 0.01f, at.z}, {}, {reach * 1.2f, 0.001f, reach * 1.2f}),
                  {0.f, 0.f, 0.f, 0.3f}, false);
    }
    glDepthMask(GL_TRUE);
    // A renderer with nothing to collide is drawn as a box of its object's size; the player's guns are
    // drawn in hand instead.
    const Guns guns = playerGuns(player);
    for (const Ref<Renderer>& ref : world.findObjectsOfType<Renderer>()) {
        const GameObject& object = ref->gameObject();
        if (!ref->enabled() || object.getComponent<Collider>() || isBelow(object, guns.manager)) {
            continue;
        }
        const PoseBlend::Pose pose = blend.pose(object);
        gl_->drawLook(gl_->cube,
                      placement(pose.position, pose.rotation, object.transform().lossyScale() * 0.5f),
                      objectLook(engine, pictures_, object, nullptr));
    }

    if (overlay) {
        glDisable(GL_DEPTH_TEST);
        if (auto* navigation = engine.system<NavigationSystem>();
            navigation != nullptr && navigation->hasMesh()) {
            const dtNavMesh& detour = navigation->mesh()->detour();
            std::vector<Vertex> edges;
            for (int t = 0; t < detour.getMaxTiles(); ++t) {
                const dtMeshTile* tile = detour.getTile(t);
                if (tile == nullptr || tile->header == nullptr) {
                    continue;
                }
                for (int p = 0; p < tile->header->polyCount; ++p) {
                    const dtPoly& poly = tile->polys[p];
                    for (int v = 0; v < poly.vertCount; ++v) {
                        for (const int corner : {v, (v + 1) % poly.vertCount}) {
                            const float* at = &tile->verts[static_cast<std::size_t>(poly.verts[corner]) * 3];
                            edges.push_back({at[0], at[1] + 0.05f, at[2], 0, 1, 0});
                        }
                    }
                }
            }
            upload(gl_->scratch, edges, GL_LINES);
            gl_->draw(gl_->scratch, {}, {0.1f, 0.4f, 1.f, 1.f}, false);
        }
        // Each walking agent's line to where it is going.
        std::vector<Vertex> ways;
        for (const Ref<NavMeshAgent>& agent : world.findObjectsOfType<NavMeshAgent>()) {
            if (!agent->enabled() || !agent->hasPath()) {
                continue;
            }
            const Vector3 from = blend.pose(agent->gameObject()).position + Vector3{0.f, 0.1f, 0.f};
            const Vector3 to = agent->destination() + Vector3{0.f, 0.1f, 0.f};
            ways.insert(ways.end(),
                        {Vertex{from.x, from.y, from.z, 0, 1, 0}, Vertex{to.x, to.y, to.z, 0, 1, 0}});
        }
        if (!ways.empty()) {
            upload(gl_->scratch, ways, GL_LINES);
            gl_->draw(gl_->scratch, {}, {1.f, 0.9f, 0.1f, 1.f}, false);
        }
        // Each agent's sight line as its last perception pass found it (window/AgentOverlay.h).
        for (const OverlayLines& sight : agentSightLines(engine)) {
            std::vector<Vertex> lines;
            lines.reserve(sight.ends.size());
            for (const Vector3& p : sight.ends) {
                lines.push_back({p.x, p.y, p.z, 0, 1, 0});
            }
            upload(gl_->scratch, lines, GL_LINES);
            gl_->draw(gl_->scratch, {}, {sight.red, sight.green, sight.blue, 1.f}, false);
        }
        glEnable(GL_DEPTH_TEST);
    }

    // Triggers last, see-through, without hiding what stands behind them.
    glDepthMask(GL_FALSE);
    for (const auto& [collider, color] : translucent) {
        drawShape(*collider, color);
    }
    glDepthMask(GL_TRUE);

    // Hit marks and blasts over the scene, facing the camera; what stands in front of them hides them.
    glDepthMask(GL_FALSE);
    for (const HitMark& mark : marks) {
        const float half = mark.size * 0.5f;
        gl_->draw(gl_->cube, placement(mark.position, eye.rotation, {half, half, 0.001f}),
                  {mark.red, mark.green, mark.blue, 1.f - mark.fade}, false);
    }
    for (const BlastSprite& blast : blasts) {
        const float half = blast.size * 0.5f;
        gl_->drawLook(gl_->quad, placement(blast.position, eye.rotation, {half, half, 1.f}),
                      Look{{blast.red, blast.green, blast.blue, blast.alpha}, gl_->glow}, false);
    }
    glDepthMask(GL_TRUE);

    // The gun in the player's hands, when the view is the player's eyes: drawn over everything, so that it
    // never sinks into a wall; raised to the middle while the aim button is held.
    if (firstPerson) {
        glClear(GL_DEPTH_BUFFER_BIT);
        const VirtualInput* controls = engine.system<VirtualInput>();
        const bool aiming = controls != nullptr && controls->held("Aim");
        const Vector3 grip = aiming ? Vector3{0.f, -0.1f, 0.4f} : Vector3{0.2f, -0.2f, 0.45f};
        const Vector3 at = eye.position + eye.rotation * grip;
        // The gun in hand wears its renderer's material (a skin laid on it shows); without one it is dark.
        Look body{{0.18f, 0.19f, 0.2f, 1.f}};
        Look handle{{0.25f, 0.2f, 0.15f, 1.f}};
        if (guns.inHand && guns.inHand->enabled() && guns.inHand->findSharedMaterial() != nullptr) {
            body = handle = objectLook(engine, pictures_, guns.inHand->gameObject(), nullptr);
        }
        gl_->drawLook(gl_->cube, placement(at, eye.rotation, {0.025f, 0.035f, 0.2f}), body);
        gl_->drawLook(
            gl_->cube,
            placement(at + eye.rotation * Vector3{0.f, -0.07f, -0.1f}, eye.rotation, {0.02f, 0.05f, 0.025f}),
            handle);
    }
    glBindVertexArray(0);
}

}  // namespace salvo
