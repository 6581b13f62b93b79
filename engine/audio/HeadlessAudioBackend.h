#pragma once
// The audio output of headless runs: no sound card, every sound recorded instead (what, from where, how
// loud, when it was heard) and written to the trace as "sound.play", so tests and trace comparisons can
// hear what a player would.

#include <cstdint>
#include <vector>

#include "engine/audio/AudioBackend.h"

namespace salvo {

class Engine;

class HeadlessAudioBackend : public AudioBackend {
  public:
    explicit HeadlessAudioBackend(Engine& engine) : engine_(engine) {}

    void start(const AudioPlayback& playback) override;
    void stop(std::uint64_t voice) override;
    void setPaused(bool paused) override { paused_ = paused; }

    // Every sound heard so far, in the order it started.
    const std::vector<AudioPlayback>& played() const { return played_; }
    // Voices stopped early, in order.
    const std::vector<std::uint64_t>& stopped() const { return stopped_; }
    bool paused() const { return paused_; }
    void clear() {
        played_.clear();
        stopped_.clear();
    }

  private:
    Engine& engine_;
    std::vector<AudioPlayback> played_;
    std::vector<std::uint64_t> stopped_;
    bool paused_ = false;
};

}  // namespace salvo
