#pragma once
// The 3D view of a running scene: every active collider as a lit shape (boxes, spheres, capsules, the
// designer's triangle meshes) and every renderer without one as a box of its object's size, coloured by
// the shared material (and its main texture, when the content names one), over a ground grid, with a blob
// shadow under each moving body. The camera
// is the scene's main camera: the object tagged "MainCamera" (or named "Main Camera"), else the eyes of the
// object tagged "Player", else a view from above and behind that takes in everything drawn. The overlay
// adds the navigation mesh, each agent's way to its destination and its sight line (window/AgentOverlay.h).
// Seen through the player's eyes, the
// player's gun is a simple dark shape at the lower right (in the middle while aiming).

#include <memory>
#include <span>

#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"
#include "window/GameWindow.h"
#include "window/PoseBlend.h"

namespace salvo {

class Engine;

struct ViewPose {
    Vector3 position;
    Quaternion rotation;
    float fieldOfView = 60.f;  // vertical, degrees
};

// A short-lived sprite where something was hit or fell: it faces the camera and fades out.
struct HitMark {
    Vector3 position;
    float size = 0.2f;  // metres across
    float red = 1.f, green = 0.f, blue = 0.f;
    float fade = 0.f;  // 0 new, 1 gone
};

class SceneView {
  public:
    // Needs the window's OpenGL context current.
    SceneView();
    SceneView(const SceneView&) = delete;
    SceneView& operator=(const SceneView&) = delete;
    ~SceneView();

    // Where the scene is seen from this frame, with the poses blended between steps.
    static ViewPose cameraPose(Engine& engine, const PoseBlend& blend);
    void draw(Engine& engine, WindowSize size, bool overlay, const PoseBlend& blend,
              std::span<const HitMark> marks = {});

  private:
    struct Gl;
    std::unique_ptr<Gl> gl_;
};

}  // namespace salvo
