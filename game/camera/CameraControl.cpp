/*
 * Places and turns the player's camera in first or third person. Each running frame reads the
 * camera button, lets some weapons force first person while aiming, smooths a view point that
 * trails the player, and then hands that point to one of two view methods. thirdPersonActive is
 * the view wanted and tpState the view last set up; when they differ, the chosen view method runs
 * its one-time entry step. The camera hangs under a pivot, whose MouseLook holds yaw and pitch
 * across both views.
 */
#include "game/camera/CameraControl.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "engine/animation/Animator.h"
#include "engine/core/Clock.h"
#include "engine/math/Smoothing.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/runtime/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "game/camera/CameraPoseTrace.h"
#include "kits/player/CameraAnimation.h"
#include "kits/player/FPSWalker.h"
#include "kits/player/GunSway.h"
#include "kits/player/IronSights.h"
#include "kits/player/MouseLook.h"
#include "kits/player/PlayerCharacter.h"
#include "kits/player/PlayerHealth.h"
#include "kits/player/PlayerInput.h"
#include "kits/player/WeaponBehaviour.h"
#include "kits/player/WeaponsManager.h"
#include "kits/player/WorldRecenter.h"

namespace salvo {

namespace {

constexpr float Unlimited = SmoothDamp::Unlimited;
// Scales with the frame time: at 60 frames a second the limit is 0.5 s.
constexpr float TapFrames = 30.f;      // a release within this many frame times of the press is a tap
constexpr double HoldTime = 0.2;       // seconds held before the camera orbits freely
constexpr double TeleportTime = 0.75;  // seconds the view follows a moved player without smoothing

}  // namespace

void CameraControl::describe(TypeBuilder<CameraControl>& type) {
    type.field("playerObj", &CameraControl::playerObj)
        .field("thirdPersonActive", &CameraControl::thirdPersonActive)
        .field("allowThirdPerson", &CameraControl::allowThirdPerson)
        .field("allowFirstPerson", &CameraControl::allowFirstPerson)
        .field("offset", &CameraControl::offset)
        .field("minZoom", &CameraControl::minZoom)
        .field("maxZoom", &CameraControl::maxZoom)
        .field("verticalMin", &CameraControl::verticalMin)
        .field("verticalMax", &CameraControl::verticalMax)
        .field("camSmoothSpeed", &CameraControl::camSmoothSpeed)
        .field("sphereSizeTpCol", &CameraControl::sphereSizeTpCol)
        .field("rayTestPadding", &CameraControl::rayTestPadding)
        .field("fpZoomHeadHeight", &CameraControl::fpZoomHeadHeight)
        .field("tpModeSwitchZoomDist", &CameraControl::tpModeSwitchZoomDist)
        .field("landTime", &CameraControl::landTime)
        .field("landAmt", &CameraControl::landAmt)
        .field("returnSpeedAmt", &CameraControl::returnSpeedAmt)
        .field("clipMask", &CameraControl::clipMask)
        .field("constantLooking", &CameraControl::constantLooking)
        .field("viewUnderwater", &CameraControl::viewUnderwater)
        .field("CameraAnglesAnim", &CameraControl::CameraAnglesAnim)
        .field("tpState", &CameraControl::tpState)
        .field("tpSwitching", &CameraControl::tpSwitching)
        .field("tpScopeState", &CameraControl::tpScopeState)
        .field("tpPressState", &CameraControl::tpPressState)
        .field("rotating", &CameraControl::rotating)
        .field("idleRotating", &CameraControl::idleRotating)
        .field("rotated", &CameraControl::rotated)
        .field("angleState", &CameraControl::angleState)
        .field("zoomDistance", &CameraControl::zoomDistance)
        .field("smoothedDistance", &CameraControl::smoothedDistance)
        .field("targetDistance", &CameraControl::targetDistance)
        .field("currentDistance", &CameraControl::currentDistance)
        .field("zoomState", &CameraControl::zoomState)
        .field("previousZoomDist", &CameraControl::previousZoomDist)
        .field("horizontal", &CameraControl::horizontal)
        .field("vertical", &CameraControl::vertical)
        .field("camRotation", &CameraControl::camRotation)
        .field("direction", &CameraControl::direction)
        .field("offsetAmt", &CameraControl::offsetAmt)
        .field("targetPos", &CameraControl::targetPos)
        .field("tempLerpPos", &CameraControl::tempLerpPos)
        .field("lerpSpeedAmt", &CameraControl::lerpSpeedAmt)
        .field("camPos", &CameraControl::camPos)
        .field("targetPos2", &CameraControl::targetPos2)
        .field("dampOrg", &CameraControl::dampOrg)
        .field("stancePos", &CameraControl::stancePos)
        .field("stancePosAmt", &CameraControl::stancePosAmt)
        .field("rollAmt", &CameraControl::rollAmt)
        .field("lookRollAmt", &CameraControl::lookRollAmt)
        .field("deltaAmt", &CameraControl::deltaAmt)
        .field("landState", &CameraControl::landState)
        .field("landValue", &CameraControl::landValue)
        .field("gunDown", &CameraControl::gunDown)
        .field("weaponObj", &CameraControl::weaponObj);
}

// fmod keeps the sign, so 370 becomes 10 and -370 becomes -10 before the limits apply. With limits
// of -360 and 360 only the wrapping has an effect.
float CameraControl::ClampAngle(float angle, float min, float max) {
    return std::clamp(std::fmod(angle, 360.f), min, max);
}

// Returns a correction to add to the zoom distance, not a distance: 0 when the way is clear,
// negative when something is in the way. With zoomDistance 4, a hit at 1.5 and padding 0.2 the
// result is -2.3, which leaves the camera 1.7 from the target.
float CameraControl::AdjustLineOfSight(Vector3 target, Vector3 along) const {
    PhysicsSystem* physics = engine().system<PhysicsSystem>();
    if (physics == nullptr || along.sqrMagnitude() == 0.f) {
        return 0.f;
    }
    const std::optional<RaycastHit> hit = physics->sphereCast(
        target, sphereSizeTpCol, along, std::max(0.f, zoomDistance), static_cast<LayerMask>(clipMask));
    // Objects with these two tags never pull the camera in.
    if (hit && hit->object && !hit->object->compareTag("Usable") && !hit->object->compareTag("NoHitMark")) {
        return hit->distance - zoomDistance + rayTestPadding;
    }
    return 0.f;
}

// The order matters: the weapon object comes from PlayerHealth, and the sway and weapons manager
// are then looked up on it. The player character may be absent, so later uses test for it.
void CameraControl::start() {
    player_ = playerObj->getComponent<PlayerHealth>();
    weaponObj = player_->weaponObj;
    const ObjectRef pivot = gameObject().parent();
    look_ = pivot->getComponent<MouseLook>();
    anim_ = pivot->getComponent<CameraAnimation>();
    sway_ = weaponObj->getComponent<GunSway>();
    weapons_ = weaponObj->getComponent<WeaponsManager>();
    walker_ = playerObj->getComponent<FPSWalker>();
    sights_ = playerObj->getComponent<IronSights>();
    input_ = playerObj->getComponent<PlayerInput>();
    recenter_ = playerObj->getComponent<WorldRecenter>();
    playerCharacter_ = playerObj->getComponentInChildren<PlayerCharacter>(true);
    playerCharacterObj_ = playerCharacter_ ? playerCharacter_->object() : ObjectRef();
    animator_ = gameObject().getComponent<Animator>();
    // offsetAmt is a working copy that the switch to first person bends; offset keeps the
    // configured value to return to.
    offsetAmt = offset;
    currentDistance = 0.f;
    zoomDistance = 0.f;
}

bool CameraControl::aiming() const {
    return player_->zoomed;
}

// Moves all three points at once so that no smoothing distance is left to cover. The time stamp
// then keeps follow() at zero smoothing time, and landingDip() from moving the gun, for
// TeleportTime seconds.
void CameraControl::playerTeleported(Vector3 position) {
    movingTime = engine().clock().time();
    tempLerpPos = position;
    camPos = position;
    targetPos = position;
}

void CameraControl::update() {
    const Clock& clock = engine().clock();
    const double now = clock.time();
    const auto dt = static_cast<float>(clock.deltaTime());
    // Paused or zero-length frames are skipped because the steps below divide by the time scale
    // and smooth over the frame time.
    if (clock.timeScale() > 0.0 && dt > 0.f && clock.smoothDeltaTime() > 0.0 && now > 0.0) {
        // Fetched anew each frame since the player can change weapons; it may be null, and later
        // steps check for that.
        weapon_ = weapons_->currentWeaponBehaviour();                              // B
        followCameraButton(now, dt);                                               // C
        applyScopeRule(now);                                                       // D
        if (animator_ && animator_->currentStateInfo(0).normalizedTime > 0.99f) {  // E
            // firstPersonView() adds these angles every frame, so the last values of a finished
            // animation would otherwise keep turning the camera.
            CameraAnglesAnim = Vector3{};
        }
        // Has to come before the view methods, which build on the camPos it computes, and after
        // the two steps above, which settle thirdPersonActive.
        follow(now);  // F to I
        if (thirdPersonActive) {
            thirdPersonView(now);  // J
        } else {
            firstPersonView(now);  // K
        }
        if (const CameraPoseTrace* poses = engine().system<CameraPoseTrace>();
            poses != nullptr && clock.frameCount() % poses->everyFrames() == 0) {
            tracePose();
        }
    }
    landingDip(now);  // L
}

// Tells three gestures apart. A press in first person enters third person at once, holding for
// over 0.2 s without aiming starts an orbit, and a tap in third person starts the move back to
// first person. tpPressState marks a press as dealt with, so releasing the press that entered
// third person does not leave it again.
void CameraControl::followCameraButton(double now, float dt) {
    if (!allowThirdPerson) {
        return;
    }
    if (input_->cameraTogglePressed()) {
        tpPressTime = now;
        tpPressState = false;
        if (!thirdPersonActive) {
            thirdPersonActive = true;  // entered on the press itself
            tpPressState = true;
        }
    }
    if (input_->cameraToggleHeld()) {
        if (now > tpPressTime + HoldTime && !aiming()) {
            rotating = true;
        }
        // Everything below is release handling and must wait until the button is up.
        return;
    }
    if (now < tpPressTime + TapFrames * dt && !tpPressState) {
        if (!thirdPersonActive) {
            thirdPersonActive = true;
        } else if (allowFirstPerson && !tpSwitching) {
            // Only requests the switch; thirdPersonView() first draws the camera in and then
            // clears thirdPersonActive.
            tpSwitching = true;
        }
    }
    rotating = false;
    if (idleRotating) {
        rotated = false;
    }
    // Makes the tap test above run once per press, although this code is reached on every frame
    // with the button up.
    tpPressState = true;
}

// Lends first person to a weapon that needs it for aiming. tpScopeState remembers that the view
// was borrowed, so lowering the sights returns to third person, while a player who aimed from
// first person stays there.
void CameraControl::applyScopeRule(double now) {
    if (!weapon_ || !weapon_->fpZoomInThirdPerson) {
        tpScopeState = false;
        return;
    }
    // A weapon just switched to must pass its readyTime before the view changes.
    if (aiming() && thirdPersonActive && now > weapons_->lastWeaponSwitchTime + weapon_->readyTime) {
        tpScopeState = true;
        thirdPersonActive = false;
    }
    if (tpScopeState && !aiming()) {
        thirdPersonActive = true;
        tpScopeState = false;
    }
}

// Computes camPos, the point both views are built on. Position, eye height and stance offset are
// smoothed separately, so a crouch does not disturb how the view trails the player.
void CameraControl::follow(double now) {
    const Clock& clock = engine().clock();
    const auto dt = static_cast<float>(clock.deltaTime());
    const auto smoothDt = static_cast<float>(clock.smoothDeltaTime());
    const Transform& player = playerObj->transform();
    // F: the wanted view point.
    targetPos = player.position();
    if (!thirdPersonActive) {
        // Leaning moves the view point sideways in first person only.
        targetPos += player.right() * walker_->leanOffset;
    }
    // G: following it.
    if (recenter_ && now < recenter_->lastRecenterTime + 0.1 * clock.timeScale()) {
        // When the world is shifted the smoothed point is still in the old coordinates; without
        // this snap the view would slide across the whole shift.
        tempLerpPos = player.position();
    } else if (now < movingTime + TeleportTime) {
        lerpSpeedAmt = 0.f;
    } else {
        const ObjectRef parent = playerObj->parent();
        const bool inPlace = player_->removePrefabRoot ? !parent : (parent && parent == walker_->mainObject);
        // Despite its name this is a smoothing time: larger values trail more. It changes by at
        // most dt per frame, so after a teleport the lag grows back gradually. A player attached
        // to some other parent gets a time near 0.01, which keeps the view tight on them.
        lerpSpeedAmt = moveTowards(lerpSpeedAmt, inPlace ? camSmoothSpeed : 0.01f, dt);
    }
    tempLerpPos = smoothDamp(tempLerpPos, targetPos, viewPointVelocity_, lerpSpeedAmt, Unlimited, smoothDt);
    dampOrg = smoothDamp(dampOrg, walker_->eyeHeightTarget, eyeHeightVelocity_, walker_->cameraDampSpeed,
                         Unlimited, smoothDt);
    // H: the stance offset.
    if (walker_->crouched() && walker_->moving) {
        // Crouching counts only while moving. With offsetAmt.y at 0.2 the offset is 0.1 here,
        // -0.14 when prone and -0.06 when aiming in water.
        stancePos = offsetAmt.y * 0.5f;
    } else if (walker_->prone()) {
        stancePos = offsetAmt.y * -0.7f;
    } else if (walker_->swimming && aiming()) {
        stancePos = offsetAmt.y * -0.3f;
    } else {
        stancePos = 0.f;
    }
    // Closes about a fifteenth of the remaining gap per frame at 60 frames a second.
    stancePosAmt = lerp(stancePosAmt, stancePos, dt * 4.f);
    // I: the view point.
    if (thirdPersonActive) {
        // Third person uses the stance offset; first person below uses the damped eye height and
        // the bob instead.
        camPos = tempLerpPos + player.up() * stancePosAmt;
    } else {
        camPos = tempLerpPos + player.right() * (anim_->camPosAnim.x * sights_->camPosBobAmt.x) +
                 Vector3::up() * (dampOrg + anim_->camPosAnim.y * sights_->camPosBobAmt.y);
    }
}

// Sets the camera behind camPos. The final distance is the sum of smoothedDistance, the eased
// zoom, and currentDistance, the correction for obstacles.
void CameraControl::thirdPersonView(double now) {
    const Clock& clock = engine().clock();
    const auto dt = static_cast<float>(clock.deltaTime());
    const auto smoothDt = static_cast<float>(clock.smoothDeltaTime());
    const auto timeScale = static_cast<float>(clock.timeScale());
    Transform& pivot = gameObject().parent()->transform();
    Transform& camera = transform();
    const Transform& player = playerObj->transform();

    // J1: entering.
    if (!tpState) {
        // Starts from the yaw and rotation the pivot already has, so the view does not jump. The
        // camera begins just inside tpModeSwitchZoomDist and eases out to 65% of maxZoom, for
        // example 2.6 when maxZoom is 4.
        look_->movedTime = now;
        look_->rotationX = pivot.eulerAngles().y;
        camRotation = pivot.rotation();
        currentDistance = 0.f;
        smoothedDistance = tpModeSwitchZoomDist - (walker_->sprinting ? 0.35f : 0.2f);
        zoomDistance = maxZoom * 0.65f;
        sway_->setEnabled(false);
        tpState = true;
        engine().trace("camera.view", {{"view", "third person"}});
    }
    // J2, J3.
    weaponObj->transform().setRotation(camera.rotation());
    look_->thirdPerson = true;
    horizontal = look_->rotationX;
    vertical = ClampAngle(look_->rotationY + look_->recoilY, verticalMin, verticalMax);
    horizontal = ClampAngle(horizontal, -360.f, 360.f);
    // J4 to J7.
    smoothedDistance = lerp(smoothedDistance, zoomDistance, smoothDt * 9.f);
    targetPos2 = camPos + player.up() * offsetAmt.y * 1.25f;
    // The division by timeScale keeps turning responsive in slow motion: smoothDt 1/60 at scale 1
    // and smoothDt 1/120 at scale 0.5 both give a blend of 0.35.
    camRotation = Quaternion::slerp(camRotation, Quaternion::fromEuler(-vertical, horizontal, 0.f),
                                    smoothDt * 0.35f * 60.f / timeScale);
    // The side offset is divided by the distance here and multiplied by it again when the camera
    // is placed, so 0.5 at distance 4 becomes 0.125 and then 0.5 once more. The test avoids
    // dividing by the zero that a finished switch leaves behind.
    if (smoothedDistance != 0.f) {
        direction = camRotation * (-Vector3::forward() - Vector3::right() * offsetAmt.x / smoothedDistance);
    }
    // J8: the distance.
    if (tpSwitching) {
        // Eases the camera towards the head: the side offset goes to 0, the height to
        // fpZoomHeadHeight and the zoom to tpModeSwitchZoomDist.
        offsetAmt.x = lerp(offsetAmt.x, 0.f, smoothDt * 6.f);
        offsetAmt.y = lerp(offsetAmt.y, fpZoomHeadHeight, smoothDt * 6.f);
        zoomDistance = tpModeSwitchZoomDist;
        currentDistance = smoothDamp(currentDistance, 0.f, distanceVelocity_, 0.075f, Unlimited, dt);
        // The easing only approaches its goal, so the switch ends within 0.2 of it. The rest of
        // this method still runs at distance 0, and firstPersonView() takes over on the next
        // frame.
        if (smoothedDistance < tpModeSwitchZoomDist + 0.2f) {
            currentDistance = 0.f;
            smoothedDistance = 0.f;
            targetDistance = 0.f;
            zoomDistance = 0.f;
            if (playerCharacter_) {
                playerCharacter_->lastFirstPersonSwitchTime = now;
            }
            thirdPersonActive = false;
            tpSwitching = false;
        }
    } else {
        targetDistance = AdjustLineOfSight(targetPos2, direction);
        // Easing in is capped so the camera is never more than 0.5 beyond the corrected distance:
        // a target of -2.3 forces at least -1.8 at once and smooths the remainder. Moving back out
        // is smoothed throughout.
        currentDistance =
            std::min(targetDistance + 0.5f,
                     smoothDamp(currentDistance, targetDistance, distanceVelocity_, 0.15f, Unlimited, dt));
        offsetAmt =
            Vector3{lerp(offsetAmt.x, offset.x, smoothDt * 6.f), lerp(offsetAmt.y, offset.y, smoothDt * 6.f),
                    lerp(offsetAmt.z, offset.z, smoothDt * 6.f)};
        if (aiming()) {
            // Saves the zoom once, on the first aiming frame; saving it again later would
            // overwrite it with minZoom.
            if (!zoomState) {
                previousZoomDist = zoomDistance;
                zoomState = true;
            }
            // A weapon with a meleeSwingDelay keeps its zoom distance while aiming.
            if (weapon_ && now > weapons_->lastWeaponSwitchTime + weapon_->readyTime &&
                weapon_->meleeSwingDelay == 0.f) {
                zoomDistance = minZoom;
            }
        } else {
            if (zoomState) {
                zoomDistance = previousZoomDist;
                zoomState = false;
            }
            if (rotating) {
                // The wheel zooms only during an orbit; a reading of 0.1 brings the camera 0.5
                // closer, within the zoom limits.
                zoomDistance = std::clamp(zoomDistance - 5.f * input_->scrollWheel(), minZoom, maxZoom);
            }
        }
    }
    // J9: aim-follow or free orbit.
    const bool moving = input_->moveX() != 0.f || input_->moveY() != 0.f;
    // Moving, attacking, throwing or aiming ties the pivot to the view. For weapon fire this lasts
    // 0.1 s past releaseTimer.
    const bool aimFollow =
        !rotating && (moving || input_->fireHeld() || input_->grenadeHeld() || input_->meleePressed() ||
                      (weapon_ && now < weapon_->releaseTimer + 0.1) || weapons_->offhandThrowActive ||
                      constantLooking || (playerCharacter_ && playerCharacter_->constantLooking) || aiming());
    // When following the aim, the pivot is moved and carries the camera with it; in an orbit the
    // camera moves alone and the pivot stays as it is.
    Transform* moved = &pivot;
    if (aimFollow) {
        if (!angleState) {
            if (rotated) {
                // The player moved during the orbit, so the look yaw returns to the pivot's
                // heading instead of keeping the orbit's.
                look_->rotationX = pivot.eulerAngles().y;
                rotated = false;
            }
            // An orbit leaves the camera away from its pivot. Putting it back on the pivot removes
            // that local offset, which would otherwise be added to every pivot move.
            camera.setPosition(pivot.position());
            camera.setRotation(pivot.rotation());
            angleState = true;
        }
        idleRotating = false;
        look_->idleOrbit = false;
        pivot.setRotation(camRotation);
    } else {
        if (angleState) {
            pivot.setRotation(camera.rotation());
            angleState = false;
        }
        if (rotating && moving) {
            rotated = true;
            idleRotating = false;
        } else {
            idleRotating = true;
        }
        look_->idleOrbit = true;
        camera.setRotation(camRotation);
        moved = &camera;
    }
    // J10, J11.
    moved->setPosition(camPos + direction * (currentDistance + smoothedDistance) + player.up() * offsetAmt.y);
    if (!walker_->moving) {
        sights_->sideOffset = 0.f;
        sights_->raiseOffset = 0.f;
    }
}

// Puts pivot and camera on the view point, then tilts the camera relative to the pivot with
// animation, bob, lean and roll.
void CameraControl::firstPersonView(double now) {
    const Clock& clock = engine().clock();
    const auto dt = static_cast<float>(clock.deltaTime());
    const auto timeScale = static_cast<float>(clock.timeScale());
    Transform& pivot = gameObject().parent()->transform();
    Transform& camera = transform();

    // K1: leaving third person.
    if (tpState) {
        // Hands the last third-person angles to MouseLook so the view direction carries over. The
        // recoil is cleared because vertical already includes recoilY, which would otherwise count
        // twice.
        look_->movedTime = now;
        look_->setEnabled(false);
        pivot.setRotation(Quaternion::fromEuler(-vertical, horizontal, 0.f));
        camera.setRotation(pivot.rotation());
        look_->setEnabled(true);
        look_->rotationX = horizontal;
        look_->rotationY = vertical;
        look_->horizontalDelta = 0.f;
        look_->recoilX = 0.f;
        look_->recoilY = 0.f;
        look_->xQuaternion = Quaternion::identity();
        look_->yQuaternion = Quaternion::identity();
        look_->originalRotation = Quaternion::identity();
        sway_->setEnabled(true);
        sway_->localRaise = 0.f;
        sway_->localSide = 0.f;
        tpState = false;
        engine().trace("camera.view", {{"view", "first person"}});
    }
    // K2, K3.
    pivot.setPosition(camPos);
    camera.setPosition(camPos);
    look_->thirdPerson = false;
    if (clock.timeSinceSceneLoad() < 1.0) {
        // At 60 frames a second this removes about half of any leftover tilt per frame during the
        // scene's first second.
        returnSpeedAmt = 32.f;
    } else {
        returnSpeedAmt = viewUnderwater ? sights_->swimRollReturnSpeed : sights_->rollReturnSpeed;
    }
    // K4: rolls.
    if (walker_->sprinting) {
        rollAmt = sights_->sprintStrafeRoll;
        // Has no effect at normal speed. At half speed with slowMoLookRoll 1 it gives -500, and
        // the walking case below -250.
        lookRollAmt = (1.f - timeScale) * -1000.f * sights_->slowMoLookRoll;
    } else {
        rollAmt = sights_->walkStrafeRoll;
        // Being under water takes precedence over slow motion.
        if (viewUnderwater) {
            lookRollAmt = sights_->swimLookRoll * -100.f;
        } else if (timeScale < 1.f) {
            lookRollAmt = (1.f - timeScale) * -500.f * sights_->slowMoLookRoll;
        } else {
            lookRollAmt = sights_->lookRoll * -100.f;
        }
    }
    // K5 to K7.
    camera.setLocalRotation(
        Quaternion::slerp(camera.localRotation(), Quaternion::identity(), dt * returnSpeedAmt));
    // Gives 1.25 at 60 frames a second; the clamp holds a very long frame to 75.
    deltaAmt = std::clamp(dt, 0.f, 1.f) * 75.f;
    // Read after the pull towards zero above, so each frame adds its share to what is left of the
    // earlier tilt.
    const Vector3 e = camera.localEulerAngles();
    const Vector3 angle = anim_->camAngleAnim;
    const Vector3 bob = sights_->camAngleBobAmt;
    const float turn = dt * returnSpeedAmt;
    const float pitch = e.x - angle.y * bob.y * deltaAmt + deltaAmt * CameraAnglesAnim.x;
    const float yaw = e.y - angle.x * bob.x * deltaAmt + deltaAmt * CameraAnglesAnim.y;
    // The added roll and the pull back both scale with returnSpeedAmt, so a steady lean settles
    // instead of growing: leanAmount 1 ends near -3 degrees whatever the return speed.
    const float roll = e.z - angle.z * bob.z * deltaAmt + deltaAmt * CameraAnglesAnim.z -
                       3.f * walker_->leanAmount * turn - walker_->sidewaysInput * rollAmt * turn -
                       sights_->sideOffset * lookRollAmt * turn;
    camera.setLocalRotation(Quaternion::fromEuler(pitch, yaw, roll));
}

// Lowers the gun after a landing and raises it again, down for the first half of landTime and up
// for the second. With landTime 0.3 and landAmt 1 landValue reaches about -0.15 and comes back.
void CameraControl::landingDip(double now) {
    const auto dt = static_cast<float>(engine().clock().deltaTime());
    // Falls shorter than 1.25 still count as grounded, so steps and small drops cause no dip.
    const bool grounded = walker_->fallingDistance < 1.25f && !walker_->jumping;
    if (grounded && !landState) {
        landStartTime = now;
        landState = true;
    }
    // A new dip is possible only after leaving the ground once the current one has run out, so
    // quick hops do not restart it.
    if (!grounded && landState && now > landStartTime + landTime) {
        landState = false;
    }
    if (now < landStartTime + landTime) {
        // The cap of 0.1 keeps a single long frame from making a large jump.
        const float step = landAmt * std::min(0.1f, dt);
        landValue += now <= landStartTime + landTime * 0.5 ? -step : step;
    } else {
        // Steps follow the frame time and rarely cancel out exactly; the reset clears the
        // remainder.
        landValue = 0.f;
    }
    // A landValue of -0.15 lowers the gun by 0.045, or by 0.015 while aiming.
    gunDown = landValue * (aiming() ? 0.1f : 0.3f);
    sights_->jumpAmt = now > movingTime + TeleportTime ? gunDown : 0.f;
}

void CameraControl::tracePose() const {
    const Vector3 p = transform().position();
    const Vector3 r = transform().eulerAngles();
    engine().trace("camera.pose", {{"view", thirdPersonActive ? "third person" : "first person"},
                                   {"position", {p.x, p.y, p.z}},
                                   {"rotation", {r.x, r.y, r.z}}});
}

}  // namespace salvo
