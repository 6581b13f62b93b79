/*
 * Checks sound playback from the AudioSource calls down to what the output is given, and the
 * loading of clip lists and clip fields from content folders. The fixture puts an AudioSystem with
 * three clips over a headless backend that records instead of playing. A play request waits until
 * the end of its frame, so the tests ask, step the engine and then read the record. Sounds run in
 * real time at 60 frames a second, which turns clip lengths into frame counts. The content tests
 * build their own engines and folders, and the last test drives the backend directly.
 */
#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <unistd.h>
#include <cmath>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "EngineFixture.h"
#include "engine/audio/AudioClips.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/AudioTypes.h"
#include "engine/audio/HeadlessAudioBackend.h"
#include "engine/content/SceneManager.h"

namespace salvo::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::UnorderedElementsAre;

// In frames these last 15, 60 and 30, and the counts in the tests depend on it. Only Click names a
// file; the other two show that a clip needs nothing but a length to be played.
AudioClips testClips() {
    AudioClips clips;
    clips.add({"Click", 0.25, "ui/click.wav"});
    clips.add({"Win", 1.0, ""});
    clips.add({"Step", 0.5, ""});
    return clips;
}

// The names stay in the order the sounds were heard, so tests can compare sequences.
std::vector<std::string> clipsOf(const std::deque<AudioPlayback>& played) {
    std::vector<std::string> names;
    names.reserve(played.size());
    for (const AudioPlayback& p : played) {
        names.push_back(p.clip);
    }
    return names;
}

class AudioTest : public EngineTest {
  protected:
    AudioTest() {
        registerAudioTypes(engine.types());
        auto backend = std::make_unique<HeadlessAudioBackend>(engine);
        // The plain pointer has to be taken before the backend is moved into the system below.
        // From then on the engine owns the system and the system owns the backend, so both
        // pointers are good only while the engine lives.
        heard = backend.get();
        audio = &engine.addSystem(std::make_unique<AudioSystem>(engine, testClips(), std::move(backend)));
        engine.setTraceObserver([this](const TraceEvent& event) {
            if (event.kind.starts_with("sound.") || event.kind.starts_with("audio.")) {
                // The frame number leads each line, so a test can check when something was traced
                // as well as what.
                traced.push_back(fmt::format("{} {} {}", event.frame, event.kind, event.fields.dump()));
            }
        });
    }

    // Set up while the object is inactive, the way a scene file fills a source before it goes live.
    AudioSource& sourceOn(const std::string& name, const std::function<void(AudioSource&)>& setUp = {}) {
        ObjectRef object = world.createObject(name);
        object->setActive(false);
        AudioSource& source = *object->addComponent<AudioSource>();
        // Switched off before the caller's set-up runs, so a source is silent on waking unless the
        // test asks for it there.
        source.playOnAwake = false;
        if (setUp) {
            setUp(source);
        }
        object->setActive(true);
        return source;
    }
    AudioClipRef clip(const std::string& name) { return audio->clip(name); }
    // What the output hears of one one-shot from a fresh source set up so; the source is gone afterwards.
    AudioPlayback heardOnce(const std::function<void(AudioSource&)>& setUp, float volumeScale = 1.f) {
        AudioSource& source = sourceOn("Source", setUp);
        // With the record emptied and a single one-shot played, the one entry expected below can
        // only come from this source.
        heard->clear();
        source.playOneShot(clip("Click"), volumeScale);
        engine.step();
        world.destroy(source.object());
        EXPECT_EQ(heard->played().size(), 1u);
        // The count check above does not end the function, so an empty record has to be caught
        // here before it is indexed.
        return heard->played().empty() ? AudioPlayback{} : heard->played()[0];
    }

    HeadlessAudioBackend* heard = nullptr;
    AudioSystem* audio = nullptr;
    std::vector<std::string> traced;
};

