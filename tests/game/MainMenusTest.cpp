// The main-menu panel as a player meets it: the first launch and the stored sensitivity, the cash display
// and the reward, the exit dialogue on its control and on Escape, the sound switch, the hand-over to level
// selection behind the fader, the play command through the loading panel, the sub-panel toggle, quitting
// and the web pages; and the Delete key, which keeps a copy of the store before it erases it.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "engine/audio/AudioSystem.h"
#include "engine/audio/HeadlessAudioBackend.h"
#include "engine/content/SceneManager.h"
#include "engine/core/Keys.h"
#include "engine/runtime/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"
#include "engine/store/PreferenceStore.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "game/GameSetup.h"
#include "game/level/GameManager.h"
#include "game/level/GameSettings.h"
#include "game/menu/MainMenus.h"
#include "kits/fader/ScreenFader.h"
#include "tests/game/GameTestSupport.h"

namespace salvo::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// A folder of its own for a test's store files, removed with the test.
class StoreFolder {
  public:
    // Needs a running test, because current_test_info() is null outside one; a fixture member
    // meets this, a global would not. The test name and the process id keep parallel runs apart,
    // and remove_all clears what an earlier run with the same name and id may have left.
    StoreFolder() {
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        path_ = std::filesystem::temp_directory_path() /
                ("salvo-menu-" + std::string(test->name()) + "-" + std::to_string(::getpid()));
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }
    ~StoreFolder() { std::filesystem::remove_all(path_); }
    // Not copyable, because each copy's destructor would remove the same folder while the other
    // still used it.
    StoreFolder(const StoreFolder&) = delete;
    StoreFolder& operator=(const StoreFolder&) = delete;

    // Only joins the path. The file itself is created by whoever opens it.
    std::filesystem::path file(const std::string& name) const { return path_ / name; }

  private:
    std::filesystem::path path_;
};

// An empty path, the default, keeps the preference store in memory; a real path makes it a file
// that persists.
EngineSettings menuSettings(const std::filesystem::path& store = {}) {
    EngineSettings settings = quietSettings("menu");
    settings.storePath = store;
    return settings;
}

// Every stored value as "key=value", in key order.
std::vector<std::string> storedValues(const PreferenceStore& store) {
    // Floats are written with six decimals, so 4.5 reads "Sensitivity=4.500000" and an integer
    // reads "Cash=500". Comparing two such lists compares keys, types and values at once.
    std::vector<std::string> values;
    for (const StoreEntry& entry : store.entries()) {
        values.push_back(entry.key + "=" +
                         (entry.isFloat ? std::to_string(entry.floatValue) : std::to_string(entry.intValue)));
    }
    return values;
}

// Fixture for the menu tests: an engine with recorded audio and a trace observer that collects
// fader routines and background loads. The menu is not opened here, so a test can prepare the
// store or the clock before start-up reads them.
class MainMenusTest : public ::testing::Test {
  protected:
    explicit MainMenusTest(const std::filesystem::path& store = {}) : engine(menuSettings(store)) {
        // GameManager's values are static and shared by the tests of one process. They are reset
        // before the engine is set up and again in TearDown, so no test sees another's mode or
        // sound switch.
        GameManager::resetForTests();
        setUpEngine(engine);
        heard = recordedAudio(engine);
        // Trace events are the only way these tests see which routine the fader ran and which
        // scene was requested, since neither leaves a value on the menu to read.
        engine.setTraceObserver([this](const TraceEvent& event) {
            if (event.kind == "fader.routine") {
                faderRoutines.push_back(event.fields["routine"].get<std::string>());
            } else if (event.kind == "scene.loading") {
                backgroundLoads.push_back(event.fields["scene"].get<std::string>());
            }
        });
    }
    void TearDown() override {
        printLogIfFailed(engine);
        GameManager::resetForTests();
    }

