/*
 * Splits a throw in two: throwstuff() checks, pays for the grenade and starts sound and clip at
 * once, then the launch() routine waits and sends the copy off.
 */
#include "kits/player/GrenadeThrower.h"

#include "engine/animation/Animation.h"
#include "engine/audio/AudioSource.h"
#include "engine/physics/Rigidbody.h"
#include "engine/runtime/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "kits/player/WeaponsManager.h"

namespace salvo {

void GrenadeThrower::throwstuff() {
    Animation& clips = *gameObject().getComponent<Animation>();
    if (clips.isPlaying() || weapons->grenades < 1) {
        return;
    }
    // Paid for before the delay, so a throw cut off during it still costs one grenade.
    --weapons->grenades;
    if (const Ref<AudioSource> source = gameObject().getComponent<AudioSource>();
        source && !throwSound.empty()) {
        source->playOneShot(throwSound);
    }
    clips.play(ThrowClip);
    engine().trace("player.grenadeThrow", {{"grenades", weapons->grenades}});
    startRoutine<&GrenadeThrower::launch>();
}

Routine GrenadeThrower::launch() {
    co_await WaitSeconds{ejectDelay};
    const Transform& hand = gameObject().transform();
    const ObjectRef thrown = world().instantiate(grenade, hand.position(), hand.rotation());
    thrown->setActive(true);
    // With a level forward axis the defaults give 12 ahead and 3 up, about 12.4 metres per second.
    thrown->getComponent<Rigidbody>()->setVelocity(hand.forward() * throwSpeed + Vector3::up() * throwLift);
}

}  // namespace salvo
