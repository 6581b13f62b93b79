/*
 * Starts and stops a component's sounds by handing them to the engine's AudioSystem under the
 * component's id. No playback state is kept here, so isPlaying() and time() ask the system. A play
 * request first finds the system, then makes sure the clip is resolved, and only then starts a
 * voice. While the component is not placed on an object there is no engine to ask, so nothing
 * plays and the queries give false or 0.
 */
#include "engine/audio/AudioSource.h"

#include <cmath>

#include <fmt/format.h>

#include "engine/audio/AudioSystem.h"
#include "engine/runtime/Engine.h"
#include "engine/scene/GameObject.h"

namespace salvo {

void AudioSource::describe(TypeBuilder<AudioSource>& type) {
    type.field("clip", &AudioSource::clip)
        .field("volume", &AudioSource::volume)
        .field("pitch", &AudioSource::pitch)
        .field("spatialBlend", &AudioSource::spatialBlend)
        .field("dopplerLevel", &AudioSource::dopplerLevel)
        .field("bypassEffects", &AudioSource::bypassEffects)
        .field("bypassListenerEffects", &AudioSource::bypassListenerEffects)
        .field("bypassReverbZones", &AudioSource::bypassReverbZones)
        .field("minDistance", &AudioSource::minDistance)
        .field("maxDistance", &AudioSource::maxDistance)
        .field("rolloffMode", &AudioSource::rolloffMode)
        .field("playOnAwake", &AudioSource::playOnAwake)
        .field("loop", &AudioSource::loop)
        .operation<&AudioSource::playOwnClip>("Play")
        .operation<&AudioSource::stopAll>("Stop");
}

std::string AudioSource::where() const {
    return placed() ? fmt::format("AudioSource on '{}'", gameObject().name()) : std::string("AudioSource");
}

// For a placed source this must match the text ClipWalk builds, such as "AudioSource.clip on
// 'Door'": a repeated error is dropped only when the whole line is equal.
std::string AudioSource::clipField() const {
    return placed() ? fmt::format("{}.clip on '{}'", typeInfo().name(), gameObject().name()) : where();
}

void AudioSource::report(const std::string& text, LogLevel level) const {
    // The text carries the object's name through where(), so a renamed object can report the same
    // trouble once more.
    if (reported_.lines.insert(text).second && placed()) {
        engine().log().write(level, text);
    }
}

AudioSystem* AudioSource::system() const {
    AudioSystem* audio = placed() ? AudioSystem::of(engine()) : nullptr;
    if (audio == nullptr) {
        report(where() + ": the engine has no audio system; nothing it plays is heard", LogLevel::Warning);
    }
    return audio;
}

void AudioSource::play() {
    if (clip.empty()) {
        return;
    }
    AudioSystem* audio = system();
    // A successful resolve() stores the clip in the field, so later plays skip the lookup.
    if (audio != nullptr && (clip.resolved() || audio->resolve(clip, clipField()))) {
        audio->start(*this, clip, 1.f, false);
    }
}

void AudioSource::playOneShot(const AudioClipRef& oneShot, float volumeScale) {
    AudioSystem* audio = system();
    if (audio == nullptr) {
        return;
    }
    if (oneShot.empty()) {
        report(where() + ": playOneShot without a clip");
        return;
    }
    // Checked here because start() would turn NaN or infinity into volume 0 and play a sound
    // nobody hears.
    if (!std::isfinite(volumeScale)) {
        report(
            fmt::format("{}: playOneShot of '{}' at volume scale {}", where(), oneShot.name(), volumeScale));
        return;
    }
    if (oneShot.resolved()) {
        audio->start(*this, oneShot, volumeScale, true);
        return;
    }
    // The caller's reference is const, so the lookup fills a copy; an unresolved reference is
    // looked up again on the next call.
    AudioClipRef found = oneShot;
    if (audio->resolve(found, where() + " (a one-shot)")) {
        audio->start(*this, found, volumeScale, true);
    }
}

void AudioSource::stop() {
    // Without an audio system nothing plays, so there is nothing to stop.
    if (AudioSystem* audio = placed() ? AudioSystem::of(engine()) : nullptr) {
        audio->stopSource(id());
    }
}

bool AudioSource::isPlaying() const {
    // Going through system() instead would log the missing-system warning for a mere question.
    const AudioSystem* audio = placed() ? AudioSystem::of(engine()) : nullptr;
    return audio != nullptr && audio->sourcePlaying(id());
}

double AudioSource::time() const {
    const AudioSystem* audio = placed() ? AudioSystem::of(engine()) : nullptr;
    return audio != nullptr ? audio->sourceTime(id()) : 0.0;
}

void AudioSource::onEnable() {
    if (clip.empty()) {
        return;
    }
    AudioSystem* audio = system();
    if (audio == nullptr) {
        return;
    }
    // Looked up now, so a source made in code reports an unknown clip as soon as it goes live.
    if (!clip.resolved() && !audio->resolve(clip, clipField())) {
        return;
    }
    if (playOnAwake) {
        play();
    }
}

void AudioSource::onDisable() {
    // Going inactive silences a source; no error line when the engine is being taken down.
    if (AudioSystem* audio = placed() ? AudioSystem::of(engine()) : nullptr) {
        audio->stopSource(id());
    }
}

}  // namespace salvo