// The heard volume is the source's times the scale of the call: 0.8 * 0.5 = 0.4. The source counts
// as playing from the call on, although the output gets the sound only at the end of the frame.
// One step ran before, so that is frame 2.
TEST_F(AudioTest, AOneShotIsHeardAtTheEndOfItsFrameWithTheSourcesSettings) {
    AudioSource& voice = sourceOn("Zombie", [](AudioSource& s) {
        s.volume = 0.8f;
        s.pitch = 0.94f;
        s.spatialBlend = 1.f;
        s.dopplerLevel = 0.f;
        s.bypassEffects = s.bypassListenerEffects = s.bypassReverbZones = true;
        s.maxDistance = 10.f;
        s.rolloffMode = AudioRolloffMode::Linear;
    });
    voice.transform().setPosition({1.f, 2.f, 3.f});
    engine.step();
    voice.playOneShot(clip("Click"), 0.5f);
    EXPECT_TRUE(voice.isPlaying());
    EXPECT_TRUE(heard->played().empty());  // not until the frame ends
    engine.step();
    ASSERT_EQ(heard->played().size(), 1u);
    const AudioPlayback& p = heard->played()[0];
    EXPECT_EQ(p.object, "Zombie");
    EXPECT_EQ(p.clip, "Click");
    EXPECT_EQ(p.file, "ui/click.wav");
    EXPECT_FLOAT_EQ(p.volume, 0.4f);
    EXPECT_FLOAT_EQ(p.pitch, 0.94f);
    EXPECT_FLOAT_EQ(p.spatial.spatialBlend, 1.f);
    EXPECT_FLOAT_EQ(p.spatial.dopplerLevel, 0.f);
    EXPECT_TRUE(p.spatial.bypassEffects && p.spatial.bypassListenerEffects && p.spatial.bypassReverbZones);
    EXPECT_FLOAT_EQ(p.spatial.maxDistance, 10.f);
    EXPECT_EQ(p.spatial.rolloffMode, AudioRolloffMode::Linear);
    EXPECT_TRUE(p.oneShot);
    EXPECT_FALSE(p.loop);
    EXPECT_FLOAT_EQ(p.position.y, 2.f);
    EXPECT_EQ(p.frame, 2);
    EXPECT_DOUBLE_EQ(p.time, engine.clock().time());
    EXPECT_THAT(traced,
                ElementsAre(R"(2 sound.play {"object":"Zombie","clip":"Click","volume":0.4000000059604645,)"
                            R"("pitch":0.9399999976158142,"spatialBlend":1.0,"oneShot":true,"loop":false})"));
}

// The fields of the source may hold anything; the values are brought into range on their way to
// the output. In the fourth row the scale of 4 is cut to 1 before it is multiplied, so a volume of
// 0.5 stays 0.5.
TEST_F(AudioTest, SettingsOutOfRangeAreClampedWhenASoundStarts) {
    struct Case {
        float volume, pitch, blend, scale;
        float heardVolume, heardPitch, heardBlend;
    };
    const std::vector<Case> cases = {
        {2.f, 1.f, 0.5f, 1.f, 1.f, 1.f, 0.5f},  // volume at most 1
        {1.f, 9.f, -1.f, 1.f, 1.f, 3.f, 0.f},   // pitch at most 3, blend at least 0
        {1.f, 0.f, 2.f, 1.f, 1.f, 0.01f, 1.f},  // a pitch of 0 would never end
        {0.5f, NAN, 0.f, 4.f, 0.5f, 1.f, 0.f},  // the scale is 0 to 1; a pitch not a number reads 1
        {NAN, 1.f, 0.f, 1.f, 0.f, 1.f, 0.f},    // a volume not a number is silent
    };
    for (const Case& c : cases) {
        const AudioPlayback p = heardOnce(
            [&](AudioSource& source) {
                source.volume = c.volume;
                source.pitch = c.pitch;
                source.spatialBlend = c.blend;
            },
            c.scale);
        EXPECT_FLOAT_EQ(p.volume, c.heardVolume);
        EXPECT_FLOAT_EQ(p.pitch, c.heardPitch);
        EXPECT_FLOAT_EQ(p.spatial.spatialBlend, c.heardBlend);
    }
}

