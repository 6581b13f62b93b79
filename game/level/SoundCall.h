#pragma once
// The game's one cue player for interface and voice cues (clicks, purchase results, jingles, praise and
// enemy-down voices): the level controller, the mission triggers and the menus play a cue by naming a clip
// field of the shared instance. The newest cue player to start becomes the shared one and outlives scene
// loads.

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/handle/List.h"
#include "engine/handle/Ref.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/TypeBuilder.h"
#include "kits/player/PlayerCues.h"

namespace salvo {

class SoundCall : public Behaviour, public PlayerCues {
  public:
    // The shared cue player, global on purpose: every scene's cues go to the one player that outlives scene
    // loads. Beside GameManager's fields it is the only mutable global state the game declares. Set by
    // start() (the newest cue player to start takes over) and emptied when that player is destroyed; read
    // by the level controller and the mission triggers. A handle, so a destroyed player reads empty.
    static Ref<SoundCall> instance;

    // GrenadeSound is kept for the scenes that set it (grenades have no code here). Slide, Back, Error and
    // Unlock are the menus' and the shop's; ReloadSound and HitSound are the player kit's cues.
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
    AudioClipRef GrenadeSound;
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

    // The player kit's cues, played by the shared cue player whichever cue player the kit found.
    void playHurtCue() override;
    void playReloadCue() override;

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
