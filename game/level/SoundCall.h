#pragma once
// The game's one cue player for interface and voice cues (clicks, purchase results, jingles, praise and
// enemy-down voices): menus, the level controller, triggers and the player kit play a cue by naming a clip
// field of the shared instance. The newest cue player to start becomes the shared one and outlives scene
// loads.

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/handle/List.h"
#include "engine/handle/Ref.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/TypeBuilder.h"

namespace salvo {

class SoundCall : public Behaviour {
  public:
    // The shared cue player. A handle, so a destroyed one reads empty; it is the one piece of state that
    // every scene reaches, which is why it is static.
    static Ref<SoundCall> instance;

    AudioClipRef SlideSound;
    AudioClipRef BackSound;
    AudioClipRef StartSound;
    AudioClipRef WinSound;
    AudioClipRef LoseSound;
    AudioClipRef ErrorSound;
    AudioClipRef UnlockSound;
    AudioClipRef PauseSound;
    AudioClipRef PickSound;
    AudioClipRef ReloadSound;
    AudioClipRef GrenadeSound;  // kept for the scenes that set it; no cue uses it
    AudioClipRef HitSound;
    AudioClipRef GoodJobTeam;
    List<AudioClipRef> NextSound;   // the first entry is the next-level cue
    List<AudioClipRef> ClickSound;  // the first entry is the click cue
    List<AudioClipRef> EnemyDown;   // one is picked at random per kill

    SoundCall() = default;
    SoundCall(const SoundCall&) = default;
    // An engine torn down runs no hooks: the shared handle must not outlive the world it points into.
    ~SoundCall() override;

    // Takes over as the shared instance unless it already is, and takes its object's audio source.
    void start() override;

    // Once, over whatever is sounding, at the source's volume. Subject to the global audio pause.
    void PlaySound(const AudioClipRef& clip);

    static void describe(TypeBuilder<SoundCall>& type) {
        type.field("SlideSound", &SoundCall::SlideSound)
            .field("BackSound", &SoundCall::BackSound)
            .field("StartSound", &SoundCall::StartSound)
            .field("WinSound", &SoundCall::WinSound)
            .field("LoseSound", &SoundCall::LoseSound)
            .field("ErrorSound", &SoundCall::ErrorSound)
            .field("UnlockSound", &SoundCall::UnlockSound)
            .field("PauseSound", &SoundCall::PauseSound)
            .field("PickSound", &SoundCall::PickSound)
            .field("ReloadSound", &SoundCall::ReloadSound)
            .field("GrenadeSound", &SoundCall::GrenadeSound)
            .field("HitSound", &SoundCall::HitSound)
            .field("GoodJobTeam", &SoundCall::GoodJobTeam)
            .field("NextSound", &SoundCall::NextSound)
            .field("ClickSound", &SoundCall::ClickSound)
            .field("EnemyDown", &SoundCall::EnemyDown);
    }

  private:
    Ref<AudioSource> audios;  // found on the first frame
};

}  // namespace salvo
