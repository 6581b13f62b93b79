/*
 * Moves the player's capsule once per frame and keeps the stance, fall and lean state that other
 * components read. An update takes stance and jump input first, turns the stick into a horizontal
 * velocity, slides, settles the height, and leans last from the final position. The order matters:
 * until the ground cast, grounded still holds the previous frame's result (unless a jump cleared
 * it), and it decides whether steps are climbed and how far down the floor is sought. A stance
 * change refits the capsule and the eye height target together, so the next sweep uses the new
 * height.
 */
#include "kits/player/FPSWalker.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/core/Clock.h"
#include "engine/core/Log.h"
#include "engine/math/Smoothing.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/scene/EngineContext.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"
#include "kits/player/CapsuleSweep.h"
#include "kits/player/PlayerInput.h"
#include "kits/player/ViewFollower.h"

namespace salvo {

namespace {

// How far above the feet the ground cast starts in the air and at the first placement. It is far
// smaller than a step, so a falling player is not lifted onto a ledge beside the feet.
constexpr float AirborneProbe = 0.05f;  // metres

const char* stanceName(Stance stance) {
    switch (stance) {
        case Stance::Crouched:
            return "crouched";
        case Stance::Prone:
            return "prone";
        case Stance::Standing:
            break;
    }
    return "standing";
}

}  // namespace

// The stance and dropTime are not registered here, unlike the other public state.
void FPSWalker::describe(TypeBuilder<FPSWalker>& type) {
    type.field("walkSpeed", &FPSWalker::walkSpeed)
        .field("sprintSpeed", &FPSWalker::sprintSpeed)
        .field("crouchSpeed", &FPSWalker::crouchSpeed)
        .field("proneSpeed", &FPSWalker::proneSpeed)
        .field("jumpSpeed", &FPSWalker::jumpSpeed)
        .field("gravity", &FPSWalker::gravity)
        .field("stepHeight", &FPSWalker::stepHeight)
        .field("slopeLimit", &FPSWalker::slopeLimit)
        .field("radius", &FPSWalker::radius)
        .field("standingHeight", &FPSWalker::standingHeight)
        .field("crouchedHeight", &FPSWalker::crouchedHeight)
        .field("proneHeight", &FPSWalker::proneHeight)
        .field("standingEyeHeight", &FPSWalker::standingEyeHeight)
        .field("crouchedEyeHeight", &FPSWalker::crouchedEyeHeight)
        .field("proneEyeHeight", &FPSWalker::proneEyeHeight)
        .field("leanDistance", &FPSWalker::leanDistance)
        .field("leanSpeed", &FPSWalker::leanSpeed)
        .field("cameraDampSpeed", &FPSWalker::cameraDampSpeed)
        .field("collisionMask", &FPSWalker::collisionMask)
        .field("mainObject", &FPSWalker::mainObject)
        .field("leanPoint", &FPSWalker::leanPoint)
        .field("leanCollider", &FPSWalker::leanCollider)
        .field("grounded", &FPSWalker::grounded)
        .field("jumping", &FPSWalker::jumping)
        .field("moving", &FPSWalker::moving)
        .field("sprinting", &FPSWalker::sprinting)
        .field("swimming", &FPSWalker::swimming)
        .field("sidewaysInput", &FPSWalker::sidewaysInput)
        .field("fallingDistance", &FPSWalker::fallingDistance)
        .field("eyeHeightTarget", &FPSWalker::eyeHeightTarget)
        .field("leanAmount", &FPSWalker::leanAmount)
        .field("leanOffset", &FPSWalker::leanOffset)
        .field("velocity", &FPSWalker::velocity)
        .operation<&FPSWalker::Teleport>("Teleport");
}

// Standing leaves the switch for the last return, so a value outside the enum also counts as
// standing.
float FPSWalker::capsuleHeight() const {
    switch (stance) {
        case Stance::Crouched:
            return crouchedHeight;
        case Stance::Prone:
            return proneHeight;
        case Stance::Standing:
            break;
    }
    return standingHeight;
}

float FPSWalker::eyeHeight() const {
    switch (stance) {
        case Stance::Crouched:
            return crouchedEyeHeight;
        case Stance::Prone:
            return proneEyeHeight;
        case Stance::Standing:
            break;
    }
    return standingEyeHeight;
}

// Sprinting overrides the stance, so update() must settle the flag before it asks for the speed.
float FPSWalker::stanceSpeed() const {
    if (sprinting) {
        return sprintSpeed;
    }
    switch (stance) {
        case Stance::Crouched:
            return crouchSpeed;
        case Stance::Prone:
            return proneSpeed;
        case Stance::Standing:
            break;
    }
    return walkSpeed;
}

// Clears the player's own layer from the mask; otherwise the casts could meet the player's own
// colliders.
LayerMask FPSWalker::mask() const {
    return static_cast<LayerMask>(collisionMask) & ~layerBit(gameObject().layer());
}

void FPSWalker::start() {
    input_ = gameObject().getComponent<PlayerInput>();
    capsule_ = gameObject().getComponent<CapsuleCollider>();
    // The rest positions are taken before any lean, because moveLean() rebuilds the local
    // positions from them each time.
    if (leanPoint) {
        leanPointBase_ = leanPoint->transform().localPosition();
    }
    if (leanCollider) {
        leanColliderBase_ = leanCollider->transform().localPosition();
    }
    eyeHeightTarget = eyeHeight();
    highest_ = transform().position().y;
    fitCapsule();
    // Placed on the ground, it starts there: no landing on the first frame.
    if (PhysicsSystem* physics = engine().system<PhysicsSystem>(); physics != nullptr) {
        const CapsuleSweep sweep(*physics, mask());
        grounded = sweep
                       .ground(transform().position(), CapsuleShape{radius, capsuleHeight()}, AirborneProbe,
                               stepHeight)
                       .has_value();
    }
}

void FPSWalker::fitCapsule() {
    if (capsule_) {
        capsule_->setRadius(radius);
        capsule_->setHeight(capsuleHeight());
        // The object's origin is at the feet, so the centre sits at half the height: 0.9 m
        // standing, 0.6 m crouched. The feet stay put when the stance changes.
        capsule_->setCenter(Vector3{0.f, capsuleHeight() * 0.5f, 0.f});
    }
}

// Returns false, with nothing changed, when something overhead blocks a taller stance. Asking for
// the current stance succeeds without a trace.
bool FPSWalker::setStance(Stance wanted) {
    if (wanted == stance) {
        return true;
    }
    const float wantedHeight = wanted == Stance::Standing   ? standingHeight
                               : wanted == Stance::Crouched ? crouchedHeight
                                                            : proneHeight;
    PhysicsSystem* physics = engine().system<PhysicsSystem>();
    if (wantedHeight > capsuleHeight() && physics != nullptr) {
        // Rising needs head room: the capsule's top sphere must be free to move up to the new height.
        const Vector3 top = transform().position() + Vector3::up() * (capsuleHeight() - radius);
        // From crouched to standing the sphere starts 1.2 - 0.4 = 0.8 m up and must travel 0.6 m
        // freely. It is slightly narrower than the capsule, so a wall touched at the side does not
        // count as a ceiling.
        if (physics->sphereCast(top, radius * 0.95f, Vector3::up(), wantedHeight - capsuleHeight(), mask(),
                                TriggerHits::Ignore)) {
            return false;
        }
    }
    // The stance is set first because eyeHeight() and fitCapsule() both read it.
    stance = wanted;
    eyeHeightTarget = eyeHeight();
    fitCapsule();
    engine().trace("player.stance", {{"stance", stanceName(stance)}});
    return true;
}

void FPSWalker::Teleport(ObjectRef destination) {
    if (!destination) {
        engine().log().error("FPSWalker: teleport to no object");
        return;
    }
    const Vector3 position = destination->transform().position();
    transform().setPosition(position);
    velocity = Vector3{};
    // The fall is measured afresh from the destination, so a teleport downward is not counted as a
    // fall.
    highest_ = position.y;
    fallingDistance = 0.f;
    if (const Ref<ViewFollower> view = world().findObjectOfType<ViewFollower>()) {
        view->playerTeleported(position);
    }
}

void FPSWalker::update() {
    const auto dt = static_cast<float>(engine().clock().deltaTime());
    if (!(dt > 0.f)) {
        return;
    }
    PhysicsSystem* physics = engine().system<PhysicsSystem>();
    // Without an input component the stick reads as 0: the player stands still but gravity still
    // acts.
    const float moveX = input_ ? input_->moveX() : 0.f;
    const float moveY = input_ ? input_->moveY() : 0.f;
    sidewaysInput = moveX;

    if (input_ && input_->crouchPressed()) {
        setStance(stance == Stance::Crouched ? Stance::Standing : Stance::Crouched);
    }
    if (input_ && input_->pronePressed()) {
        setStance(stance == Stance::Prone ? Stance::Standing : Stance::Prone);
    }
    if (input_ && input_->jumpPressed() && grounded) {
        // From a low stance the press is spent on standing up, which can fail for lack of head
        // room; the jump itself takes another press.
        if (stance != Stance::Standing) {
            setStance(Stance::Standing);  // a jump from a low stance stands up first
        } else {
            velocity.y = jumpSpeed;
            jumping = true;
            // Cleared at once so that the rest of this frame already treats the player as
            // airborne: no step climbing and no second dropTime below.
            grounded = false;
            dropTime = engine().clock().time();
            highest_ = transform().position().y;
        }
    }
    // Needs the ground, so horizontal speed in the air is that of the stance: a sprinting jump
    // goes from 7 to 4 m/s.
    sprinting = input_ && input_->sprintHeld() && moveY > 0.f && stance == Stance::Standing && grounded;

    Vector3 stick{moveX, 0.f, moveY};
    // A diagonal of (1, 1) has length 1.41 and is cut to 1, while a half-pushed stick keeps its
    // slower speed.
    if (stick.sqrMagnitude() > 1.f) {
        stick = stick.normalized();
    }
    moving = stick.sqrMagnitude() > 0.f;
    // The stick turns with the player's yaw only: looking down does not slow the walk.
    const Vector3 forward = Vector3{transform().forward().x, 0.f, transform().forward().z}.normalized();
    const Vector3 right = Vector3::cross(Vector3::up(), forward);
    const Vector3 wish = (right * stick.x + forward * stick.z) * stanceSpeed();
    velocity.x = wish.x;
    velocity.z = wish.z;

    Vector3 feet = transform().position();
    const CapsuleShape shape{radius, capsuleHeight()};
    // Without a physics system there is no gravity, collision or lean, only the plain move.
    if (physics == nullptr) {
        transform().setPosition(feet + velocity * dt);
        return;
    }
    const CapsuleSweep sweep(*physics, mask());
    bool blocked = false;
    // Only a grounded capsule ignores its lowest stepHeight metres; in the air the whole body is
    // stopped by walls.
    feet = sweep.slide(feet, shape, Vector3{velocity.x, 0.f, velocity.z} * dt, grounded ? stepHeight : 0.f,
                       blocked);

    // Vertical: gravity, the ceiling, then the ground (stepping up onto what is within a step).
    velocity.y -= gravity * dt;
    const float rise = velocity.y * dt;
    if (rise > 0.f) {
        // Leaving out height - 2 * radius sweeps the top sphere alone: for 1.8 m, 1.0 m is left
        // out and the centre is at 1.4 m.
        if (const auto ceiling = sweep.cast(feet, shape, Vector3::up(), rise, shape.height - 2.f * radius)) {
            feet.y += std::max(0.f, ceiling->distance - CapsuleSweep::Skin);
            velocity.y = 0.f;
        } else {
            feet.y += rise;
        }
    }
    const bool wasGrounded = grounded;
    // In the air the cast starts a little above the feet, so feet that ended a hair inside the floor still
    // find it (a sweep leaves out what it starts in).
    const float above = wasGrounded ? stepHeight : AirborneProbe;
    // On the ground the cast reaches a step further down, so the player follows stairs and slopes
    // instead of leaving them. Falling 0.2 m this frame, an airborne player looks down only 0.22
    // m.
    const float below = std::max(0.f, -rise) + (wasGrounded ? stepHeight : 0.f) + CapsuleSweep::Skin;
    grounded = false;
    // While rising, the floor is not sought; otherwise the first frame of a jump could snap back
    // to it.
    if (rise <= 0.f) {
        if (const auto floor = sweep.ground(feet, shape, above, below)) {
            const float slope =
                std::acos(std::clamp(floor->normal.y, -1.f, 1.f)) * 180.f / std::numbers::pi_v<float>;
            // The cast began `above` metres over the bottom sphere, so the feet touch at feet.y +
            // above - distance. With feet at 2.0, above 0.4 and distance 0.45 that is 1.95, plus
            // half a skin (0.01) of clearance.
            const float contact = feet.y + above - floor->distance + CapsuleSweep::Skin * 0.5f;
            if (slope <= slopeLimit + 1e-3f) {
                feet.y = contact;
                grounded = true;
            } else {
                // Too steep to stand on (a slope, the edge of a ledge): down to it, and the rest of the fall
                // pushes the capsule off it, so it slides down instead of sinking in.
                const float fall = std::max(0.f, feet.y + rise - contact);
                // The feet go no lower than the contact and never up: from 1.0 with a rise of
                // -0.2, a contact at 0.9 gives 0.9 and one at 1.1 leaves 1.0. Steep ground
                // therefore cannot be climbed by this snap.
                feet.y = std::min(feet.y, std::max(contact, feet.y + rise));
                const Vector3 away = Vector3{floor->normal.x, 0.f, floor->normal.z}.normalized();
                bool pushedBlocked = false;
                feet =
                    sweep.slide(feet, shape, away * (-rise - fall + CapsuleSweep::Skin), 0.f, pushedBlocked);
            }
        } else {
            feet.y += rise;
        }
    }
    if (grounded) {
        if (!wasGrounded) {
            // Reads highest_ before it is reset below; fallingDistance still holds the previous
            // frame's value here.
            engine().trace("player.landed", {{"fallingDistance", std::max(0.f, highest_ - feet.y)}});
        }
        // Without this, gravity would add up while standing, and stepping off an edge would start
        // at that speed.
        velocity.y = 0.f;
        jumping = false;
        fallingDistance = 0.f;
        highest_ = feet.y;
    } else {
        // Covers walking off an edge; a jump has already set its own time.
        if (wasGrounded) {
            dropTime = engine().clock().time();
        }
        // A jump from 0 that peaks at 0.6 and is now at 0.1 has fallen 0.5 m; on the way up the
        // distance stays 0.
        highest_ = std::max(highest_, feet.y);
        fallingDistance = highest_ - feet.y;
        sprinting = false;
    }
    // Stored before the lean, whose wall check starts from the transform's position.
    transform().setPosition(feet);
    moveLean(dt);
}

void FPSWalker::moveLean(float dt) {
    float wanted = 0.f;
    if (input_ && stance != Stance::Prone && !sprinting && grounded) {
        // Holding both sides cancels to 0. Prone, sprinting or airborne, the wanted lean stays 0
        // and the body eases upright.
        wanted = (input_->leanRightHeld() ? 1.f : 0.f) - (input_->leanLeftHeld() ? 1.f : 0.f);
    }
    // At 4 per second a full lean takes 0.25 s.
    leanAmount = moveTowards(leanAmount, wanted, leanSpeed * dt);
    float reach = leanAmount * leanDistance;
    // The head leans out no further than the wall beside it allows.
    if (PhysicsSystem* physics = engine().system<PhysicsSystem>(); physics != nullptr && reach != 0.f) {
        const Vector3 side = transform().right() * (reach > 0.f ? 1.f : -1.f);
        const Vector3 head = transform().position() + Vector3::up() * eyeHeight();
        if (const auto wall = physics->sphereCast(head, radius * 0.5f, side, std::abs(reach), mask(),
                                                  TriggerHits::Ignore)) {
            // A wall met after 0.15 m limits a 0.4 m lean to 0.13 m. Only the offset is cut, not
            // leanAmount, so the head moves out again as soon as the wall ends.
            reach = (reach > 0.f ? 1.f : -1.f) * std::max(0.f, wall->distance - CapsuleSweep::Skin);
        }
    }
    leanOffset = reach;
    if (leanPoint) {
        leanPoint->transform().setLocalPosition(leanPointBase_ + Vector3::right() * leanOffset);
    }
    if (leanCollider) {
        leanCollider->transform().setLocalPosition(leanColliderBase_ + Vector3::right() * leanOffset);
    }
}

}  // namespace salvo
