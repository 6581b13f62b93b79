#pragma once
// The player's main camera: places and turns it every frame, in a first-person view from the player's eyes
// (eye-height smoothing, head bob, camera-angle animations, lean and strafe roll) or a third-person view
// that orbits behind and beside the player at a zoomable distance, pulls in when scenery blocks the line of
// sight, zooms in while the player aims, and orbits freely while the player is idle or holds the camera
// button. It reads the player kit's walker, input, player, weapons, look, iron sights and camera animation
// every frame and writes a few of their values back, so that the kit's aim, sway and body agree with the
// view. Enemies find the player through it (playerObj, weaponObj).
//
// Arrangement: on the main camera, which carries an Animator; its parent is the look pivot (MouseLook,
// CameraAnimation); playerObj carries the PlayerHealth, FPSWalker, IronSights and PlayerInput (and maybe a
// WorldRecenter, and a PlayerCharacter below it); the weapon object, PlayerHealth::weaponObj, carries the
// GunSway and the WeaponsManager.

#include "engine/handle/Ref.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/TypeBuilder.h"
#include "kits/player/ViewFollower.h"

namespace salvo {

class Animator;
class CameraAnimation;
class FPSWalker;
class GunSway;
class IronSights;
class MouseLook;
class PlayerCharacter;
class PlayerHealth;
class PlayerInput;
class WeaponBehaviour;
class WeaponsManager;
class WorldRecenter;

class CameraControl : public Behaviour, public ViewFollower {
  public:
    // Settings.
    ObjectRef playerObj;
    bool thirdPersonActive = false;
    bool allowThirdPerson = true;
    bool allowFirstPerson = true;
    Vector3 offset;  // third-person offset: x sideways, y height (z unused)
    float minZoom = 1.45f;
    float maxZoom = 10.f;
    float verticalMin = -25.f;  // degrees
    float verticalMax = 85.f;
    float camSmoothSpeed = 0.075f;  // seconds
    float sphereSizeTpCol = 0.3f;   // metres
    float rayTestPadding = -0.5f;
    float fpZoomHeadHeight = 1.27f;
    float tpModeSwitchZoomDist = 0.65f;
    float landTime = 0.35f;  // seconds
    float landAmt = 1.f;     // per second
    float returnSpeedAmt = 4.f;
    int clipMask = -1;  // layer bits; -1 is every layer
    bool constantLooking = false;
    bool viewUnderwater = false;
    double movingTime = 0.0;  // scaled seconds
    Vector3 CameraAnglesAnim;

    // View state.
    bool tpState = false;
    bool tpSwitching = false;
    bool tpScopeState = false;
    // Button state.
    double tpPressTime = 0.0;
    bool tpPressState = true;
    // Orbit state.
    bool rotating = false;
    bool idleRotating = false;
    bool rotated = false;
    bool angleState = false;
    // Distances.
    float zoomDistance = 0.f;
    float smoothedDistance = 0.f;
    float targetDistance = 0.f;
    float currentDistance = 0.f;
    bool zoomState = false;
    float previousZoomDist = 0.f;
    // Orbit.
    float horizontal = 0.f;
    float vertical = 0.f;
    Quaternion camRotation = Quaternion::identity();
    Vector3 direction;
    Vector3 offsetAmt;
    // View point.
    Vector3 targetPos = Vector3::one();
    Vector3 tempLerpPos = Vector3::one();
    float lerpSpeedAmt = 0.f;
    Vector3 camPos;
    Vector3 targetPos2;
    float dampOrg = 0.f;
    float stancePos = 0.f;
    float stancePosAmt = 0.f;
    // First-person roll.
    float rollAmt = 0.f;
    float lookRollAmt = 0.f;
    float deltaAmt = 0.f;
    // Landing dip.
    bool landState = false;
    double landStartTime = 0.0;
    float landValue = 0.f;
    float gunDown = 0.f;

    ObjectRef weaponObj;  // from the player component, at set-up

    // The remainder of angle / 360 with the sign of angle, clamped to min .. max.
    static float ClampAngle(float angle, float min, float max);
    // The line-of-sight correction for a cast from target along direction: 0 when clear, negative when
    // blocked.
    float AdjustLineOfSight(Vector3 target, Vector3 direction) const;

    void start() override;
    void update() override;
    void playerTeleported(Vector3 position) override;

    static void describe(TypeBuilder<CameraControl>& type);

  private:
    void followCameraButton(double now, float dt);
    void applyScopeRule(double now);
    void follow(double now);
    void thirdPersonView(double now);
    void firstPersonView(double now);
    void landingDip(double now);
    bool aiming() const;
    void tracePose() const;

    Ref<PlayerHealth> player_;
    Ref<MouseLook> look_;
    Ref<CameraAnimation> anim_;
    Ref<GunSway> sway_;
    Ref<WeaponsManager> weapons_;
    Ref<FPSWalker> walker_;
    Ref<IronSights> sights_;
    Ref<PlayerInput> input_;
    Ref<WorldRecenter> recenter_;
    Ref<Animator> animator_;
    ObjectRef playerCharacterObj_;
    Ref<PlayerCharacter> playerCharacter_;
    Ref<WeaponBehaviour> weapon_;
    Vector3 viewPointVelocity_;
    float eyeHeightVelocity_ = 0.f;
    float distanceVelocity_ = 0.f;
};

}  // namespace salvo