    // The menu scene loaded and through its first frame.
    MainMenus& openMenu() {
        // EXPECT is used because the ASSERT macros return without a value and so cannot stand in a
        // function that returns a reference.
        EXPECT_TRUE(engine.scenes().loadSceneNow("Menu"));
        const ObjectRef panel = engine.world().find("MainMenuPanel");
        EXPECT_TRUE(panel);
        // Looked up on each call: loading the scene again replaces the panel, and a reference kept
        // from an earlier call would point to the old one.
        menu = panel->getComponent<MainMenus>();
        EXPECT_TRUE(menu);
        // Start-up work and the first refresh of the cash display are done after this frame, so
        // callers can check them at once.
        engine.step();
        return *menu;
    }
    void frames(int count) {
        for (int i = 0; i < count; ++i) {
            engine.step();
        }
    }
    // The key is down for exactly one frame. The release comes after the step, so the menu can
    // notice it only in the next frame.
    void pressKey(Key key) {
        engine.keys().press(key);
        engine.step();
        engine.keys().release(key);
    }
    std::string cashShown() const { return menu->Cash->text(); }
    // Lists the clips since the engine was set up and is not emptied by reading, so each test
    // expects its whole history. Tests run a frame after the last operation before they read it.
    std::vector<std::string> heardClips() const {
        std::vector<std::string> clips;
        for (const AudioPlayback& p : heard->played()) {
            clips.push_back(p.clip);
        }
        return clips;
    }
    std::size_t errors() { return engine.log().count(LogLevel::Error); }
    bool paused() { return AudioSystem::of(engine)->paused(); }

    Engine engine;
    HeadlessAudioBackend* heard = nullptr;
    Ref<MainMenus> menu;
    std::vector<std::string> faderRoutines;
    std::vector<std::string> backgroundLoads;
};

TEST_F(MainMenusTest, StartUpWritesTheFirstSensitivityOrLoadsTheStoredOneAndResetsTheTimeScale) {
    struct Case {
        std::optional<float> stored;
        float slider;       // what the slider shows after start-up (its designer value is 5)
        float storedAfter;  // "Sensitivity" after start-up
    };
    // Without a stored value, start-up writes 2 but leaves the slider at its designer value 5. A
    // stored 3.5 is shown unchanged. A stored 40 exceeds the slider's maximum of 10, so both the
    // slider and the store end at 10.
    for (const Case c : {Case{std::nullopt, 5.f, 2.f}, Case{3.5f, 3.5f, 3.5f}, Case{40.f, 10.f, 10.f}}) {
        SCOPED_TRACE(c.stored.value_or(-1.f));
        // The engine is shared by the cases, so the sensitivity that the previous case stored must
        // go, or the next one would not be a first launch.
        engine.store().deleteAll();
        if (c.stored) {
            engine.store().setFloat("Sensitivity", *c.stored);
        }
        ASSERT_TRUE(engine.clock().setTimeScale(0.0));  // as a level that ended paused leaves it
        openMenu();
        EXPECT_EQ(menu->sensitivityslider->value(), c.slider);
        // Past the slider's range the value shown is the clamped one, and the slider's change stores it.
        EXPECT_EQ(engine.store().getFloat("Sensitivity", -1.f), c.storedAfter);
        EXPECT_EQ(engine.clock().timeScale(), 1.0);
    }
    // The player's drag stores the slider's value through the wired change event.
    menu->sensitivityslider->drag(7.25f);
    EXPECT_EQ(engine.store().getFloat("Sensitivity", -1.f), 7.25f);
    EXPECT_EQ(errors(), 0u);
}

TEST_F(MainMenusTest, TheCashDisplayShowsTheStoredCashEveryFrameAndOneThousandWithoutAny) {
    openMenu();
    EXPECT_EQ(cashShown(), "1000") << "a fresh store shows 1000 here (and 0 on the other screens)";
    // The 1000 is only a fallback for display. If the menu stored it, the other screens would stop
    // showing 0.
    EXPECT_FALSE(engine.store().hasKey("Cash")) << "the display only reads";
    engine.store().setInt("Cash", 250);
    frames(1);
    EXPECT_EQ(cashShown(), "250");
    engine.store().setInt("Cash", -30);
    frames(1);
    EXPECT_EQ(cashShown(), "-30");
}

