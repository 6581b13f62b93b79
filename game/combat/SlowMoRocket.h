#pragma once
// A scripted rocket fired at a vehicle driving along a path, for a level's opening set piece. Within 10 m
// of the vehicle it drops the game into slow motion (time scale 0.3, on every frame it is that close,
// whatever the scale was) and switches to the approach camera. When it strikes something tagged "Player"
// (the vehicle) it blows the vehicle apart: the rocket, the player's stand-in and the vehicle's stop
// collider go, normal speed returns, the blast and the destruction camera come on, every piece of the
// vehicle gets a rigid body and falls freely, the vehicle's path stops, and 5 s of scaled time later
// `PlayGame` is raised (through the delayed call "CallFunc"). What moves the rocket is the scene's.

#include "engine/events/DesignerEvent.h"
#include "engine/handle/List.h"
#include "engine/handle/Ref.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/TypeBuilder.h"

namespace salvo {

class SlowMoRocket : public Behaviour {
  public:
    static constexpr float SlowMoDistance = 10.f;  // metres
    static constexpr double SlowMoScale = 0.3;
    static constexpr double PlayGameDelay = 5.0;  // scaled seconds after the impact
    static constexpr const char* TargetTag = "Player";

    ObjectRef Target;  // the vehicle; carries the PathMovement that drives it
    ObjectRef Cam;     // switched on for the approach
    ObjectRef Cam2;    // switched off for the approach
    ObjectRef destroyCam;
    ObjectRef Blast;
    ObjectRef jeepstopcollider;
    ObjectRef Player;
    List<ObjectRef> Meshes;  // the vehicle's pieces
    DesignerEvent PlayGame;

    void update() override;
    void onCollisionEnter(const ObjectRef& other) override;
    void CallFunc();

    static void describe(TypeBuilder<SlowMoRocket>& type) {
        type.field("Target", &SlowMoRocket::Target)
            .field("Cam", &SlowMoRocket::Cam)
            .field("Cam2", &SlowMoRocket::Cam2)
            .field("destroyCam", &SlowMoRocket::destroyCam)
            .field("Blast", &SlowMoRocket::Blast)
            .field("jeepstopcollider", &SlowMoRocket::jeepstopcollider)
            .field("Player", &SlowMoRocket::Player)
            .field("Meshes", &SlowMoRocket::Meshes)
            .field("PlayGame", &SlowMoRocket::PlayGame)
            .operation<&SlowMoRocket::CallFunc>("CallFunc");
    }
};

}  // namespace salvo
