#include "game/level/SoundCall.h"

#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"

namespace salvo {

Ref<SoundCall> SoundCall::instance;

SoundCall::~SoundCall() {
    // Compares ids only: the world may be half torn down, so nothing is resolved here.
    if (placed() && instance.world() == &world() && instance.id() == id()) {
        instance = Ref<SoundCall>();
    }
}

void SoundCall::start() {
    Ref<SoundCall> self = refAs<SoundCall>("SoundCall.instance");
    if (!(instance == self)) {
        // The newest scene's cue player wins; the one it replaces stays alive but is no longer used.
        instance = self;
        world().keepAlive(object());
    }
    audios = gameObject().getComponent<AudioSource>();
    audios.setLabel("SoundCall.audios");
}

void SoundCall::PlaySound(const AudioClipRef& clip) {
    audios->playOneShot(clip);
}

void SoundCall::playHurtCue() {
    if (instance) {
        instance->PlaySound(instance->HitSound);
    }
}

void SoundCall::playReloadCue() {
    if (instance) {
        instance->PlaySound(instance->ReloadSound);
    }
}

}  // namespace salvo