TEST_F(MainMenusTest, TheRewardAddsAHundredToTheStoredCashOrToOneThousand) {
    struct Case {
        std::optional<int> stored;
        int after;
    };
    openMenu();
    // An absent amount counts as 1000 and gives 1100, but a stored 0 is a real amount and gives
    // 100. The last case would reach 2147483700, beyond the largest 32-bit integer, so the sum
    // stops at 2147483647.
    for (const Case c :
         {Case{std::nullopt, 1100}, Case{40, 140}, Case{0, 100}, Case{2147483600, 2147483647}}) {
        SCOPED_TRACE(c.after);
        engine.store().deleteAll();
        if (c.stored) {
            engine.store().setInt("Cash", *c.stored);
        }
        menu->RewardVideo();
        EXPECT_EQ(engine.store().getInt("Cash", -1), c.after);
        frames(1);
        EXPECT_EQ(cashShown(), std::to_string(c.after));
    }
    EXPECT_TRUE(heard->played().empty()) << "the reward has no cue";
}

// The menu decides by its own flag, not by whether the dialogue is visible. That is why Exit_No
// must clear the flag even though it leaves the dialogue on screen.
TEST_F(MainMenusTest, EscapeTogglesTheExitDialogueByWhatThePanelLastDid) {
    openMenu();
    const ObjectRef dialogue = menu->ExitDialogue;
    pressKey(Key::Escape);
    EXPECT_TRUE(dialogue->activeSelf());
    EXPECT_TRUE(menu->exitDialogueOpen());
    pressKey(Key::Escape);
    EXPECT_FALSE(dialogue->activeSelf()) << "the second press closes it";
    // The key was released after the previous step, so this frame is the first to see it up; the
    // toggle must react to the press alone.
    frames(1);
    EXPECT_FALSE(dialogue->activeSelf()) << "a held or released key does nothing more";

    pressKey(Key::Escape);
    menu->Exit_No();
    EXPECT_TRUE(dialogue->activeSelf()) << "Exit_No leaves hiding the dialogue to its control";
    EXPECT_FALSE(menu->exitDialogueOpen());
    // Exit_No is called directly here, with no control clicked, so the test has to do the hiding
    // itself. Otherwise the next check could not tell an opened dialogue from one left open.
    dialogue->setActive(false);  // as the No control does
    pressKey(Key::Escape);
    EXPECT_TRUE(dialogue->activeSelf()) << "after Exit_No the next Escape opens it again";

    menu->Exit_Dialogue();  // the dialogue's own control toggles the same way
    EXPECT_FALSE(dialogue->activeSelf());
    frames(1);
    // Six cues for six actions: four presses of Escape, one Exit_No and one Exit_Dialogue.
    EXPECT_EQ(heardClips(), std::vector<std::string>(6, "Click"));
    EXPECT_EQ(errors(), 0u);
}

TEST_F(MainMenusTest, SoundPressedTwicePausesThenResumesAllAudioAndTurnsTheFaceBack) {
    openMenu();
    const Ref<Image> face = menu->Sound_Btn;
    // The designer face has no override. The first press sets one for "Sound_Off", and the second
    // replaces it with "Sound_On" rather than clearing it.
    EXPECT_TRUE(face->overrideSprite().empty()) << "a fresh menu shows the designer face";

    menu->Sound();
    EXPECT_TRUE(paused());
    EXPECT_FALSE(menu->soundOn());
    EXPECT_EQ(face->activeSprite().str(), "Sound_Off");
    frames(1);

    menu->Sound();
    EXPECT_FALSE(paused());
    EXPECT_TRUE(menu->soundOn());
    EXPECT_EQ(face->activeSprite().str(), "Sound_On");
    frames(1);
    // The second click was played while paused: it is heard once the audio resumes, that same frame.
    EXPECT_THAT(heardClips(), ElementsAre("Click", "Click"));
    EXPECT_TRUE(GameManager::sound) << "the shared sound switch is not the menu's";
}

