#pragma once
// The audio output of headless runs: no sound card, every sound recorded instead (what, from where, how
// loud, when it was heard) and written to the trace as "sound.play", so tests and trace comparisons can
// hear what a player would. The record is bounded, as the log is: the last Kept sounds and stops (about
// 1 MiB), and every looping voice until it is stopped, so that its stop is still traced however long after.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <string>

#include "engine/audio/AudioBackend.h"

namespace salvo {

class Engine;

class HeadlessAudioBackend : public AudioBackend {
  public:
    static constexpr std::size_t DefaultKept = 4096;

    explicit HeadlessAudioBackend(Engine& engine, std::size_t kept = DefaultKept)
        : engine_(engine), kept_(kept < 1 ? 1 : kept) {}

    void start(const AudioPlayback& playback) override;
    void stop(std::uint64_t voice) override;
    void setPaused(bool paused) override { paused_ = paused; }

    // The last sounds heard, in the order they started.
    const std::deque<AudioPlayback>& played() const { return played_; }
    // The last voices stopped early, in order.
    const std::deque<std::uint64_t>& stopped() const { return stopped_; }
    bool paused() const { return paused_; }
    void clear() {
        played_.clear();
        stopped_.clear();
    }

  private:
    struct Heard {
        std::string object;
        std::string clip;
    };

    Engine& engine_;
    std::size_t kept_;
    std::deque<AudioPlayback> played_;
    std::deque<std::uint64_t> stopped_;
    std::map<std::uint64_t, Heard> looping_;  // by voice, until stopped
    bool paused_ = false;
};

}  // namespace salvo
