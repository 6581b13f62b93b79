/*
 * Keeps the list of started sounds and passes them to the output at frame ends. start() only
 * queues a voice; endFrame() first ages the voices already heard and drops the finished ones, then
 * sends the waiting ones to the backend unless the pause is on. Stopping removes a voice at once.
 * Clip names are looked up through resolve(), both for sources and for a walk over the scene's
 * fields after a load, and each distinct error line is written once.
 */
#include "engine/audio/AudioSystem.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <fmt/format.h>

#include "engine/audio/AudioSource.h"
#include "engine/audio/HeadlessAudioBackend.h"
#include "engine/reflect/TypeInfo.h"
#include "engine/runtime/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"

namespace salvo {

namespace {

// Frame steps are summed, and a clip of 0.5 s at 60 frames a second should end on its 30th frame.
constexpr double Tolerance = 1e-9;
constexpr float MinPitch = 0.01f;
constexpr float MaxPitch = 3.f;
constexpr float MaxDopplerLevel = 5.f;

// The finite test comes first because std::clamp lets NaN through. Infinity also takes the
// fallback, not the nearest limit.
float clamped(float value, float low, float high, float otherwise) {
    return std::isfinite(value) ? std::clamp(value, low, high) : otherwise;
}

// A source's 3D settings as the output hears them: each in its range, one that is not a number at its
// default, and the fade never ending before it starts.
AudioSpatialSettings inRange(const AudioSpatialSettings& given) {
    constexpr float Far = std::numeric_limits<float>::max();
    const AudioSpatialSettings defaults;
    AudioSpatialSettings heard = given;
    heard.spatialBlend = clamped(given.spatialBlend, 0.f, 1.f, defaults.spatialBlend);
    heard.dopplerLevel = clamped(given.dopplerLevel, 0.f, MaxDopplerLevel, defaults.dopplerLevel);
    heard.minDistance = clamped(given.minDistance, 0.f, Far, defaults.minDistance);
    // The minimum is settled first because it is the lower limit here. A minimum of 800 with a
    // maximum of 300 gives 800 for both; with a NaN maximum the fallback is max(800, 500), again
    // 800.
    heard.maxDistance =
        clamped(given.maxDistance, heard.minDistance, Far, std::max(heard.minDistance, defaults.maxDistance));
    return heard;
}

// The index fills the upper half and the generation the lower: index 2, generation 5 gives
// 0x200000005.
std::uint64_t key(ObjectId id) {
    return (static_cast<std::uint64_t>(id.index) << 32) | id.generation;
}

// Walks the scene's objects and every object their fields refer to (so templates kept for copies are
// seen too), looking up each clip field on the way.
class ClipWalk : public AudioClipVisitor {
  public:
    ClipWalk(AudioSystem& audio, World& world) : audio_(audio), world_(world) {}

    void run() {
        for (const ObjectRef& root : world_.roots()) {
            add(root.get());
        }
        // Index loop: visiting fields adds the objects they refer to.
        for (std::size_t i = 0; i < pending_.size(); ++i) {
            const GameObject* object = world_.object(pending_[i]);
            if (object == nullptr) {
                continue;
            }
            for (ComponentId id : object->componentIds()) {
                Component* component = world_.component(id);
                if (component == nullptr) {
                    continue;
                }
                for (const FieldInfo* field : component->typeInfo().allFields()) {
                    // Set before the fields are visited, because visitClip() is called back from
                    // inside visitRefs() and names this place in its error line.
                    where_ = fmt::format("{}.{} on '{}'", component->typeInfo().name(), field->name,
                                         object->name());
                    field->visitRefs(static_cast<void*>(component), *this);
                }
            }
        }
    }

    void visit(ObjectRef& ref) override { add(ref.get()); }
    void visit(ComponentRefBase& ref) override {
        if (Component* component = ref.getBase(); component != nullptr && component->placed()) {
            add(world_.object(component->object().id()));
        }
    }
    void visitClip(AudioClipRef& clip) override {
        if (!clip.empty()) {
            audio_.resolve(clip, where_);
        }
    }