TEST_F(MainMenusTest, AGlobalPauseOutlivesTheMenuAndANewMenuStartsWithSoundOn) {
    openMenu();
    menu->Sound();
    // Loading the scene again gives a new menu whose own flag starts as on, while the pause
    // belongs to the engine's audio system and stays. The two therefore disagree here, and the
    // test fixes that as the expected behaviour.
    openMenu();
    EXPECT_TRUE(paused()) << "only a level resumes the audio";
    EXPECT_TRUE(menu->soundOn());
    EXPECT_TRUE(menu->Sound_Btn->overrideSprite().empty());
}

TEST_F(MainMenusTest, FadePressedTwiceWithinTheHandOverHandsOverOnce) {
    openMenu();
    const ObjectRef panel = menu->gameObject().ref(), levels = menu->LevelSelection;
    ScreenFader& fader = *engine.system<ScreenFader>();
    menu->Fade();
    menu->Fade();
    EXPECT_EQ(fader.pending(), 3u) << "cover, switch, uncover: queued once";
    EXPECT_TRUE(menu->handingOver());

    int frame = 0;
    // The limit of 600 frames, about ten seconds, ends the loop if the hand-over never happens, so
    // the range check below fails instead of the test hanging.
    while (!levels->activeSelf() && frame < 600) {
        // Frame 90 falls about 1.5 seconds in: the cover ended near frame 60 and the switch is due
        // near frame 120.
        if (frame == 90) {
            menu->Fade();  // covered, the routine waiting its second: still ignored
        }
        engine.step();
        ++frame;
    }
    // A second to cover, a second covered; each step starts counting on the frame after the one before.
    EXPECT_GE(frame, 120);
    EXPECT_LE(frame, 123);
    EXPECT_FALSE(panel->activeSelf());
    EXPECT_FALSE(menu->handingOver());
    // One entry proves that none of the three Fade calls after the first ran the routine again.
    // The fader is still opaque at this moment, so the player does not see the panels change.
    EXPECT_EQ(faderRoutines, std::vector<std::string>{"levelscreen"});
    EXPECT_FLOAT_EQ(fader.alpha(), 1.f);
    frames(62);
    EXPECT_FALSE(fader.busy()) << "uncovered a second later";
    EXPECT_FLOAT_EQ(fader.alpha(), 0.f);
    EXPECT_EQ(errors(), 0u);
}

TEST_F(MainMenusTest, PlayShowsTheLoadingPanelAndLoadsLevelSelectionTurningTheSpinner) {
    openMenu();
    // Taken before Play, because the menu reference is empty once its scene has been replaced.
    const ObjectRef loading = menu->Loading, spinner = menu->loadingcircle;
    menu->Play();
    EXPECT_TRUE(loading->activeSelf());
    EXPECT_EQ(backgroundLoads, std::vector<std::string>{"LevelSelection"});
    // A turn of -10 degrees about z reads as 350, since the Euler angle is reported from 0 to 360.
    EXPECT_NEAR(spinner->transform().localEulerAngles().z, 350.f, 1e-3f) << "turned at once, backwards";
    frames(1);
    EXPECT_THAT(heardClips(), ElementsAre("Start"));
    frames(2);
    EXPECT_EQ(engine.scenes().activeSceneName(), "LevelSelection");
    EXPECT_TRUE(engine.world().find("LevelSelectionMarker"));
    EXPECT_FALSE(menu) << "the panel went with its scene";
    EXPECT_EQ(errors(), 0u);
}

