#pragma once
// How the autoplay player turns its view onto a point with the look axes, as a thumb on the look pad
// would: it compares where the camera looks now with where it wants to look, and drags the pad as far as
// a thumb moves in one frame. The look control turns the view by the drag times the stored look
// sensitivity, in degrees per frame, so the drag for an error of E degrees is E / sensitivity, held to a
// thumb's fastest turn. A moving target is led by where it will be when the shot leaves: the look lands
// on the next frame, and the round flies at once (the guns' shots are rays).

#include "engine/math/Vector3.h"

namespace salvo {

// Yaw in degrees clockwise from +Z seen from above (the look control's turn), pitch in degrees, + up.
struct ViewAngles {
    float yaw = 0.f;
    float pitch = 0.f;
};

// The look drags for one frame (+X turns right, +Y looks up).
struct LookAxes {
    float x = 0.f;
    float y = 0.f;
};

// An angle brought into (-180, 180].
float wrapDegrees(float degrees);
// The angles of a direction (zero length: straight ahead, level).
ViewAngles anglesOf(Vector3 direction);
// How far `wanted` lies from `current`, in degrees each way (yaw wrapped).
ViewAngles angleError(ViewAngles current, ViewAngles wanted);
// The drag that turns the view from `current` towards `wanted` this frame by at most `maxTurn` degrees
// each way; no drag without sensitivity.
LookAxes lookToward(ViewAngles current, ViewAngles wanted, float sensitivity, float maxTurn);
// Where to aim at a target seen at `target` moving at `velocity` (metres per second), `leadSeconds` ahead.
Vector3 leadPoint(Vector3 target, Vector3 velocity, float leadSeconds);

// Follows a target's observed position from frame to frame into a smoothed velocity, as an eye judges
// how fast something moves. A jump of more than `MaxSpeed` (a copy placed, a body thrown) restarts it.
class MotionEstimate {
  public:
    static constexpr float MaxSpeed = 30.f;   // metres per second
    static constexpr float Smoothing = 0.5f;  // weight of the newest frame's velocity

    void observe(Vector3 position, double time);
    void reset() {
        seen_ = false;
        velocity_ = Vector3::zero();
    }
    Vector3 velocity() const { return velocity_; }

  private:
    bool seen_ = false;
    Vector3 last_;
    double lastTime_ = 0.0;
    Vector3 velocity_;
};

}  // namespace salvo