// Values that are not numbers are replaced by defaults first, and only then is the far distance
// raised to the near one. The last row needs that order: NaN becomes 500, which is less than the
// start at 800 and so ends up as 800.
TEST_F(AudioTest, DistancesAndDopplerOutOfRangeAreClampedWhenASoundStarts) {
    struct Case {
        float doppler, minDistance, maxDistance;
        float heardDoppler, heardMin, heardMax;
    };
    const std::vector<Case> cases = {
        {7.f, 2.f, 40.f, 5.f, 2.f, 40.f},      // Doppler level at most 5
        {-1.f, -3.f, 40.f, 0.f, 0.f, 40.f},    // neither below 0
        {1.f, 20.f, 5.f, 1.f, 20.f, 20.f},     // the fade does not end before it starts
        {NAN, NAN, NAN, 1.f, 1.f, 500.f},      // not numbers: the defaults
        {1.f, 800.f, NAN, 1.f, 800.f, 800.f},  // the default end, but not before the start
    };
    for (const Case& c : cases) {
        const auto setUp = [&](AudioSource& source) {
            source.dopplerLevel = c.doppler;
            source.minDistance = c.minDistance;
            source.maxDistance = c.maxDistance;
        };
        const AudioSpatialSettings spatial = heardOnce(setUp).spatial;
        EXPECT_FLOAT_EQ(spatial.dopplerLevel, c.heardDoppler);
        EXPECT_FLOAT_EQ(spatial.minDistance, c.heardMin);
        EXPECT_FLOAT_EQ(spatial.maxDistance, c.heardMax);
    }
}

// A second one-shot does not cut off the first, even on the same source and in the same frame, and
// they reach the output in the order of the calls. The source counts as playing until its last
// voice is over.
TEST_F(AudioTest, TwoCuesInOneFrameBothSoundAndOverlap) {
    AudioSource& cues = sourceOn("SoundCall");
    cues.playOneShot(clip("Win"));
    cues.playOneShot(clip("Click"));
    engine.step();
    EXPECT_THAT(clipsOf(heard->played()), ElementsAre("Win", "Click"));
    EXPECT_EQ(heard->played()[0].frame, heard->played()[1].frame);
    EXPECT_EQ(audio->voiceCount(), 2u);
    engine.run(15);  // Click (0.25 s) is over, Win (1 s) goes on
    EXPECT_EQ(audio->voiceCount(), 1u);
    EXPECT_TRUE(cues.isPlaying());
}

// The length in frames is the clip's seconds divided by the pitch, times 60, with a part of a
// frame counting as a whole one: Click at pitch 2 lasts 7.5 frames and ends in the 8th. Time scale
// does not enter into it.
TEST_F(AudioTest, ASoundLastsItsLengthInRealTimeOverItsPitchWhateverTheTimeScale) {
    struct Case {
        const char* clip;
        float pitch;
        double timeScale;
        int framesAfterHeard;  // frames after the one it was heard in, until it is over
    };
    const std::vector<Case> cases = {
        {"Click", 1.f, 1.0, 15},  // 0.25 s at 60 frames a second
        {"Click", 1.f, 0.0, 15},  // the game paused by time scale: sounds go on
        {"Click", 2.f, 1.0, 8},   // 0.125 s
        {"Win", 1.f, 0.3, 60},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << c.clip << " at pitch " << c.pitch << ", time scale " << c.timeScale);
        // The clock keeps its scale from one case to the next, so each case sets its own.
        engine.clock().setTimeScale(c.timeScale);
        AudioSource& s = sourceOn("Source", [&](AudioSource& source) {
            source.clip = AudioClipRef(c.clip);
            source.pitch = c.pitch;
        });
        s.play();
        engine.step();  // heard at the end of this frame
        // Stopping one frame short pins the end exactly: still playing here, over after the next
        // step.
        engine.run(c.framesAfterHeard - 1);
        EXPECT_TRUE(s.isPlaying());
        engine.step();
        EXPECT_FALSE(s.isPlaying());
        world.destroy(s.object());
        engine.step();
    }
}

