#pragma once
// The engine's sound heard through OpenAL Soft: each playback the audio system starts becomes an OpenAL
// source at the sound's position (or at the listener for a flat 2D sound, by the spatial blend), with its
// volume, pitch, distances and loop; the global pause holds them all. A clip with a file plays that file
// (WAV, Ogg or anything else libsndfile reads, decoded once per clip); a clip without one, or whose file
// cannot be read, plays a short generated tone of the clip's length (its pitch picked by the clip's name),
// so that every cue is audible.
//
// Everything is passed on to the output it replaced (the recorder, which writes the trace), so a window
// run traces the same sounds as a headless one. A loopback device renders into memory instead of a sound
// card: tests listen to it.

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioBackend.h"

namespace salvo {

class OpenAlAudioBackend : public AudioBackend {
  public:
    enum class Device { Default, Loopback };
    // Samples a second the loopback device renders (stereo, 16-bit).
    static constexpr int LoopbackRate = 22050;

    // Null, with the reason in `problem`, when OpenAL has no device to give. `contentDir` is where clip
    // files are read from; `next` receives every call as well (may be null).
    static std::unique_ptr<OpenAlAudioBackend> open(Device device, std::filesystem::path contentDir,
                                                    std::unique_ptr<AudioBackend> next, std::string& problem);
    OpenAlAudioBackend(const OpenAlAudioBackend&) = delete;
    OpenAlAudioBackend& operator=(const OpenAlAudioBackend&) = delete;
    ~OpenAlAudioBackend() override;

    void start(const AudioPlayback& playback) override;
    void stop(std::uint64_t voice) override;
    void setPaused(bool paused) override;

    // Where the ears are: the view's position and axes.
    void setListener(Vector3 position, Vector3 forward, Vector3 up);
    // Loopback only: the next `frames` stereo sample frames of the mix, interleaved.
    std::vector<std::int16_t> render(int frames);
    // Sources still sounding or held by the pause.
    std::size_t sounding();
    AudioBackend* next() const { return next_.get(); }
    void setNext(std::unique_ptr<AudioBackend> next) { next_ = std::move(next); }

  private:
    struct Devices;
    OpenAlAudioBackend(std::unique_ptr<Devices> devices, std::filesystem::path contentDir,
                       std::unique_ptr<AudioBackend> next);
    // The clip's buffer, made on first use.
    unsigned buffer(const AudioPlayback& playback);
    void reap();

    std::unique_ptr<Devices> devices_;
    std::filesystem::path contentDir_;
    std::unique_ptr<AudioBackend> next_;
    std::map<std::string, unsigned> buffers_;    // by clip name
    std::map<std::uint64_t, unsigned> sources_;  // by voice
    bool paused_ = false;
};

}  // namespace salvo
