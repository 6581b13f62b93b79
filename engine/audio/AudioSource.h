#pragma once
// A sound emitter on a scene object: the cue player's interface sounds, an enemy's voice and footsteps,
// a weapon's strike. It plays its own clip (once or looping) or overlapping one-shots of any clip, with
// its volume, pitch and 3D settings; what is heard, and when, is the AudioSystem's business.

#include <set>
#include <string>
#include <string_view>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSpatialSettings.h"
#include "engine/core/Log.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/TypeBuilder.h"

namespace salvo {

class AudioSystem;

// The 3D settings are the source's own fields (scene files name them one by one, as "spatialBlend" or
// "maxDistance"), kept in the struct the audio output receives them in.
class AudioSource : public Behaviour, public AudioSpatialSettings {
  public:
    // Settings, these and the 3D ones, taken when play() or playOneShot() is called: changing them later
    // does not change a sound already played. Out-of-range values are clamped then (volume, one-shot
    // scale and spatial blend 0 to 1, pitch 0.01 to 3, Doppler level 0 to 5, distances not negative);
    // one that is not a number reads as its default (a volume as 0).
    AudioClipRef clip;
    float volume = 1.f;
    float pitch = 1.f;        // also the playback speed: a clip at pitch 2 lasts half its length
    bool playOnAwake = true;  // plays `clip` each time the source becomes active and enabled
    bool loop = false;        // for `clip` played with play(); one-shots never loop

    // Plays `clip` from its start, replacing what play() started before (one-shots go on). Nothing
    // happens without a clip; an unknown clip is an error line (once for the run).
    void play();
    // Plays a clip once over whatever this source is playing; several may sound at once. The volume is
    // the source's times volumeScale. A missing or unknown clip, or a scale that is not a number, is an
    // error line and plays nothing.
    void playOneShot(const AudioClipRef& oneShot, float volumeScale = 1.f);
    // Silences everything this source plays or has waiting, one-shots included.
    void stop();
    // True while anything this source started has not ended, waiting out the global audio pause
    // included. Sounds run in real time, whatever the time scale.
    bool isPlaying() const;
    // Seconds into the clip started by play(): its place in the clip, which a looping clip starts again
    // each time round (0 while it waits, or when none plays).
    double time() const;

    void onEnable() override;
    void onDisable() override;

    static void describe(TypeBuilder<AudioSource>& type);

  private:
    // Reports belong to this source only; a copy starts with none.
    struct Reported {
        Reported() = default;
        Reported(const Reported&) {}
        Reported& operator=(const Reported&) = delete;
        std::set<std::string> lines;
    };

    void playOwnClip() { play(); }
    void stopAll() { stop(); }

    // The engine's audio system; without one, a warning (once) and null.
    AudioSystem* system() const;
    void report(const std::string& text, LogLevel level = LogLevel::Error) const;
    std::string where() const;
    // The clip field as the scene check names it, so a fault found at load and at play is one line.
    std::string clipField() const;

    mutable Reported reported_;
};

}  // namespace salvo