TEST_F(MainMenusTest, StartGameAndTheSubPanelToggleSwitchPanelsAtOnce) {
    openMenu();
    const ObjectRef settings = engine.world().find("Settings");
    EXPECT_FALSE(settings) << "lookups see active objects only";
    const ObjectRef soldier = menu->Soldier, close = menu->CloseBtn;
    // The sub-panel is the control's argument; find it through the loaded scene.
    ObjectRef sub;
    // find() skips inactive objects, and the settings panel starts hidden, so it is picked from
    // the scene's root objects by name.
    for (const ObjectRef& root : engine.world().roots()) {
        if (*root.name() == "Settings") {
            sub = root;
        }
    }
    ASSERT_TRUE(sub);
    // The close button follows the sub-panel and the soldier does the opposite. The second call
    // restores all three.
    menu->ActiveDeactive(sub);
    EXPECT_TRUE(sub->activeSelf());
    EXPECT_FALSE(soldier->activeSelf());
    EXPECT_TRUE(close->activeSelf());
    menu->ActiveDeactive(sub);
    EXPECT_FALSE(sub->activeSelf());
    EXPECT_TRUE(soldier->activeSelf());
    EXPECT_FALSE(close->activeSelf());

    const ObjectRef guns = menu->GunSelection;
    // Despite its name, this opens the gun selection within the same scene. Both panels change
    // during the call, so no frame is needed before the checks.
    menu->StartGame();
    EXPECT_TRUE(guns->activeSelf());
    EXPECT_FALSE(menu->gameObject().activeSelf()) << "no fade";
    frames(1);
    EXPECT_THAT(heardClips(), ElementsAre("Back", "Back", "Start"));
    EXPECT_EQ(errors(), 0u);
}

TEST_F(MainMenusTest, QuitAndTheWebPages) {
    // Set before the menu opens, so that Rate_Us is seen to use the configured page and not the
    // default one.
    engine.system<GameSettings>()->storePageUrl = "https://example.com/store";
    openMenu();
    menu->Rate_Us();
    menu->GameLink("https://example.com/more-games");
    // The refusal leaves one warning and no entry in the opened pages, so the list above still
    // holds two.
    menu->GameLink("file:///etc/passwd");  // not a web page: refused
    EXPECT_THAT(engine.platform().openedUrls(),
                ElementsAre("https://example.com/store", "https://example.com/more-games"));
    EXPECT_EQ(engine.log().count(LogLevel::Warning), 1u);
    EXPECT_FALSE(engine.platform().quitRequested());
    menu->ClickSound();
    menu->FreeCoins();
    menu->CallInterStitial();
    menu->Exit_Yes();
    EXPECT_TRUE(engine.platform().quitRequested());
    frames(1);
    // Seven operations were called but five clicks are expected, so not every one of them has a
    // cue.
    EXPECT_EQ(heardClips(), std::vector<std::string>(5, "Click"));
}

TEST_F(MainMenusTest, DeleteInAStoreKeptInMemoryErasesEverythingButNos) {
    engine.store().setInt("Cash", 500);
    openMenu();
    // Start-up had also written a sensitivity, so the store held Cash and Sensitivity. Both go,
    // and Nos is written as 0. With no file to copy, the erase goes ahead without an error.
    pressKey(Key::Delete);
    EXPECT_THAT(storedValues(engine.store()), ElementsAre("Nos=0"));
    EXPECT_EQ(cashShown(), "1000");
    EXPECT_EQ(errors(), 0u);
}

// The folder comes first among the bases: the engine's store file lives in it.
struct WithStoreFolder {
    StoreFolder folder;
};

// The Delete key on a store file: a copy beside it first, then the erase.
class MainMenusStoreFileTest : public WithStoreFolder, public MainMenusTest {
  protected:
    // Bases are built in the order they are listed, so the folder exists when its path is passed
    // on. They are destroyed in reverse, so the engine is gone before the folder is removed.
    MainMenusStoreFileTest() : MainMenusTest(folder.file("preferences.sqlite")) {}
    // Copies are numbered from 1 after the store's own file name, as in
    // "preferences.sqlite.erased-1".
    std::filesystem::path erasedCopy(int n) const {
        return folder.file("preferences.sqlite.erased-" + std::to_string(n));
    }
};

