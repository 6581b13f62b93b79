#include "autoplay/Ears.h"

#include <utility>

#include "engine/audio/AudioBackend.h"
#include "engine/audio/AudioSystem.h"
#include "engine/runtime/Engine.h"

namespace salvo {

namespace {

// Passes every call on to the output it stands in front of, and notes the spatial sounds.
class ListeningOutput : public AudioBackend {
  public:
    explicit ListeningOutput(std::shared_ptr<std::deque<HeardSound>> heard) : heard_(std::move(heard)) {}
    void listenTo(std::unique_ptr<AudioBackend> output) { output_ = std::move(output); }

    void start(const AudioPlayback& playback) override {
        if (playback.spatial.spatialBlend > 0.f) {
            heard_->push_back({playback.source, playback.position, playback.time});
            while (heard_->front().time < playback.time - Ears::MemorySeconds) {
                heard_->pop_front();
            }
        }
        output_->start(playback);
    }
    void stop(std::uint64_t voice) override { output_->stop(voice); }
    void setPaused(bool paused) override { output_->setPaused(paused); }

  private:
    std::unique_ptr<AudioBackend> output_;
    std::shared_ptr<std::deque<HeardSound>> heard_;
};

}  // namespace

Ears::Ears(Engine& engine) : heard_(std::make_shared<std::deque<HeardSound>>()) {
    if (AudioSystem* audio = engine.system<AudioSystem>()) {
        // The audio system owns its output; the ears are put in its place and keep it.
        auto ears = std::make_unique<ListeningOutput>(heard_);
        ListeningOutput& placed = *ears;
        placed.listenTo(audio->replaceBackend(std::move(ears)));
    }
}

std::vector<HeardSound> Ears::heardSince(double since) const {
    std::vector<HeardSound> out;
    for (const HeardSound& sound : *heard_) {
        if (sound.time >= since) {
            out.push_back(sound);
        }
    }
    return out;
}

}  // namespace salvo
