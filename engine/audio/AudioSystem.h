#pragma once
// The engine's sound: the clips the content declares, every sound the sources have started, and the
// global audio pause that the pause menu and the sound switch use. A sound started during a frame is
// heard at the end of that frame, unless the pause is on then: it waits, and is heard at the end of the
// first frame the pause is off. Sounds run in real time, unaffected by the time scale, and stand still
// while the pause is on; like a new sound, the pause takes hold at the end of the frame it is switched
// in. The pause belongs to the engine, not a scene: it outlives scene loads.

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/AudioBackend.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioClips.h"
#include "engine/core/EngineSystem.h"
#include "engine/handle/Ids.h"

namespace salvo {

class AudioSource;
class Engine;
class EngineContext;

class AudioSystem : public EngineSystem {
  public:
    // At most this many sounds at once; one more takes the place of the one that started first.
    static constexpr std::size_t MaxVoices = 128;

    // Reads the clips of engine.settings().contentDir (each fault one error line). Sounds go to the
    // output given, or are recorded by a HeadlessAudioBackend.
    explicit AudioSystem(Engine& engine, std::unique_ptr<AudioBackend> backend = {});
    // With the clips given instead (tests, tools).
    AudioSystem(Engine& engine, AudioClips clips, std::unique_ptr<AudioBackend> backend = {});
    AudioSystem(const AudioSystem&) = delete;
    AudioSystem& operator=(const AudioSystem&) = delete;
    ~AudioSystem() override;

    // The engine's audio system, or null when it runs without one.
    static AudioSystem* of(const EngineContext& engine);

    const AudioClips& clips() const { return clips_; }
    AudioBackend& backend() { return *backend_; }
    // Puts another output in place (a window's sound device, which may pass everything on to the one it
    // replaces) and hands back the one it replaces. Meant for set-up, before any sound: sounds already
    // heard are not moved over.
    std::unique_ptr<AudioBackend> replaceBackend(std::unique_ptr<AudioBackend> backend);

    // The global pause. Switching it on holds every sound where it is; switching it off lets them go on,
    // and the sounds started meanwhile are heard at the end of the frame.
    void setPaused(bool paused);
    bool paused() const { return paused_; }

    // A clip field pointed at its declared clip. An unknown name is an error line naming `where` (once
    // per place and name for the run); false then, and for an empty field.
    bool resolve(AudioClipRef& clip, std::string_view where);
    // A clip by name, looked up; unresolved (with the error line) when the content does not declare it.
    AudioClipRef clip(std::string_view name);

    // Looks up every clip field of the scene's objects, active or not, and of the templates they refer to
    // (fields of any component type, in lists and designer records too). Scene loads call it.
    void checkSceneClips();

    // What sources ask for. The clip must be resolved.
    void start(const AudioSource& source, const AudioClipRef& clip, float volumeScale, bool oneShot);
    void stopSource(ComponentId source);
    bool sourcePlaying(ComponentId source) const;
    // Seconds into the clip that the source's play() started (0 while it waits, or without one).
    double sourceTime(ComponentId source) const;
    // Sounds heard or waiting, all sources together.
    std::size_t voiceCount() const { return voices_.size(); }

    void endFrame() override;
    void sceneLoaded() override { checkSceneClips(); }

  private:
    struct Voice {
        AudioPlayback playback;
        double duration = 0.0;  // real seconds; never ends when the sound loops
        double played = 0.0;    // real seconds heard so far
        bool heard = false;     // false while it waits for the end of the frame or of the pause
    };

    void reportOnce(const std::string& text);
    void silence(const Voice& voice);

    Engine& engine_;
    AudioClips clips_;
    std::unique_ptr<AudioBackend> backend_;
    std::vector<Voice> voices_;  // in the order they were started
    std::uint64_t nextVoice_ = 1;
    bool paused_ = false;
    // Sounds change only at frame ends: during a frame they sound or not as the pause stood at the end
    // of the frame before.
    bool pausedAtLastEnd_ = false;
    std::set<std::string> reported_;
};

}  // namespace salvo
