#pragma once
// The main-menu panel: the cash display, the sound switch and the look-sensitivity slider, the exit
// confirmation (also on Escape), the store page and other web pages, the cash reward, the Delete key that
// erases the stored progress, and the ways on: to the "LevelSelection" scene behind the loading panel, to
// the level-selection panel behind the screen fader, or straight to the gun-selection panel. Every
// operation but the start-up and the per-frame work is bound to a control of the panel in the scene.

#include <string>
#include <string_view>

#include "engine/handle/Ref.h"
#include "engine/render/AssetName.h"
#include "engine/routine/Routine.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/TypeBuilder.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"

namespace salvo {

class MainMenus : public Behaviour {
  public:
    // The scene this panel's play command loads, through the loading panel.
    static constexpr std::string_view PlayScene = "LevelSelection";
    // What the cash display shows while the store holds no cash (the other screens show 0).
    static constexpr int CashShownWhenAbsent = 1000;
    static constexpr int RewardCash = 100;
    // The sensitivity written at the first start-up, while the slider keeps its designer value.
    static constexpr float FirstSensitivity = 2.f;
    // The fader's cover and uncover around the hand-over to level selection, and the wait while covered
    // (seconds: the fader's real ones, the wait's scaled ones).
    static constexpr double FadeSeconds = 1.0;
    static constexpr double CoveredWait = 1.0;
    // Where the copy of the store is kept before the Delete key erases it: "<store file>.erased-<n>".
    static constexpr std::string_view ErasedCopyLabel = "erased";

    ObjectRef ExitDialogue;
    ObjectRef Loading;
    ObjectRef loadingcircle;
    Ref<Image> Sound_Btn;
    SpriteName Sound_On;
    SpriteName Sound_Off;
    ObjectRef LevelSelection;
    ObjectRef GunSelection;
    ObjectRef Soldier;
    ObjectRef CloseBtn;
    Ref<Slider> sensitivityslider;
    Ref<Text> Cash;
    ObjectRef MM_Sound;  // kept for the scenes that set it; nothing reads it

    MainMenus() = default;
    MainMenus(const MainMenus&) = default;

    void start() override;
    void update() override;

    void Sensitivity();
    void SetSensitivity();
    void Exit_Dialogue();
    void Exit_No();
    void Exit_Yes();
    void ClickSound();
    void Play();
    void Fade();
    void StartGame();
    void ActiveDeactive(ObjectRef obj);
    void Rate_Us();
    void GameLink(const std::string& link);
    void Sound();
    void RewardVideo();
    // Advert hooks the scene may wire; they do nothing.
    void FreeCoins() {}
    void CallInterStitial() {}

    Routine levelscreen();
    Routine loadingcircles();

    // As far as this panel knows: the exit dialogue open, the sound on, a hand-over under way.
    bool exitDialogueOpen() const { return check; }
    bool soundOn() const { return Sound_Check; }
    bool handingOver() const { return clicked; }

    static void describe(TypeBuilder<MainMenus>& type) {
        type.field("ExitDialogue", &MainMenus::ExitDialogue)
            .field("Loading", &MainMenus::Loading)
            .field("loadingcircle", &MainMenus::loadingcircle)
            .field("Sound_Btn", &MainMenus::Sound_Btn)
            .field("Sound_On", &MainMenus::Sound_On)
            .field("Sound_Off", &MainMenus::Sound_Off)
            .field("LevelSelection", &MainMenus::LevelSelection)
            .field("GunSelection", &MainMenus::GunSelection)
            .field("Soldier", &MainMenus::Soldier)
            .field("CloseBtn", &MainMenus::CloseBtn)
            .field("sensitivityslider", &MainMenus::sensitivityslider)
            .field("Cash", &MainMenus::Cash)
            .field("MM_Sound", &MainMenus::MM_Sound)
            .operation<&MainMenus::Sensitivity>("Sensitivity")
            .operation<&MainMenus::SetSensitivity>("SetSensitivity")
            .operation<&MainMenus::Exit_Dialogue>("Exit_Dialogue")
            .operation<&MainMenus::Exit_No>("Exit_No")
            .operation<&MainMenus::Exit_Yes>("Exit_Yes")
            .operation<&MainMenus::ClickSound>("ClickSound")
            .operation<&MainMenus::Play>("Play")
            .operation<&MainMenus::Fade>("Fade")
            .operation<&MainMenus::StartGame>("StartGame")
            .operation<&MainMenus::ActiveDeactive>("ActiveDeactive")
            .operation<&MainMenus::Rate_Us>("Rate_Us")
            .operation<&MainMenus::GameLink>("GameLink")
            .operation<&MainMenus::Sound>("Sound")
            .operation<&MainMenus::RewardVideo>("RewardVideo")
            .operation<&MainMenus::FreeCoins>("FreeCoins")
            .operation<&MainMenus::CallInterStitial>("CallInterStitial")
            .operation<&MainMenus::levelscreen>("levelscreen")
            .operation<&MainMenus::loadingcircles>("loadingcircles");
    }

  private:
    // The Delete key: every stored value erased, then "Nos" written as 0; a copy of the store file is kept
    // first, and without one nothing is erased.
    void eraseStore();
    void showCash();
    void setAudioPaused(bool paused);

    bool check = false;
    bool Sound_Check = true;
    bool clicked = false;
    [[maybe_unused]] int clicks = 0;  // read by nothing
};

}  // namespace salvo
