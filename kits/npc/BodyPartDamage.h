#pragma once
// A hit zone of an enemy (head, chest, limb): passes the hits it takes on to the enemy's hit points, scaled
// by its multiplier, and counts a head-shot kill once per enabling when the player's close, non-explosive
// hit on it kills the enemy. Head-shot kills go to the engine's HeadshotRelay, which the game listens to.
//
// Its operation is "ApplyDamage", not "Damage": the "Damage" message travels up to the enemy's own
// CharacterDamage as well, and the enemy must not take the same hit twice.

#include "engine/audio/AudioClip.h"
#include "engine/math/Vector3.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/TypeBuilder.h"

namespace salvo {

class CharacterDamage;

// One hit as the weapon that dealt it knows it.
struct BodyPartHit {
    float amount = 0.f;
    Vector3 attackerPosition;  // world position, metres
    bool fromPlayer = false;
    bool explosion = false;
};

class BodyPartDamage : public Behaviour {
  public:
    // A head shot counts only from closer than this.
    static constexpr float HeadshotRange = 15.f;  // metres

    float damageMultiplier = 1.f;
    AudioClipRef headshotSound;  // played through the AudioSource here or on a parent
    ObjectRef headshotEffect;    // a template copied at the body part on a head shot; may be empty

    void onEnable() override;

    // The attacker, when known, is who the agent behind the body part turns on; a hit from the player
    // names the object tagged "Player" when no attacker is given.
    void hit(const BodyPartHit& hit, const ObjectRef& attacker = {});
    // A plain hit of unknown origin (never a head shot).
    void ApplyDamage(float amount);
    // A bullet of the player's gun, fired from where the player (the object tagged "Player") stands.
    void PlayerHit(float amount);
    bool headshotCounted() const { return counted_; }

    static void describe(TypeBuilder<BodyPartDamage>& type) {
        type.field("damageMultiplier", &BodyPartDamage::damageMultiplier)
            .field("headshotSound", &BodyPartDamage::headshotSound)
            .field("headshotEffect", &BodyPartDamage::headshotEffect)
            .operation<&BodyPartDamage::ApplyDamage>("ApplyDamage")
            .operation<&BodyPartDamage::PlayerHit>("PlayerHit");
    }

  private:
    void countHeadshot();

    bool counted_ = false;
};

}  // namespace salvo
