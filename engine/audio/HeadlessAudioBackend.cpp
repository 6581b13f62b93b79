/*
 * Records the sounds it is told to start and stop, and traces them, instead of playing them. The
 * two records drop their oldest entry past the limit, while a looping voice is also held by number
 * until it is stopped, which is why stop() looks there first.
 */
#include "engine/audio/HeadlessAudioBackend.h"

#include <algorithm>

#include "engine/runtime/Engine.h"

namespace salvo {

void HeadlessAudioBackend::start(const AudioPlayback& playback) {
    played_.push_back(playback);
    if (played_.size() > kept_) {
        played_.pop_front();
    }
    if (playback.loop) {
        looping_[playback.voice] = {playback.object, playback.clip};
    }
    engine_.trace("sound.play", {{"object", playback.object},
                                 {"clip", playback.clip},
                                 {"volume", playback.volume},
                                 {"pitch", playback.pitch},
                                 {"spatialBlend", playback.spatial.spatialBlend},
                                 {"oneShot", playback.oneShot},
                                 {"loop", playback.loop}});
}

void HeadlessAudioBackend::stop(std::uint64_t voice) {
    stopped_.push_back(voice);
    if (stopped_.size() > kept_) {
        stopped_.pop_front();
    }
    if (const auto loop = looping_.find(voice); loop != looping_.end()) {
        engine_.trace("sound.stop", {{"object", loop->second.object}, {"clip", loop->second.clip}});
        // Erased only after the trace line, which reads the names through this iterator.
        looping_.erase(loop);
        return;
    }
    // A sound that does not loop is stopped while it is recent, as a rule: look from the end.
    const auto it = std::find_if(played_.rbegin(), played_.rend(),
                                 [voice](const AudioPlayback& p) { return p.voice == voice; });
    // A sound already pushed out of the record, or removed by clear(), is stopped without a trace
    // line.
    if (it != played_.rend()) {
        engine_.trace("sound.stop", {{"object", it->object}, {"clip", it->clip}});
    }
}

}  // namespace salvo
