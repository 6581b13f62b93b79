/*
 * Both operations build a BodyPartHit and pass it to hit(), which scales it, applies it to the
 * CharacterDamage found on the object or a parent, and then judges whether it was a head-shot
 * kill. The damage has to land first, because the judgement reads the hit points left afterwards.
 */
#include "kits/npc/BodyPartDamage.h"

#include "engine/audio/AudioSource.h"
#include "engine/math/Quaternion.h"
#include "engine/runtime/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"
#include "kits/npc/CharacterDamage.h"
#include "kits/npc/HeadshotRelay.h"

namespace salvo {

void BodyPartDamage::onEnable() {
    counted_ = false;
}

void BodyPartDamage::ApplyDamage(float amount) {
    // The empty position is never mistaken for a real one: with fromPlayer false, the head-shot
    // test fails whatever the distance.
    hit(BodyPartHit{amount, {}, false, false});
}

void BodyPartDamage::PlayerHit(float amount) {
    const ObjectRef player = world().findWithTag("Player");
    if (!player) {
        engine().log().error("BodyPartDamage on '" + gameObject().name() +
                             "': a player's hit with no active object tagged \"Player\"");
        return;
    }
    hit(BodyPartHit{amount, player->transform().position(), true, false});
}

void BodyPartDamage::hit(const BodyPartHit& hit, const ObjectRef& attacker) {
    const Ref<CharacterDamage> enemy = gameObject().getComponentInParent<CharacterDamage>();
    if (!enemy) {
        engine().log().error("BodyPartDamage on '" + gameObject().name() +
                             "': no CharacterDamage on it or its parents");
        return;
    }
    // The condition groups as (attacker || !hit.fromPlayer), so the tag search runs only for a
    // player's hit that names no attacker.
    const ObjectRef dealtBy = attacker || !hit.fromPlayer ? attacker : world().findWithTag("Player");
    // A hit of 20 on a zone with multiplier 2.5 takes effect as 50.
    enemy->hit(DamageHit{hit.amount * damageMultiplier, dealtBy, hit.explosion});
    const bool closeEnough = Vector3::distance(hit.attackerPosition, transform().position()) < HeadshotRange;
    // An empty headshotSound marks a zone that never counts head shots. Hits on an enemy already
    // at 0 still pass the hit-point test, so counted_ is what stops a second count. The range is
    // strict: exactly 15 metres is too far.
    if (hit.fromPlayer && !hit.explosion && enemy->hitPoints <= 0.f && closeEnough &&
        !headshotSound.empty() && !counted_) {
        countHeadshot();
    }
}

void BodyPartDamage::countHeadshot() {
    if (const Ref<AudioSource> source = gameObject().getComponentInParent<AudioSource>()) {
        source->playOneShot(headshotSound);
    } else {
        engine().log().error("BodyPartDamage on '" + gameObject().name() +
                             "': no AudioSource to play the head-shot sound");
    }
    if (headshotEffect) {
        world().instantiate(headshotEffect, transform().position(), Quaternion::identity());
    }
    if (const HeadshotRelay* relay = engine().system<HeadshotRelay>(); relay == nullptr || !relay->report()) {
        engine().log().error("BodyPartDamage: nobody counts head shots (no HeadshotRelay listener)");
    }
    engine().trace("npc.headshot", {{"object", gameObject().name()}});
    // Reached even when the sound source or the listener is missing, so those errors are logged
    // once per enabling.
    counted_ = true;
}

}  // namespace salvo
