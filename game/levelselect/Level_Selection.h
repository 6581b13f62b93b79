#pragma once
// The level-selection panel: the player picks a game mode, a chapter and a level before choosing a gun.
// It shows which levels are open from the stored progress, records the chosen mode and chapter in the
// shared game state and the chosen level in the store, shows the cash and the level's story, and hands
// over to the main menu or to gun selection behind the screen fader.
//
// A level button (an entry of Levels) has three children: 0 the selection highlight, 1 the open marker,
// 2 the lock marker; and a tween animation that pulses while it is the chosen one. The second chapter's
// button (Chap2) has a Button and, as child 0, its lock overlay.

#include <string>
#include <string_view>
#include <utility>

#include "engine/handle/List.h"
#include "engine/handle/Ref.h"
#include "engine/render/AssetName.h"
#include "engine/routine/Routine.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/TypeBuilder.h"
#include "engine/ui/Text.h"
#include "game/level/LoadingTransition.h"

namespace salvo {

class Level_Selection : public Behaviour {
  public:
    // The scene StartGame loads.
    static constexpr std::string_view SandStormScene = "GamePlay SandStorm";
    // Level_Select clears the highlight of exactly this many buttons, whatever the list length.
    static constexpr int LevelsPerMode = 10;

    List<ObjectRef> UnlockImg;  // kept for the scenes that set it; nothing reads it
    List<ObjectRef> Levels;     // the level buttons, index = level number; at least 10
    ObjectRef MM_Sound;         // kept for the scenes that set it; nothing reads it
    ObjectRef Loading;
    ObjectRef MainMenu;
    ObjectRef GunSelection;
    ObjectRef GunModelsParent;
    ObjectRef Chap2;
    SpriteName UnlockedLevelImage;  // kept for the scenes that set it; nothing reads it
    Ref<Text> Cash;
    Ref<Text> LevelStory;
    List<std::string> Chapt1Story;  // one per level of chapter 1 (Snow)
    List<std::string> Chapt2Story;  // one per level of the other chapter (City)
    List<std::string> WavesStory;   // one per level of the wave mode

    Level_Selection() = default;
    Level_Selection(const Level_Selection&) = default;

    // The cash display and the second chapter's unlock, each time the panel is shown.
    void onEnable() override;

    void ModeSelection(int mode);
    void ChapterSelect(int chapNo);
    void CheckLevelsStatus();
    void Level_Select(int levelNo);
    void Level_Selects(int levelNo);
    void BackSound();
    void GunSelect();
    void StartGame();
    // Advert hooks of the scene's controls; there are no adverts.
    void CallInterStitial() {}
    void HideBanner() {}
    void ShowBanner() {}

    Routine mainscreen();
    Routine gunscreen();
    Routine loadingcircles(std::string scene) { return loadingTransition(*this, std::move(scene), {}); }

    int openLevelIndex() const { return unlockedLevel; }
    int mode() const { return modeNum; }
    // The button whose animation the last lock refresh restarted.
    int animatedButton() const { return temp; }
    bool handOverUnderway() const { return clicked; }

    static void describe(TypeBuilder<Level_Selection>& type) {
        type.field("UnlockImg", &Level_Selection::UnlockImg)
            .field("Levels", &Level_Selection::Levels)
            .field("MM_Sound", &Level_Selection::MM_Sound)
            .field("Loading", &Level_Selection::Loading)
            .field("MainMenu", &Level_Selection::MainMenu)
            .field("GunSelection", &Level_Selection::GunSelection)
            .field("GunModelsParent", &Level_Selection::GunModelsParent)
            .field("Chap2", &Level_Selection::Chap2)
            .field("UnlockedLevelImage", &Level_Selection::UnlockedLevelImage)
            .field("Cash", &Level_Selection::Cash)
            .field("LevelStory", &Level_Selection::LevelStory)
            .field("Chapt1Story", &Level_Selection::Chapt1Story)
            .field("Chapt2Story", &Level_Selection::Chapt2Story)
            .field("WavesStory", &Level_Selection::WavesStory)
            .operation<&Level_Selection::ModeSelection>("ModeSelection")
            .operation<&Level_Selection::ChapterSelect>("ChapterSelect")
            .operation<&Level_Selection::CheckLevelsStatus>("CheckLevelsStatus")
            .operation<&Level_Selection::Level_Select>("Level_Select")
            .operation<&Level_Selection::Level_Selects>("Level_Selects")
            .operation<&Level_Selection::BackSound>("BackSound")
            .operation<&Level_Selection::GunSelect>("GunSelect")
            .operation<&Level_Selection::StartGame>("StartGame")
            .operation<&Level_Selection::CallInterStitial>("CallInterStitial")
            .operation<&Level_Selection::HideBanner>("HideBanner")
            .operation<&Level_Selection::ShowBanner>("ShowBanner")
            .operation<&Level_Selection::mainscreen>("mainscreen")
            .operation<&Level_Selection::gunscreen>("gunscreen")
            .operation<&Level_Selection::loadingcircles>("loadingcircles");
    }

  private:
    // A level number with a button; otherwise one error line, so a bad control never stores a level that
    // no button shows.
    bool hasButton(int levelNo, std::string_view operation) const;

    int temp = 0;           // the button whose animation the lock refresh restarted last
    int unlockedLevel = 0;  // the open level index of the current mode and chapter
    int modeNum = 0;        // 1 waves, 2 chapter missions, 0 until a mode is chosen
    bool clicked = false;   // a hand-over is under way
};

}  // namespace salvo