// During a pause new sounds wait and running ones hold their place. Frames add up to 1 + 30 + 10 +
// 100 = 141 before the pause ends, so both waiting cues are heard in frame 142, in the order they
// were asked for.
TEST_F(AudioTest, CuesPlayedDuringThePauseOrJustBeforeItAreHeardOnlyOnceItEnds) {
    AudioSource& cues = sourceOn("SoundCall");
    cues.playOneShot(clip("Win"));
    engine.step();  // heard: frame 1
    engine.run(30);

    cues.playOneShot(clip("Click"));  // the pause sound, played just before the pause in the same frame
    audio->setPaused(true);
    engine.run(10);
    cues.playOneShot(clip("Step"));  // during the pause
    engine.run(100);
    EXPECT_THAT(clipsOf(heard->played()), ElementsAre("Win"));
    EXPECT_TRUE(cues.isPlaying());

    audio->setPaused(false);
    engine.step();  // frame 142
    EXPECT_THAT(clipsOf(heard->played()), ElementsAre("Win", "Click", "Step"));
    EXPECT_EQ(heard->played()[1].frame, 142);
    EXPECT_EQ(heard->played()[2].frame, 142);

    // Win held its place through the pause. It was heard through frame 32, the frame the pause was
    // switched on in (31 frames, 29 to go); Step, heard from frame 142, lasts one frame longer.
    engine.run(15);
    EXPECT_EQ(audio->voiceCount(), 2u);  // Click is over
    engine.run(13);
    EXPECT_EQ(audio->voiceCount(), 2u);
    engine.step();  // frame 171
    EXPECT_EQ(audio->voiceCount(), 1u);
    engine.step();
    EXPECT_FALSE(cues.isPlaying());
    // setPaused() is called between frames, so its lines carry the number of the frame that has
    // just ended, 31 and 141, while the sounds carry that of the next one.
    EXPECT_THAT(traced, ElementsAre(HasSubstr("1 sound.play"), HasSubstr("31 audio.pause {\"paused\":true}"),
                                    HasSubstr("141 audio.pause {\"paused\":false}"),
                                    HasSubstr("142 sound.play {\"object\":\"SoundCall\",\"clip\":\"Click\""),
                                    HasSubstr("142 sound.play {\"object\":\"SoundCall\",\"clip\":\"Step\"")));
}

// What counts is whether the audio is paused when the frame ends, so Click is heard as usual. Both
// switches are traced, but setting the value it already has is not, which makes two lines.
TEST_F(AudioTest, PausingAndResumingInOneFrameIsNotHeard) {
    AudioSource& cues = sourceOn("SoundCall");
    cues.playOneShot(clip("Click"));
    audio->setPaused(true);
    audio->setPaused(false);
    engine.step();
    EXPECT_THAT(clipsOf(heard->played()), ElementsAre("Click"));
    audio->setPaused(false);  // already off: nothing to trace
    EXPECT_EQ(std::count_if(traced.begin(), traced.end(),
                            [](const std::string& t) { return t.find("audio.pause") != std::string::npos; }),
              2);
}

TEST_F(AudioTest, PlayOnAwakePlaysEachTimeTheSourceBecomesActiveAndDeactivationSilencesIt) {
    AudioSource& ambient = sourceOn("EnvSound", [](AudioSource& s) {
        s.clip = AudioClipRef("Win");
        s.playOnAwake = true;
        s.loop = true;
    });
    // The second source has a clip but does not play on waking, so it must add nothing to the
    // record.
    sourceOn("Quiet", [](AudioSource& s) { s.clip = AudioClipRef("Win"); });
    engine.step();
    ASSERT_THAT(clipsOf(heard->played()), ElementsAre("Win"));
    EXPECT_EQ(heard->played()[0].object, "EnvSound");
    EXPECT_TRUE(heard->played()[0].loop);

    engine.run(290);  // nearly 5 s of a 1 s clip: it loops
    EXPECT_TRUE(ambient.isPlaying());
    // A loop is a single start for the output, however many times it comes round.
    EXPECT_EQ(heard->played().size(), 1u);
    EXPECT_GT(ambient.time(), 0.0);
    EXPECT_LT(ambient.time(), 1.0);

    // Deactivation stops the voice at once, without waiting for the end of a frame. Switching the
    // source on again starts a new voice, the second in the record.
    ambient.gameObject().setActive(false);
    EXPECT_FALSE(ambient.isPlaying());
    EXPECT_THAT(heard->stopped(), ElementsAre(heard->played()[0].voice));
    ambient.gameObject().setActive(true);
    engine.step();
    EXPECT_EQ(heard->played().size(), 2u);
}

