/*
 * Carries a choice of mode, then chapter, then level through shared statics and the preference
 * store, and redraws the level buttons to match. ChapterSelect relies on the mode already set,
 * refreshes the locks through CheckLevelsStatus and then picks the highest open level through
 * Level_Select. The open index left by that refresh decides which later picks are stored. Leaving
 * the panel runs through a delayed routine guarded by a flag, while StartGame goes to the scene
 * load directly.
 */
#include "game/levelselect/Level_Selection.h"

#include <fmt/format.h>

#include "engine/runtime/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/store/PreferenceStore.h"
#include "engine/ui/Button.h"
#include "game/level/GameManager.h"
#include "game/level/Purse.h"
#include "game/level/SoundCall.h"
#include "game/level/StoredKeys.h"
#include "game/levelselect/PanelHandOver.h"
#include "game/levelselect/SceneInBuild.h"
#include "kits/tween/TweenComponent.h"

namespace salvo {

namespace {

// Children of a level button.
constexpr int Highlight = 0;
constexpr int OpenMarker = 1;
constexpr int LockMarker = 2;
// "UnlockedLevel_Snow" at the last level opens the second chapter.
constexpr int ChapterOneCompleteIndex = 9;

// Dereferences the shared instance unchecked, so it must be set before a control here plays a
// sound.
SoundCall& cues() {
    return *SoundCall::instance;
}

TweenComponent& animationOf(const ObjectRef& button) {
    Ref<TweenComponent> tween = button->getComponent<TweenComponent>();
    tween.setLabel("level button's tween animation");
    return *tween;
}

}  // namespace

void Level_Selection::onEnable() {
    const PreferenceStore& store = engine().store();
    Cash->setText(fmt::format("{}", Purse::balance(store)));
    // Other stored values leave the chapter button as it stands; nothing here locks it again.
    if (store.getInt(StoredKeys::UnlockedLevel_Snow, 0) == ChapterOneCompleteIndex) {
        Ref<Button> chapterTwo = Chap2->getComponent<Button>();
        chapterTwo.setLabel("Chap2's Button");
        chapterTwo->setInteractable(true);
        Chap2->child(0)->setActive(false);
    }
}

// The lock markers are not redrawn here; they follow the new mode at the next CheckLevelsStatus.
void Level_Selection::ModeSelection(int mode) {
    modeNum = mode;
    GameManager::Mode = mode;
}

void Level_Selection::ChapterSelect(int chapNo) {
    // Must be set before the refresh below, which builds its store key from the mode and this
    // chapter.
    GameManager::ChapterNo = chapNo;
    engine().store().setInt(StoredKeys::chapterKey(chapNo), 1);
    CheckLevelsStatus();
    Level_Select(unlockedLevel);
}

void Level_Selection::CheckLevelsStatus() {
    const PreferenceStore& store = engine().store();
    // Only the two modes have open level indices; before a mode is chosen the last index stays.
    if (modeNum == 1 || modeNum == 2) {
        unlockedLevel = store.getInt(StoredKeys::openLevelKey(modeNum, GameManager::ChapterNo), 0);
    }
    // Locking every button first clears open markers left by a mode or chapter with more open
    // levels.
    for (const ObjectRef& button : Levels) {
        button->child(LockMarker)->setActive(true);
        button->child(OpenMarker)->setActive(false);
    }
    // The index is inclusive and must be below the button count: a stored 3 opens buttons 0 to 3
    // and leaves temp at 3, so button 3 is animated.
    for (int i = 0; i <= unlockedLevel; ++i) {
        Levels[i]->child(LockMarker)->setActive(false);
        Levels[i]->child(OpenMarker)->setActive(true);
        temp = i;
    }
    animationOf(Levels[temp]).Restart();
}

bool Level_Selection::hasButton(int levelNo, std::string_view operation) const {
    if (levelNo >= 0 && levelNo < Levels.count()) {
        return true;
    }
    engine().log().error(
        fmt::format("{}: Level_Selection.{} got level {}, which has no level button (0 to {})",
                    gameObject().name(), operation, levelNo, Levels.count() - 1));
    return false;
}

void Level_Selection::Level_Select(int levelNo) {
    if (!hasButton(levelNo, "Level_Select")) {
        return;
    }
    // With 3 as the open index, picking 5 stores nothing and keeps the old highlight; only the
    // story text changes.
    if (levelNo <= unlockedLevel) {
        cues().PlaySound(cues().ClickSound[0]);
        engine().store().setInt(StoredKeys::SelectedLevel, levelNo);
        for (int i = 0; i < LevelsPerMode; ++i) {
            Levels[i]->child(Highlight)->setActive(false);
            animationOf(Levels[i]).Pause();
        }
        Levels[levelNo]->child(Highlight)->setActive(true);
        animationOf(Levels[levelNo]).Restart();
    }
    // A locked level's story shows too: the player reads what is ahead.
    LevelStory->setText(GameManager::ChapterNo == 1 ? Chapt1Story[levelNo] : Chapt2Story[levelNo]);
    // Replaces the chapter text set just above, whose list is still indexed first in wave mode.
    if (modeNum == 1) {
        LevelStory->setText(WavesStory[levelNo]);
    }
}

// A quieter pick than Level_Select: no sound, story or animation change, and a locked level is
// ignored entirely.
void Level_Selection::Level_Selects(int levelNo) {
    if (!hasButton(levelNo, "Level_Selects") || levelNo > unlockedLevel) {
        return;
    }
    engine().store().setInt(StoredKeys::SelectedLevel, levelNo);
    for (int i = 0; i <= unlockedLevel; ++i) {
        Levels[i]->child(Highlight)->setActive(false);
    }
    Levels[levelNo]->child(Highlight)->setActive(true);
}

void Level_Selection::BackSound() {
    if (clicked) {
        return;
    }
    cues().PlaySound(cues().BackSound);
    // The flag takes the queue call's result, so later presses are ignored only if that is true,
    // until the routine clears it.
    clicked = queuePanelHandOver(*this, startRoutineOn<&Level_Selection::mainscreen>(*this));
}

void Level_Selection::GunSelect() {
    if (clicked) {
        return;
    }
    cues().PlaySound(cues().BackSound);
    clicked = queuePanelHandOver(*this, startRoutineOn<&Level_Selection::gunscreen>(*this));
}

Routine Level_Selection::mainscreen() {
    co_await WaitSeconds{HandOverWaitSeconds};
    // Cleared before the panel goes inactive, so its buttons respond when it is shown again.
    clicked = false;
    MainMenu->setActive(true);
    gameObject().setActive(false);
}

Routine Level_Selection::gunscreen() {
    co_await WaitSeconds{HandOverWaitSeconds};
    clicked = false;
    GunSelection->setActive(true);
    // Stops this routine's owner, not the step that is running: it goes on to the end.
    gameObject().setActive(false);
    GunModelsParent->setActive(true);
}

void Level_Selection::StartGame() {
    cues().PlaySound(cues().StartSound);
    Loading->setActive(true);
    // If the check fails, the loading display is taken down again and the player stays on this
    // panel.
    if (!sceneInBuild(*this, SandStormScene)) {
        Loading->setActive(false);
        return;
    }
    startRoutine<&Level_Selection::loadingcircles>(std::string(SandStormScene));
}

}  // namespace salvo
