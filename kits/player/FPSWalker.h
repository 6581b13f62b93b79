#pragma once
// The player's legs: a capsule moved on the physics world by the movement stick as a kinematic character.
// It walks, sprints (forward only, standing), crouches and goes prone (each stance with its capsule height,
// eye height and speed), jumps, falls under gravity, climbs steps up to `stepHeight` and slopes up to
// `slopeLimit`, stops at walls and slides along them, and leans left and right from a standing or crouched
// stance. The camera reads its state every frame (eye height, lean, stance, falling distance); it traces
// its landings and stance changes.
//
// The object needs a CapsuleCollider (its height and centre follow the stance) and, so that triggers see
// the player, a kinematic Rigidbody. Put the player on a layer of its own: the walker never meets colliders
// on its own layer.

#include "engine/handle/Ref.h"
#include "engine/math/Vector3.h"
#include "engine/physics/LayerMask.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/TypeBuilder.h"

namespace salvo {

class CapsuleCollider;
class PlayerInput;

enum class Stance { Standing, Crouched, Prone };

class FPSWalker : public Behaviour {
  public:
    // Speeds in metres per second.
    float walkSpeed = 4.f;
    float sprintSpeed = 7.f;
    float crouchSpeed = 2.f;
    float proneSpeed = 1.f;
    float jumpSpeed = 5.f;    // upward speed of a jump
    float gravity = 20.f;     // metres per second squared, downward
    float stepHeight = 0.4f;  // metres: anything lower is stepped onto
    float slopeLimit = 45.f;  // degrees: steeper ground is not stood on
    float radius = 0.4f;
    float standingHeight = 1.8f;  // capsule height per stance, metres
    float crouchedHeight = 1.2f;
    float proneHeight = 0.6f;
    float standingEyeHeight = 1.6f;  // eye above the feet per stance, metres
    float crouchedEyeHeight = 1.0f;
    float proneEyeHeight = 0.4f;
    float leanDistance = 0.4f;     // sideways shift of the lean point at a full lean, metres
    float leanSpeed = 4.f;         // lean amount per second (a full lean is 1)
    float cameraDampSpeed = 0.1f;  // smoothing time of the camera's eye height, seconds
    int collisionMask = -1;        // layer bits; -1 is every layer
    ObjectRef mainObject;          // the player's main object (the camera checks the player sits under it)
    ObjectRef leanPoint;           // moved sideways by the lean (the look pivot's parent)
    ObjectRef leanCollider;        // moved sideways with it, so the leaning head is hit where it is

    // State, read by the camera and the weapons.
    Stance stance = Stance::Standing;
    bool grounded = false;
    bool jumping = false;
    bool moving = false;
    bool sprinting = false;
    bool swimming = false;         // set by a water zone; nothing else does
    float sidewaysInput = 0.f;     // the movement stick's x, -1 .. 1
    float fallingDistance = 0.f;   // metres fallen since the highest point of this time in the air
    float eyeHeightTarget = 1.6f;  // of the current stance
    float leanAmount = 0.f;        // -1 full left .. 1 full right
    float leanOffset = 0.f;        // metres, sideways, + right
    double dropTime = 0.0;         // scaled time the walker last left the ground
    Vector3 velocity;              // metres per second; y from gravity and jumps

    bool crouched() const { return stance == Stance::Crouched; }
    bool prone() const { return stance == Stance::Prone; }
    float capsuleHeight() const;
    float eyeHeight() const;  // of the current stance

    // The stance asked for: taken when there is head room for it (lower stances always are).
    bool setStance(Stance wanted);
    // Moves the player at once to the destination's position (the look keeps its heading), at rest, and
    // tells the view to follow at once (the scene's ViewFollower).
    void Teleport(ObjectRef destination);

    void start() override;
    void update() override;

    static void describe(TypeBuilder<FPSWalker>& type);

  private:
    float stanceSpeed() const;
    LayerMask mask() const;
    void fitCapsule();
    void moveLean(float dt);

    Ref<PlayerInput> input_;
    Ref<CapsuleCollider> capsule_;
    float highest_ = 0.f;  // feet height at the top of this time in the air
    Vector3 leanPointBase_;
    Vector3 leanColliderBase_;
};

}  // namespace salvo