// A source has one place for what play() starts, so a second play() stops the first. One-shots
// have no such place and run on beside it. stop() ends both kinds, which adds Click and Step to
// the stopped Win and makes three.
TEST_F(AudioTest, PlayReplacesWhatPlayStartedButOneShotsGoOnUntilStop) {
    AudioSource& knife = sourceOn("Knife", [](AudioSource& s) { s.clip = AudioClipRef("Win"); });
    knife.playOneShot(clip("Step"));
    knife.play();
    engine.step();
    knife.clip = clip("Click");
    knife.play();
    engine.step();
    EXPECT_THAT(clipsOf(heard->played()), ElementsAre("Step", "Win", "Click"));
    EXPECT_THAT(heard->stopped(), ElementsAre(heard->played()[1].voice));  // Win made way for Click
    EXPECT_EQ(audio->voiceCount(), 2u);

    knife.stop();
    EXPECT_FALSE(knife.isPlaying());
    EXPECT_EQ(heard->stopped().size(), 3u);
    knife.play();
    // A sound still waiting has not reached the output, so dropping it leaves no entry among the
    // played sounds.
    knife.stop();  // stopped while it waits for the frame end: never heard
    engine.step();
    EXPECT_EQ(heard->played().size(), 3u);
}

// Each unknown clip is reported once for the place it was used in, so Static counts twice, as the
// field and as a one-shot, and Noise once for its two calls. play() adds nothing, since the field
// was already reported on waking.
TEST_F(AudioTest, UnknownOrMissingClipsAreOneErrorLineAndPlayNothing) {
    AudioSource& s = sourceOn("Radio", [](AudioSource& source) { source.clip = AudioClipRef("Static"); });
    EXPECT_TRUE(
        engine.log().contains(LogLevel::Error,
                              "AudioSource.clip on 'Radio': unknown audio clip 'Static' (not declared in "
                              "audio/clips.json)"));
    s.play();
    s.playOneShot(AudioClipRef("Static"));
    s.playOneShot(AudioClipRef("Noise"));
    s.playOneShot(AudioClipRef("Noise"));
    s.playOneShot({});
    // An infinite scale is refused with an error, unlike a finite one out of range, which is only
    // clamped.
    s.playOneShot(clip("Click"), INFINITY);
    engine.step();
    EXPECT_TRUE(heard->played().empty());
    EXPECT_FALSE(s.isPlaying());
    // The clip field, Static as a one-shot, Noise, no clip, the bad volume scale.
    EXPECT_EQ(errors(), 5u);
    s.clip = AudioClipRef();
    s.play();  // no clip: nothing, quietly
    EXPECT_EQ(errors(), 5u);
}

// The loop asks for one sound more than there are voices. Win goes first and is heard a frame
// earlier, which makes it the oldest beyond doubt. It lasts 60 frames and only two have run, so it
// can have stopped only to make room.
TEST_F(AudioTest, OneSoundTooManyTakesThePlaceOfTheOldest) {
    AudioSource& s = sourceOn("Crowd");
    for (std::size_t i = 0; i <= AudioSystem::MaxVoices; ++i) {
        s.playOneShot(clip(i == 0 ? "Win" : "Step"));
        if (i == 0) {
            engine.step();
        }
    }
    engine.step();
    EXPECT_EQ(audio->voiceCount(), AudioSystem::MaxVoices);
    EXPECT_THAT(heard->stopped(), ElementsAre(heard->played()[0].voice));
    EXPECT_EQ(heard->played()[0].clip, "Win");
}

// A behaviour holding clips the way the game's cue player and enemies do.
struct Voice {
    AudioClipRef line;
    static void describe(RecordBuilder<Voice>& r) { r.field("line", &Voice::line); }
};

// Holds clips in three shapes, as a plain field, in a list and inside a record in a list, so that
// the check at scene load has to find each of them. The object reference leads to a template with
// clips of its own.
class Cues : public Behaviour {
  public:
    AudioClipRef win;
    List<AudioClipRef> clicks;
    List<Voice> voices;
    ObjectRef enemy;
    static void describe(TypeBuilder<Cues>& type) {
        // These names are both the keys a scene file uses and the words in the log, as in
        // "Cues.clicks".
        type.field("win", &Cues::win)
            .field("clicks", &Cues::clicks)
            .field("voices", &Cues::voices)
            .field("enemy", &Cues::enemy);
    }
};

