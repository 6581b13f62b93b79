#pragma once
// Where the sounds the game plays end up. The headless engine records them (HeadlessAudioBackend); a
// windowed build can put a real output here (an OpenAL device, say) without touching the sources or the
// audio system, which decide what sounds and when.

#include <cstdint>
#include <string>

#include "engine/audio/AudioSpatialSettings.h"
#include "engine/handle/Ids.h"
#include "engine/math/Vector3.h"

namespace salvo {

// One sound as it starts to be heard, with everything an output needs to play it.
struct AudioPlayback {
    std::uint64_t voice = 0;  // this sound, for stop(); unique for the run
    ComponentId source;
    std::string object;  // the source's scene object
    std::string clip;
    std::string file;     // the clip's file in the content folder, or empty
    double length = 0.0;  // the clip's length in seconds at pitch 1
    float volume = 1.f;   // the source's volume, times the one-shot's scale
    float pitch = 1.f;
    AudioSpatialSettings spatial;  // the source's, in range
    bool oneShot = false;
    bool loop = false;
    Vector3 position;  // where the source was when the sound started
    // When it started to be heard: the frame, and the scaled and real time of the clock then.
    std::int64_t frame = 0;
    double time = 0.0;
    double realTime = 0.0;
};

class AudioBackend {
  public:
    virtual ~AudioBackend() = default;
    // A sound starts to be heard; it ends by itself after its length over its pitch unless it loops.
    virtual void start(const AudioPlayback& playback) = 0;
    // A sound still heard is silenced early (a stop, a source going inactive, a voice taken for another).
    virtual void stop(std::uint64_t voice) = 0;
    // The global pause: everything heard holds where it is until the pause ends.
    virtual void setPaused(bool paused) = 0;
};

}  // namespace salvo