TEST_F(MainMenusStoreFileTest, DeleteKeepsACopyOfTheStoreThenLeavesOnlyNos) {
    PreferenceStore& store = engine.store();
    // A store that had fallen back to memory would make no copy, and the checks below would then
    // fail for a misleading reason.
    ASSERT_TRUE(store.isPersistent());
    store.setInt("Cash", 500);
    store.setInt("UnlockedWave", 3);
    store.setInt("UnlockedLevel_Snow", 9);
    store.setInt("Gun3", 1);
    store.setInt("Gun3gunSkin1", 1);
    store.setFloat("Sensitivity", 4.5f);
    // Taken before the menu opens, yet it still matches the copy: 4.5 is already stored and lies
    // within the slider's range, so start-up changes nothing in the store.
    const std::vector<std::string> before = storedValues(store);
    openMenu();
    const int32_t mode = GameManager::Mode = 2;

    pressKey(Key::Delete);
    EXPECT_THAT(storedValues(store), ElementsAre("Nos=0"));
    EXPECT_EQ(cashShown(), "1000") << "from that frame on";
    EXPECT_EQ(GameManager::Mode, mode) << "nothing in memory is reset";
    EXPECT_TRUE(engine.log().contains(LogLevel::Info, erasedCopy(1).string()));
    {
        // The copies are opened with a log of their own, so that an error in reading them is
        // counted apart from the engine's errors.
        Log log(nullptr);
        const PreferenceStore kept(erasedCopy(1), log);
        EXPECT_EQ(storedValues(kept), before) << "the copy holds the store as it was";
        EXPECT_EQ(log.count(LogLevel::Error), 0u);
    }

    // A second press keeps the erased store under the next name, leaving the first copy alone.
    pressKey(Key::Delete);
    {
        Log log(nullptr);
        const PreferenceStore first(erasedCopy(1), log);
        const PreferenceStore second(erasedCopy(2), log);
        EXPECT_EQ(storedValues(first), before);
        // The second copy shows the store as it was at the second press, when only Nos was left
        // from the first erase.
        EXPECT_THAT(storedValues(second), ElementsAre("Nos=0"));
    }
    EXPECT_EQ(errors(), 0u);
}

TEST_F(MainMenusStoreFileTest, TheKeptCopyRestoresTheProgressWhenPutInPlaceOfTheStore) {
    engine.store().setInt("Cash", 777);
    openMenu();
    pressKey(Key::Delete);
    // The fallback -1 confirms that the running store has lost the cash, so the 777 read later can
    // come only from the copy.
    ASSERT_EQ(engine.store().getInt("Cash", -1), -1);
    const std::filesystem::path copy = erasedCopy(1);
    ASSERT_TRUE(std::filesystem::exists(copy));
    // The copy is renamed and opened by a new store, which shows that it is a complete store file
    // needing nothing from the folder's other files by name.
    const std::filesystem::path restored = folder.file("restored.sqlite");
    std::filesystem::rename(copy, restored);
    Log log(nullptr);
    const PreferenceStore store(restored, log);
    EXPECT_TRUE(store.isPersistent());
    EXPECT_EQ(store.getInt("Cash", -1), 777);
    EXPECT_EQ(log.count(LogLevel::Error), 0u);
}

TEST_F(MainMenusStoreFileTest, WithoutAFreeNameForTheCopyNothingIsErased) {
    engine.store().setInt("Cash", 500);
    // Takes the names 1 to 1000 in advance, so the menu finds none free. Each temporary stream
    // closes at the end of its statement, so the text is on file before the key is pressed.
    for (int n = 1; n <= 1000; ++n) {
        std::ofstream(erasedCopy(n)) << "taken";
    }
    openMenu();
    pressKey(Key::Delete);
    // The erase depends on the copy: when no copy can be made, the cash stays, Nos is not written,
    // and one error tells why.
    EXPECT_EQ(engine.store().getInt("Cash", -1), 500);
    EXPECT_FALSE(engine.store().hasKey("Nos"));
    EXPECT_EQ(cashShown(), "500");
    EXPECT_EQ(errors(), 1u);
    EXPECT_TRUE(engine.log().contains(LogLevel::Error, "was not erased"));
    std::ifstream first(erasedCopy(1));
    std::string text;
    first >> text;
    EXPECT_EQ(text, "taken") << "an existing file is never replaced";
}

}  // namespace
}  // namespace salvo::testing