// A content folder of its own, written for the test.
class ContentFolder {
  public:
    // Clears what an earlier run may have left but creates nothing; the folder appears with the
    // first write().
    explicit ContentFolder(const std::string& name)
        : dir_(std::filesystem::temp_directory_path() /
               ("salvo-audio-" + name + "-" + std::to_string(getpid()))) {
        std::filesystem::remove_all(dir_);
    }
    ~ContentFolder() {
        // The form that takes an error code does not throw for file system errors. An exception
        // leaving a destructor would end the whole test program.
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }
    void write(const std::string& file, const std::string& text) const {
        // Names such as "scenes/Level.json" need their parent folder first, since opening a stream
        // does not create it.
        std::filesystem::create_directories((dir_ / file).parent_path());
        std::ofstream(dir_ / file) << text;
    }
    const std::filesystem::path& dir() const { return dir_; }

  private:
    std::filesystem::path dir_;
};

// The 3D settings live in a base of the source: each name a scene file uses must still land in its own
// setting, and the fields around them must not be overwritten.
TEST(AudioContent, EverySettingASceneFileNamesReachesTheSource) {
    ContentFolder content("settings");
    content.write("build.json", R"({"scenes": ["Level"]})");
    // The numbers all differ, and the false bypass flag sits between two true ones, so a value
    // that landed in a neighbouring setting would show up in the checks below.
    content.write("scenes/Level.json", R"({"objects": [{"name": "Speaker", "components": [{
        "type": "AudioSource", "fields": {"volume": 0.25, "pitch": 1.5, "spatialBlend": 0.75,
            "dopplerLevel": 2.5, "bypassEffects": true, "bypassListenerEffects": false, "bypassReverbZones": true,
            "minDistance": 3, "maxDistance": 30, "rolloffMode": "custom", "playOnAwake": false, "loop": true}}]}]})");
    Engine engine(testSettings(content.dir()));
    registerAudioTypes(engine.types());
    ASSERT_TRUE(engine.scenes().loadSceneNow("Level"));
    EXPECT_EQ(engine.log().count(LogLevel::Error), 0u);
    const AudioSource& s = *engine.world().find("Speaker")->getComponent<AudioSource>();
    EXPECT_FLOAT_EQ(s.volume, 0.25f);
    EXPECT_FLOAT_EQ(s.pitch, 1.5f);
    EXPECT_FLOAT_EQ(s.spatialBlend, 0.75f);
    EXPECT_FLOAT_EQ(s.dopplerLevel, 2.5f);
    EXPECT_TRUE(s.bypassEffects);
    EXPECT_FALSE(s.bypassListenerEffects);
    EXPECT_TRUE(s.bypassReverbZones);
    EXPECT_FLOAT_EQ(s.minDistance, 3.f);
    EXPECT_FLOAT_EQ(s.maxDistance, 30.f);
    EXPECT_EQ(s.rolloffMode, AudioRolloffMode::Custom);
    EXPECT_FALSE(s.playOnAwake);
    EXPECT_TRUE(s.loop);
}

