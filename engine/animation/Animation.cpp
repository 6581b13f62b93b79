/*
 * Keeps at most one clip playing: play() looks a name up in the clip list and copies what it needs
 * into a run-time record, advance() adds time to that record, and stop() empties it. An empty name
 * in the record means that nothing plays. Enabling joins the AnimationSystem, whose end-of-frame
 * step calls advance(); disabling leaves it and drops the clip. Faults in the data or in a call go
 * through report(), which keeps a text from being logged twice.
 */
#include "engine/animation/Animation.h"

#include <algorithm>

#include <fmt/format.h>

#include "engine/animation/AnimationSystem.h"
#include "engine/runtime/Engine.h"
#include "engine/scene/GameObject.h"

namespace salvo {

void Animation::describe(TypeBuilder<Animation>& type) {
    type.field("clips", &Animation::clips)
        .field("clip", &Animation::clip)
        .field("playAutomatically", &Animation::playAutomatically)
        .operation<&Animation::playByName>("Play")
        .operation<&Animation::stopAll>("Stop");
}

void Animation::awake() {
    for (std::size_t i = 0; i < clips.size(); ++i) {
        const AnimationClipRecord& record = clips[static_cast<std::ptrdiff_t>(i)];
        if (record.name.empty()) {
            report(fmt::format("{}: clip {} has no name", where(), i));
        } else if (record.length < 0.f) {
            report(fmt::format("{}: clip '{}' has a negative length", where(), record.name));
        } else if (find(record.name) != &record) {
            // find() returns the first record with a name, so a later record of the same name is
            // recognised by its different address.
            report(fmt::format("{}: clip '{}' is declared twice; the first one plays", where(), record.name));
        }
    }
}

void Animation::onEnable() {
    if (AnimationSystem* system = AnimationSystem::of(engine())) {
        system->add(id());
        runtime_.registered = true;
    } else {
        report(where() + ": the engine has no animation system; its clips stand", LogLevel::Warning);
    }
    // Runs even without an animation system: the clip then counts as playing, but its time stays
    // at 0 until it is stopped.
    if (playAutomatically && !clip.empty()) {
        play(clip);
    }
}

void Animation::onDisable() {
    if (AnimationSystem* system = runtime_.registered ? AnimationSystem::of(engine()) : nullptr) {
        system->remove(id());
    }
    runtime_.registered = false;
    // The clip is forgotten, not paused, so enabling again starts the default clip from 0 or
    // leaves the player stopped.
    runtime_.playing = {};
}

std::string Animation::where() const {
    return placed() ? fmt::format("Animation on '{}'", gameObject().name()) : std::string("Animation");
}

void Animation::report(const std::string& text, LogLevel level) const {
    if (runtime_.reported.insert(text).second && placed()) {
        engine().log().write(level, text);
    }
}

const AnimationClipRecord* Animation::find(std::string_view clipName) const {
    for (const AnimationClipRecord& record : clips) {
        if (!record.name.empty() && record.name == clipName) {
            return &record;
        }
    }
    return nullptr;
}

const AnimationClipRecord* Animation::findOrReport(std::string_view clipName, std::string_view use) const {
    const AnimationClipRecord* record = find(clipName);
    if (record == nullptr) {
        report(clipName.empty() ? fmt::format("{}: {} without a clip name", where(), use)
                                : fmt::format("{}: {} '{}': there is no such clip", where(), use, clipName));
    }
    return record;
}

bool Animation::play() {
    return play(clip);
}

bool Animation::play(std::string_view clipName) {
    if (!isActiveAndEnabled()) {
        report(fmt::format("{}: cannot play '{}' while inactive", where(), clipName));
        return false;
    }
    const AnimationClipRecord* record = findOrReport(clipName, "cannot play");
    if (record == nullptr) {
        return false;
    }
    Playing& playing = runtime_.playing;
    // A clip that ran out has left an empty name, so playing it again passes this test and starts
    // from 0. A negative length becomes 0, which ends an unlooped clip at its first step.
    if (playing.name != record->name) {
        playing = {record->name, std::max(0.0, static_cast<double>(record->length)), record->loop, 0.0};
    }
    if (placed()) {
        engine().trace("animation.play", {{"object", gameObject().name()}, {"clip", record->name}});
    }
    return true;
}

void Animation::stop() {
    // The name is taken out before the record is cleared because the trace below still needs it.
    const std::string stopped = std::move(runtime_.playing.name);
    runtime_.playing = {};
    if (placed()) {
        engine().trace("animation.stop", {{"object", gameObject().name()}, {"clip", stopped}});
    }
}

void Animation::stop(std::string_view clipName) {
    if (isPlaying(clipName)) {
        stop();
    }
}

float Animation::clipLength(std::string_view clipName) const {
    const AnimationClipRecord* record = findOrReport(clipName, "no length for");
    return record != nullptr ? std::max(record->length, 0.f) : 0.f;
}

void Animation::advance(double scaledStep) {
    Playing& playing = runtime_.playing;
    if (playing.name.empty()) {
        return;
    }
    playing.time += scaledStep;
    // Tolerates the rounding of summed frame steps, so a clip of 0.5 s at 60 frames a second ends on
    // its 30th step.
    constexpr double Tolerance = 1e-9;
    // The time of a looping clip is never wrapped, so time() keeps counting across its passes.
    if (!playing.loop && playing.time + Tolerance >= playing.length) {
        playing = {};
    }
}

}  // namespace salvo
