/*
 * Plays the engine's sounds through OpenAL, one source per voice, with one buffer per clip that is
 * kept until the backend goes. start() finds or builds the clip's buffer, sets up a source and
 * files it under its voice, where stop() and setPaused() look it up. Sources that finish by
 * themselves stay listed until reap() runs, from start() or sounding(). Starts, stops and pauses
 * go to the next backend first, whatever OpenAL then does with them.
 */
#include "window/OpenAlAudioBackend.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>

namespace salvo {

struct OpenAlAudioBackend::Devices {
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    LPALCRENDERSAMPLESSOFT renderSamples = nullptr;  // loopback only

    // Also cleans up when open() gives up halfway, hence the null checks. The context is made
    // non-current first, because a current context cannot be destroyed.
    ~Devices() {
        alcMakeContextCurrent(nullptr);
        if (context != nullptr) {
            alcDestroyContext(context);
        }
        if (device != nullptr) {
            alcCloseDevice(device);
        }
    }
};

namespace {

// Generated cues: a soft tone, at most this long, faded in and out so it does not click. Its pitch, one of
// eight steps from 440 Hz up, follows the clip's name, so that different cues sound different.
constexpr double MaxToneSeconds = 2.0;
constexpr int ToneRate = 22050;

double toneFrequency(const std::string& clip) {
    // The remainder runs from 0 to 7, so pitches run from 440 to 825 Hz in steps of 55.
    return 440.0 + 55.0 * static_cast<double>(std::hash<std::string>{}(clip) % 8);
}

std::vector<std::int16_t> tone(double seconds, double frequency) {
    // The lower bound keeps a clip of length 0 from giving an empty buffer: it still gets 0.02 s,
    // about 441 samples.
    const auto count = static_cast<std::size_t>(std::clamp(seconds, 0.02, MaxToneSeconds) * ToneRate);
    std::vector<std::int16_t> samples(count);
    // Ten milliseconds, or 220.5 samples. The envelope is the smallest of 1, the rise from the
    // start and the fall to the end, so the shortest tone is all fade.
    const double fade = 0.01 * ToneRate;
    for (std::size_t i = 0; i < count; ++i) {
        const double envelope =
            std::min({1.0, static_cast<double>(i) / fade, static_cast<double>(count - i) / fade});
        const double t = static_cast<double>(i) / ToneRate;
        samples[i] =
            static_cast<std::int16_t>(8000.0 * envelope * std::sin(2.0 * std::numbers::pi * frequency * t));
    }
    return samples;
}

// The file decoded to 16-bit samples, mixed down to mono so that OpenAL places it in space; empty when it
// cannot be read.
std::vector<std::int16_t> decode(const std::filesystem::path& file, int& rate) {
    SF_INFO info{};
    SNDFILE* sound = sf_open(file.c_str(), SFM_READ, &info);
    if (sound == nullptr) {
        return {};
    }
    std::vector<std::int16_t> frames(static_cast<std::size_t>(info.frames) *
                                     static_cast<std::size_t>(info.channels));
    // Counts frames, not single samples, and may come back lower than the header promised; the
    // mono result is sized by what was really read.
    const sf_count_t read = sf_readf_short(sound, frames.data(), info.frames);
    sf_close(sound);
    std::vector<std::int16_t> mono(static_cast<std::size_t>(std::max<sf_count_t>(read, 0)));
    for (std::size_t i = 0; i < mono.size(); ++i) {
        // Summed as int because two loud 16-bit samples, say 30000 and 30000, overflow a short.
        // Their average, 30000, fits again.
        int sum = 0;
        for (int c = 0; c < info.channels; ++c) {
            sum += frames[i * static_cast<std::size_t>(info.channels) + static_cast<std::size_t>(c)];
        }
        mono[i] = static_cast<std::int16_t>(sum / info.channels);
    }
    // Written only on success, so a file that cannot be opened leaves the caller's rate alone.
    rate = info.samplerate;
    return mono;
}

}  // namespace

std::unique_ptr<OpenAlAudioBackend> OpenAlAudioBackend::open(Device device, std::filesystem::path contentDir,
                                                             std::unique_ptr<AudioBackend> next,
                                                             std::string& problem) {
    auto devices = std::make_unique<Devices>();
    if (device == Device::Loopback) {
        // Asked with a null device because the extension has to be known before any device is
        // opened.
        if (alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback") == ALC_FALSE) {
            problem = "OpenAL has no loopback device";
            return nullptr;
        }
        auto openLoopback = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(
            alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
        devices->renderSamples =
            reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
        // A missing entry point leaves the device null, which the shared check further down
        // reports.
        devices->device = openLoopback != nullptr ? openLoopback(nullptr) : nullptr;
        // Pairs of name and value, ended by 0. A loopback device has no hardware format to adopt,
        // so it is given here; render() relies on it being stereo shorts.
        const ALCint attributes[] = {ALC_FORMAT_CHANNELS_SOFT,
                                     ALC_STEREO_SOFT,
                                     ALC_FORMAT_TYPE_SOFT,
                                     ALC_SHORT_SOFT,
                                     ALC_FREQUENCY,
                                     LoopbackRate,
                                     0};
        if (devices->device != nullptr) {
            devices->context = alcCreateContext(devices->device, attributes);
        }
    } else {
        devices->device = alcOpenDevice(nullptr);
        if (devices->device != nullptr) {
            devices->context = alcCreateContext(devices->device, nullptr);
        }
    }
    // On failure the Devices object closes whatever had been opened as it goes out of scope.
    if (devices->device == nullptr || devices->context == nullptr ||
        alcMakeContextCurrent(devices->context) == ALC_FALSE) {
        problem = "OpenAL could not open a sound device";
        return nullptr;
    }
    // The engine's distances are metres and its falloff is the designer's; OpenAL's own model applies it.
    alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
    return std::unique_ptr<OpenAlAudioBackend>(
        new OpenAlAudioBackend(std::move(devices), std::move(contentDir), std::move(next)));
}

OpenAlAudioBackend::OpenAlAudioBackend(std::unique_ptr<Devices> devices, std::filesystem::path contentDir,
                                       std::unique_ptr<AudioBackend> next)
    : devices_(std::move(devices)), contentDir_(std::move(contentDir)), next_(std::move(next)) {}

OpenAlAudioBackend::~OpenAlAudioBackend() {
    // Sources go before buffers, since OpenAL refuses to delete a buffer still attached to a
    // source. The context is still alive here: devices_ is destroyed after this body.
    for (const auto& [voice, source] : sources_) {
        alSourceStop(source);
        alDeleteSources(1, &source);
    }
    for (const auto& [clip, buffer] : buffers_) {
        alDeleteBuffers(1, &buffer);
    }
}

unsigned OpenAlAudioBackend::buffer(const AudioPlayback& playback) {
    // The clip name alone is the key, so the first playback's file and length settle what later
    // ones with that name sound like.
    if (const auto found = buffers_.find(playback.clip); found != buffers_.end()) {
        return found->second;
    }
    int rate = ToneRate;
    std::vector<std::int16_t> samples;
    if (!playback.file.empty()) {
        samples = decode(contentDir_ / playback.file, rate);
    }
    if (samples.empty()) {
        // A file that opens but holds no frames has already changed the rate. At 44100 the tone
        // would play an octave too high and half as long.
        rate = ToneRate;
        samples = tone(playback.length, toneFrequency(playback.clip));
    }
    ALuint buffer = 0;
    alGenBuffers(1, &buffer);
    alBufferData(buffer, AL_FORMAT_MONO16, samples.data(),
                 static_cast<ALsizei>(samples.size() * sizeof(std::int16_t)), rate);
    buffers_.emplace(playback.clip, buffer);
    return buffer;
}

void OpenAlAudioBackend::reap() {
    std::erase_if(sources_, [](const auto& entry) {
        ALint state = 0;
        alGetSourcei(entry.second, AL_SOURCE_STATE, &state);
        // Paused sources and those not yet played are kept; only finished ones are freed.
        if (state != AL_STOPPED) {
            return false;
        }
        alDeleteSources(1, &entry.second);
        return true;
    });
}

void OpenAlAudioBackend::start(const AudioPlayback& playback) {
    if (next_ != nullptr) {
        next_->start(playback);
    }
    // Gives finished sources back first, so that they do not count against OpenAL's limit on
    // sources.
    reap();
    ALuint source = 0;
    alGenSources(1, &source);
    if (alGetError() != AL_NO_ERROR) {
        return;  // out of voices: the sound is not heard, the game goes on
    }
    alSourcei(source, AL_BUFFER, static_cast<ALint>(buffer(playback)));
    // OpenAL rejects a negative gain and a pitch of zero or less, so both are clamped: a pitch of
    // -1 plays at 0.01.
    alSourcef(source, AL_GAIN, std::max(0.f, playback.volume));
    alSourcef(source, AL_PITCH, std::clamp(playback.pitch, 0.01f, 3.f));
    alSourcei(source, AL_LOOPING, playback.loop ? AL_TRUE : AL_FALSE);
    // A mostly flat sound is heard at the listener; a mostly 3D one where its source was.
    const bool placed = playback.spatial.spatialBlend >= 0.5f;
    // A relative source at the origin sits on the listener and moves with it.
    alSourcei(source, AL_SOURCE_RELATIVE, placed ? AL_FALSE : AL_TRUE);
    const Vector3 at = placed ? playback.position : Vector3{};
    alSource3f(source, AL_POSITION, at.x, at.y, -at.z);  // OpenAL's space is right-handed: -Z is forward
    alSourcef(source, AL_REFERENCE_DISTANCE, playback.spatial.minDistance);
    alSourcef(source, AL_MAX_DISTANCE, playback.spatial.maxDistance);
    // Under a pause the source stays in its initial state, and setPaused(false) starts it.
    if (!paused_) {
        alSourcePlay(source);
    }
    sources_.emplace(playback.voice, source);
}

void OpenAlAudioBackend::stop(std::uint64_t voice) {
    if (next_ != nullptr) {
        next_->stop(voice);
    }
    // An unknown voice is normal here: its sound may have ended and been reaped.
    if (const auto found = sources_.find(voice); found != sources_.end()) {
        alSourceStop(found->second);
        alDeleteSources(1, &found->second);
        sources_.erase(found);
    }
}

void OpenAlAudioBackend::setPaused(bool paused) {
    if (next_ != nullptr) {
        next_->setPaused(paused);
    }
    if (paused == paused_) {
        return;
    }
    paused_ = paused;
    for (const auto& [voice, source] : sources_) {
        ALint state = 0;
        alGetSourcei(source, AL_SOURCE_STATE, &state);
        // The state is checked so that a finished sound not yet reaped is left alone; playing it
        // would start it over.
        if (paused && state == AL_PLAYING) {
            alSourcePause(source);
        } else if (!paused && (state == AL_PAUSED || state == AL_INITIAL)) {
            alSourcePlay(source);
        }
    }
}

void OpenAlAudioBackend::setListener(Vector3 position, Vector3 forward, Vector3 up) {
    alListener3f(AL_POSITION, position.x, position.y, -position.z);
    // Z is negated as in start(); sources and listener must use the same convention or sounds come
    // from the wrong side.
    const ALfloat orientation[] = {forward.x, forward.y, -forward.z, up.x, up.y, -up.z};
    alListenerfv(AL_ORIENTATION, orientation);
}

std::vector<std::int16_t> OpenAlAudioBackend::render(int frames) {
    // Two samples per frame, zeroed, so without a loopback device the result is silence. A
    // negative count gives an empty vector.
    std::vector<std::int16_t> samples(static_cast<std::size_t>(std::max(frames, 0)) * 2);
    if (devices_->renderSamples != nullptr && frames > 0) {
        devices_->renderSamples(devices_->device, samples.data(), frames);
    }
    return samples;
}

std::size_t OpenAlAudioBackend::sounding() {
    reap();
    return sources_.size();
}

}  // namespace salvo