// The check goes beyond what can be heard at once: it also covers a source under an inactive
// parent, and the Enemy template, which nothing has copied yet and which is reached only through
// the "enemy" field.
TEST(AudioContent, EveryClipFieldOfTheSceneAndOfTheTemplatesItUsesIsCheckedWhenTheSceneLoads) {
    ContentFolder content("scene");
    content.write("build.json", R"({"scenes": ["Level"]})");
    content.write("audio/clips.json",
                  R"({"clips": [{"name": "Win", "length": 2.5}, {"name": "Click", "length": 0.1}]})");
    content.write("scenes/Level.json", R"({"objects": [
        {"name": "SoundCall", "components": [{"type": "AudioSource", "fields": {"playOnAwake": false}},
            {"type": "Cues", "fields": {"win": "Win", "clicks": ["Click", "Clack"], "voices": [{"line": "Hey"}],
                                        "enemy": "template:Enemy"}}]},
        {"name": "Speaker", "components": [{"type": "AudioSource", "fields": {"clip": "Buzz",
                                                                              "rolloffMode": "Linear"}}]},
        {"name": "Hidden", "active": false, "children": [
            {"name": "Radio", "components": [{"type": "AudioSource", "fields": {"clip": "Static"}}]}]}]})");
    content.write("templates/Enemy.json", R"({"object": {"name": "Enemy", "children": [
        {"name": "Mouth", "components": [{"type": "AudioSource", "fields": {"clip": "Growl"}},
                                         {"type": "AudioSource", "fields": {"clip": "Click", "loop": true}}]}]}})");

    Engine engine(testSettings(content.dir()));
    registerAudioTypes(engine.types());
    engine.types().add<Cues>("Cues");
    // No clips are handed in here, so the system reads the list from the content folder, which is
    // why the files are written before it is made.
    AudioSystem& audio = engine.addSystem(std::make_unique<AudioSystem>(engine));
    EXPECT_EQ(audio.clips().size(), 2u);
    ASSERT_TRUE(engine.scenes().loadSceneNow("Level"));
    std::vector<std::string> lines;
    for (const LogLine& line : engine.log().lines()) {
        lines.push_back(line.text);
    }
    // The order in which components are checked is not part of the test, so the lines may come in
    // any order.
    EXPECT_THAT(lines,
                UnorderedElementsAre("Cues.clicks on 'SoundCall': unknown audio clip 'Clack' (not "
                                     "declared in audio/clips.json)",
                                     HasSubstr("Cues.voices on 'SoundCall': unknown audio clip 'Hey'"),
                                     HasSubstr("AudioSource.clip on 'Speaker': unknown audio clip 'Buzz'"),
                                     HasSubstr("AudioSource.clip on 'Radio': unknown audio clip 'Static'"),
                                     HasSubstr("AudioSource.clip on 'Mouth': unknown audio clip 'Growl'")));

    ASSERT_TRUE(engine.scenes().loadSceneNow("Level"));  // the same faults again: not logged twice
    EXPECT_EQ(engine.log().lines().size(), lines.size());

    // The known ones are found: the game can ask a clip's length, and a copy of the template plays at once.
    Cues& cues = *engine.world().find("SoundCall")->getComponent<Cues>();
    EXPECT_DOUBLE_EQ(cues.win.length(), 2.5);
    EXPECT_DOUBLE_EQ(cues.clicks[0].length(), 0.1);
    // An unknown clip keeps its place in the list, unresolved, so the entries around it do not
    // shift.
    EXPECT_FALSE(cues.clicks[1].resolved());
    // The word has a capital here and is all lower case in the settings test; both are read.
    EXPECT_EQ(engine.world().find("Speaker")->getComponent<AudioSource>()->rolloffMode,
              AudioRolloffMode::Linear);
    ObjectRef enemy = engine.world().instantiate(cues.enemy);
    // Mouth has two sources: the first has the unknown Growl, the second Click. The second plays
    // without any further set-up, so its clip was already found through the template.
    AudioSource& mouth = *enemy->child(0)->getComponentsInChildren<AudioSource>()[1];
    EXPECT_DOUBLE_EQ(mouth.clip.length(), 0.1);
    mouth.play();
    engine.step();
    EXPECT_TRUE(mouth.isPlaying());
}

// Waking, play() and stop() each meet an engine without an audio system, yet a single warning is
// logged. The clip name is not reported as unknown, because there is no list to check it against.
TEST(AudioContent, WithoutAnAudioSystemASourceWarnsOnceAndStaysSilent) {
    Engine engine(testSettings());
    registerAudioTypes(engine.types());
    ObjectRef object = engine.world().createObject("Radio");
    object->setActive(false);
    AudioSource& radio = *object->addComponent<AudioSource>();
    radio.clip = AudioClipRef("Static");
    object->setActive(true);
    radio.play();
    radio.stop();
    engine.step();
    EXPECT_FALSE(radio.isPlaying());
    EXPECT_EQ(engine.log().count(LogLevel::Warning), 1u);
    EXPECT_EQ(engine.log().count(LogLevel::Error), 0u);
}