  private:
    // The whole tree the object is in, once.
    void add(const GameObject* object) {
        if (object == nullptr) {
            return;
        }
        // Climbing to the root first gives every object of a tree the same key, so a reference to
        // a child does not collect the tree again. The check also ends the walk when objects refer
        // to each other in a circle.
        while (const GameObject* parent = object->parent().get()) {
            object = parent;
        }
        if (!seen_.insert(key(object->id())).second) {
            return;
        }
        collect(*object);
    }
    void collect(const GameObject& object) {
        pending_.push_back(object.id());
        for (ObjectId child : object.childIds()) {
            if (const GameObject* c = world_.object(child)) {
                collect(*c);
            }
        }
    }

    AudioSystem& audio_;
    World& world_;
    std::vector<ObjectId> pending_;
    std::set<std::uint64_t> seen_;
    std::string where_;
};

// Faults in the clip data are logged and do not stop the engine; the system runs with whatever
// clips load() returned.
AudioClips loadClips(Engine& engine) {
    std::vector<ContentError> errors;
    AudioClips clips = AudioClips::load(engine.settings().contentDir, errors);
    for (const ContentError& error : errors) {
        engine.log().error(error.text());
    }
    return clips;
}

}  // namespace

AudioSystem::AudioSystem(Engine& engine, std::unique_ptr<AudioBackend> backend)
    : AudioSystem(engine, loadClips(engine), std::move(backend)) {}

AudioSystem::AudioSystem(Engine& engine, AudioClips clips, std::unique_ptr<AudioBackend> backend)
    : engine_(engine),
      clips_(std::move(clips)),
      backend_(backend != nullptr ? std::move(backend) : std::make_unique<HeadlessAudioBackend>(engine)) {}

std::unique_ptr<AudioBackend> AudioSystem::replaceBackend(std::unique_ptr<AudioBackend> backend) {
    // Refusing null keeps backend_ set at all times; it is used elsewhere without a check.
    if (backend == nullptr) {
        return nullptr;
    }
    // After the swap the parameter holds the old output, and returning it passes ownership to the
    // caller.
    std::swap(backend, backend_);
    return backend;
}

AudioSystem::~AudioSystem() = default;

AudioSystem* AudioSystem::of(const EngineContext& engine) {
    return engine.system<AudioSystem>();
}

void AudioSystem::setPaused(bool paused) {
    if (paused == paused_) {
        return;
    }
    paused_ = paused;
    backend_->setPaused(paused);
    engine_.trace("audio.pause", {{"paused", paused}});
}

void AudioSystem::reportOnce(const std::string& text) {
    if (reported_.insert(text).second) {
        engine_.log().error(text);
    }
}

bool AudioSystem::resolve(AudioClipRef& clip, std::string_view where) {
    if (clip.empty()) {
        return false;
    }
    if (std::shared_ptr<const AudioClip> found = clips_.find(clip.name())) {
        clip.resolve(std::move(found));
        return true;
    }
    reportOnce(fmt::format("{}: unknown audio clip '{}' (not declared in {})", where, clip.name(),
                           AudioClips::FileName));
    return false;
}

AudioClipRef AudioSystem::clip(std::string_view name) {
    AudioClipRef ref{std::string(name)};
    resolve(ref, "a clip asked for by name");
    return ref;
}

void AudioSystem::checkSceneClips() {
    ClipWalk walk(*this, engine_.world());
    walk.run();
}

void AudioSystem::start(const AudioSource& source, const AudioClipRef& clip, float volumeScale,
                        bool oneShot) {
    if (!clip.resolved()) {
        return;
    }
    if (!oneShot) {
        // A source has at most one voice that is not a one-shot, and sourceTime() relies on that.
        // The old one goes before the limit check, so a replay with a full list frees its own
        // place instead of ending another source's sound.
        std::erase_if(voices_, [&](const Voice& v) {
            if (v.playback.source == source.id() && !v.playback.oneShot) {
                silence(v);
                return true;
            }
            return false;
        });
    }
    // Looping and waiting voices count too, so a loop started long ago can be the one that goes.
    if (voices_.size() >= MaxVoices) {
        silence(voices_.front());
        voices_.erase(voices_.begin());
    }
    const AudioClip& declared = *clip.clip();
    Voice voice;
    AudioPlayback& p = voice.playback;
    p.voice = nextVoice_++;
    p.source = source.id();
    p.object = source.gameObject().name();
    p.clip = declared.name;
    p.file = declared.file;
    p.length = declared.length;
    p.volume = clamped(source.volume, 0.f, 1.f, 0.f) * clamped(volumeScale, 0.f, 1.f, 0.f);
    p.pitch = clamped(source.pitch, MinPitch, MaxPitch, 1.f);
    p.spatial = inRange(source);
    p.oneShot = oneShot;
    p.loop = !oneShot && source.loop;
    // The position is taken at this call, although the sound is first heard at the end of a frame.
    p.position = source.transform().position();
    // Pitch is playback speed, so a 2 s clip at pitch 0.5 lasts 4 s; its lower limit keeps the
    // division away from zero. An infinite duration makes the end test in endFrame() fail for
    // loops.
    voice.duration = p.loop ? std::numeric_limits<double>::infinity() : declared.length / p.pitch;
    voices_.push_back(std::move(voice));
}

void AudioSystem::silence(const Voice& voice) {
    // A voice still waiting was never handed to the output, which would not know its number.
    if (voice.heard) {
        backend_->stop(voice.playback.voice);
    }
}

void AudioSystem::stopSource(ComponentId source) {
    std::erase_if(voices_, [&](const Voice& v) {
        if (v.playback.source == source) {
            silence(v);
            return true;
        }
        return false;
    });
}

bool AudioSystem::sourcePlaying(ComponentId source) const {
    // Ended voices leave the list in endFrame(), so being in the list is the whole answer.
    return std::any_of(voices_.begin(), voices_.end(),
                       [&](const Voice& v) { return v.playback.source == source; });
}

double AudioSystem::sourceTime(ComponentId source) const {
    for (const Voice& v : voices_) {
        if (v.playback.source == source && !v.playback.oneShot) {
            // Real seconds times pitch give the place in the clip. After 3 s at pitch 2 in a 4 s
            // clip, the product is 6: a loop reads 2, a single play is held at 4.
            const double place = v.played * v.playback.pitch;
            return v.playback.loop ? std::fmod(place, v.playback.length) : std::min(place, v.playback.length);
        }
    }
    return 0.0;
}

void AudioSystem::endFrame() {
    // The frame now ending ran under the pause state saved at the previous end, not under paused_.
    // A frame in which the pause is switched on is therefore still counted, and one in which it is
    // switched off is not.
    if (!pausedAtLastEnd_) {
        const double step = engine_.clock().realDeltaTime();
        std::erase_if(voices_, [&](Voice& v) {
            // Waiting voices are kept without ageing. Since they are started further down, after
            // this step, their first frame of time is counted at the next frame end.
            if (!v.heard) {
                return false;
            }
            v.played += step;
            // Ended by itself: the output knows the length, nothing to tell it.
            return v.played + Tolerance >= v.duration;
        });
    }
    // Saved before the early return, or a paused frame would go unnoticed and its time would be
    // added to the voices.
    pausedAtLastEnd_ = paused_;
    if (paused_) {
        return;
    }
    const Clock& clock = engine_.clock();
    for (Voice& v : voices_) {
        if (v.heard) {
            continue;
        }
        // Stamped here and not in start(), so a sound held back by the pause carries the moment it
        // is heard.
        v.playback.frame = clock.frameCount();
        v.playback.time = clock.time();
        v.playback.realTime = clock.realTime();
        v.heard = true;
        backend_->start(v.playback);
    }
}

}  // namespace salvo
