#pragma once
// The legacy clip player on a weapon model or a prop: plays one named clip at a time (a knife's stab,
// a grenade throw), says whether a clip is still playing and how long a clip lasts. Time runs with the
// scaled frame step, driven by the AnimationSystem; a clip that does not loop stops at its end.

#include <set>
#include <string>
#include <string_view>

#include "engine/core/Log.h"
#include "engine/handle/List.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/TypeBuilder.h"

namespace salvo {

struct AnimationClipRecord {
    std::string name;
    float length = 1.f;  // seconds
    bool loop = false;

    static void describe(RecordBuilder<AnimationClipRecord>& r) {
        r.field("name", &AnimationClipRecord::name)
            .field("length", &AnimationClipRecord::length)
            .field("loop", &AnimationClipRecord::loop);
    }
};

class Animation : public Behaviour {
  public:
    List<AnimationClipRecord> clips;
    std::string clip;  // the default clip: what play() plays and playAutomatically starts
    bool playAutomatically = true;

    // Plays the clip from its start, stopping any other; a clip already playing goes on where it is.
    // An unknown name, or a player that is not active and enabled, is an error line (once per name for
    // this player) and returns false.
    bool play();
    bool play(std::string_view clipName);
    // Stops whatever plays, or that clip if it is the one playing.
    void stop();
    void stop(std::string_view clipName);

    bool isPlaying() const { return !runtime_.playing.name.empty(); }
    bool isPlaying(std::string_view clipName) const {
        return isPlaying() && runtime_.playing.name == clipName;
    }
    // The clip playing now, or empty.
    const std::string& currentClip() const { return runtime_.playing.name; }
    // Seconds since the clip playing now started.
    float time() const { return static_cast<float>(runtime_.playing.time); }
    // Seconds; an unknown name is an error line and reads 0.
    float clipLength(std::string_view clipName) const;
    bool hasClip(std::string_view clipName) const { return find(clipName) != nullptr; }

    // Moves the playing clip on; one that does not loop stops once it has played its length.
    // The AnimationSystem calls it.
    void advance(double scaledStep);

    void awake() override;
    void onEnable() override;
    void onDisable() override;

    static void describe(TypeBuilder<Animation>& type);

  private:
    struct Playing {
        std::string name;
        double length = 0.0;  // seconds at speed 1
        bool loop = false;
        double time = 0.0;  // seconds played so far
    };
    // Play state and reports belong to this player only; a copy starts stopped.
    struct Runtime {
        Runtime() = default;
        Runtime(const Runtime&) {}
        Runtime& operator=(const Runtime&) = delete;

        Playing playing;
        bool registered = false;
        std::set<std::string> reported;  // lines already written, so each appears once
    };

    bool playByName(const std::string& clipName) { return play(clipName); }
    void stopAll() { stop(); }

    const AnimationClipRecord* find(std::string_view clipName) const;
    const AnimationClipRecord* findOrReport(std::string_view clipName, std::string_view use) const;
    void report(const std::string& text, LogLevel level = LogLevel::Error) const;
    std::string where() const;

    mutable Runtime runtime_;
};

}  // namespace salvo