// A bad name, a repeated one or a missing or zero length costs the whole entry. A bad file or an
// unknown key is reported but the entry stays, so Win, Far and Loud make up the three clips.
TEST(AudioContent, EachFaultInTheClipListIsOneErrorAndTheGoodEntriesStay) {
    ContentFolder content("bad");
    content.write("audio/clips.json", R"({"clips": [
        {"name": "Win", "length": 2.5, "file": "jingles/win.ogg"},
        {"name": "Win", "length": 1},
        {"name": "", "length": 1},
        {"name": "Click"},
        {"name": "Pop", "length": 0},
        {"name": "Far", "length": 1, "file": "../outside.wav"},
        {"name": "Loud", "length": 1, "volume": 2},
        "Bare"], "music": []})");
    std::vector<ContentError> errors;
    const AudioClips clips = AudioClips::load(content.dir(), errors);
    std::vector<std::string> found;
    found.reserve(errors.size());
    for (const ContentError& e : errors) {
        found.push_back(e.pointer + ": " + e.message);
    }
    EXPECT_THAT(found, ElementsAre("/music: unknown key (expected only \"clips\")",
                                   "/clips/1/name: the clip 'Win' is declared before",
                                   "/clips/2/name: expected a clip name (a string)",
                                   "/clips/3: expected the clip's length in seconds (a number > 0)",
                                   "/clips/4/length: expected the clip's length in seconds (a number > 0)",
                                   HasSubstr("/clips/5/file: expected a path inside the content folder"),
                                   HasSubstr("/clips/6/volume: unknown key"),
                                   HasSubstr("/clips/7: expected a clip")));
    ASSERT_NE(clips.find("Win"), nullptr);
    // The first of two entries with the same name is the one kept, together with its file.
    EXPECT_EQ(clips.find("Win")->file, "jingles/win.ogg");
    EXPECT_TRUE(clips.contains("Far"));  // declared, without its bad file
    EXPECT_TRUE(clips.contains("Loud"));
    EXPECT_EQ(clips.size(), 3u);
    for (const ContentError& e : errors) {
        // Errors name the file from the content folder's own name onwards, not by its full path.
        EXPECT_EQ(e.file, content.dir().filename().string() + "/audio/clips.json");
    }

    ContentFolder empty("empty");
    // The list is emptied first because load() is given the same one and the check below must see
    // only its own faults.
    errors.clear();
    EXPECT_EQ(AudioClips::load(empty.dir(), errors).size(), 0u);  // no list: nothing declared, no fault
    EXPECT_TRUE(errors.empty());
}

}  // namespace
}  // namespace salvo::testing

namespace salvo::testing {
namespace {

// A long headless run hears sounds without end: the record keeps the last ones, and a looping voice until
// it is stopped, so its stop is traced however many sounds came between.
TEST(HeadlessAudioRecord, KeepsTheLastSoundsAndEveryLoopUntilItStops) {
    Engine engine(testSettings());
    std::vector<std::string> stops;
    engine.setTraceObserver([&](const TraceEvent& event) {
        // Starts may be traced as well; only stops matter here.
        if (event.kind == "sound.stop") {
            stops.push_back(event.fields["clip"].get<std::string>());
        }
    });
    // The limit of 4 keeps the numbers small. No audio system is involved: the test numbers the
    // voices itself.
    HeadlessAudioBackend backend(engine, 4);
    AudioPlayback music;
    music.voice = 1;
    music.object = "Radio";
    music.clip = "Theme";
    music.loop = true;
    backend.start(music);
    for (std::uint64_t voice = 2; voice <= 11; ++voice) {
        AudioPlayback shot;
        shot.voice = voice;
        shot.clip = "Shot" + std::to_string(voice);
        backend.start(shot);
    }
    EXPECT_EQ(backend.played().size(), 4u);
    // Of the ten shots, voices 2 to 11, the last four remain, 8 to 11. The loop is no longer among
    // the played sounds, yet its stop just below is still traced by name, so loops are remembered
    // separately.
    EXPECT_EQ(backend.played().front().clip, "Shot8");
    backend.stop(1);
    backend.stop(10);
    backend.stop(3);  // long gone from the record: nothing to name
    EXPECT_THAT(stops, ElementsAre("Theme", "Shot10"));
    // The list of stopped voices is held to the same limit: after these ten calls and the earlier
    // ones it has just four entries.
    for (std::uint64_t voice = 20; voice < 30; ++voice) {
        backend.stop(voice);
    }
    EXPECT_EQ(backend.stopped().size(), 4u);
}

}  // namespace
}  // namespace salvo::testing
