#pragma once
// The 3D view of a running scene: every active collider as a lit shape (boxes, spheres, capsules, the
// designer's triangle meshes) and every renderer without one as a box of its object's size, coloured by
// the shared material (its main texture's picture when the content gives it one, else a colour of the
// names), over a ground grid, with a blob shadow under each moving body. The camera is the scene's main
// camera: the object tagged "MainCamera" (or named "Main Camera"), as wide as its lens (CameraLens) says,
// else the eyes of the object tagged "Player", else a view from above and behind that takes in everything
// drawn. The overlay
// adds the navigation mesh, each agent's way to its destination and its sight line (window/AgentOverlay.h).
// Seen through the player's eyes, the player's gun is a simple dark shape at the lower right (in the middle
// while aiming).

#include <memory>
#include <span>

#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"
#include "window/GameWindow.h"
#include "window/PoseBlend.h"

namespace salvo {

class ContentPictures;
class Engine;

// A camera without a lens sees this wide: degrees, vertical.
inline constexpr float DefaultFieldOfView = 60.f;

struct ViewPose {
    Vector3 position;
    Quaternion rotation;
    float fieldOfView = DefaultFieldOfView;  // vertical, degrees
};

// A short-lived sprite where something was hit or fell: it faces the camera and fades out.
struct HitMark {
    Vector3 position;
    float size = 0.2f;  // metres across
    float red = 1.f, green = 0.f, blue = 0.f;
    float fade = 0.f;  // 0 new, 1 gone
};

// A blast's fireball as a sprite: a round glow facing the camera, in its colour.
struct BlastSprite {
    Vector3 position;
    float size = 1.f;  // metres across
    float red = 1.f, green = 0.8f, blue = 0.3f;
    float alpha = 1.f;
};

class SceneView {
  public:
    // Needs the window's OpenGL context current; the pictures outlive the view.
    explicit SceneView(ContentPictures& pictures);
    SceneView(const SceneView&) = delete;
    SceneView& operator=(const SceneView&) = delete;
    ~SceneView();

    // Where the scene is seen from this frame, with the poses blended between steps.
    static ViewPose cameraPose(Engine& engine, const PoseBlend& blend);
    void draw(Engine& engine, WindowSize size, bool overlay, const PoseBlend& blend,
              std::span<const HitMark> marks = {}, std::span<const BlastSprite> blasts = {});

  private:
    struct Gl;
    ContentPictures& pictures_;
    std::unique_ptr<Gl> gl_;
};

}  // namespace salvo
