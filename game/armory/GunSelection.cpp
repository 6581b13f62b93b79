/*
 * Drives the gun panel from one index, the gun on show: selecting a gun rewrites the model, texts,
 * bars and lock widgets from its record and its stored ownership flag. Buying compares the price
 * with the balance, stores the flag, takes the cash and refreshes the same widgets. Cash and
 * ownership live in the preference store, while the chosen gun and the mode pass between screens
 * in static GameManager fields. The panel is left forwards through a scene check and a loading
 * routine, or backwards through a delayed hand-over.
 */
#include "game/armory/GunSelection.h"

#include <fmt/format.h>

#include "engine/runtime/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/store/PreferenceStore.h"
#include "game/armory/LevelScene.h"
#include "game/level/GameManager.h"
#include "game/level/Purse.h"
#include "game/level/SoundCall.h"
#include "game/level/StoredKeys.h"
#include "game/levelselect/PanelHandOver.h"
#include "game/levelselect/SceneInBuild.h"

namespace salvo {

namespace {

// Owned from the start, re-marked each time the panel starts.
constexpr int FirstFreeGun = 0;
constexpr int SecondFreeGun = 2;
// A stat is on a 0 to 100 scale; its bar is filled from 0 to 1.
constexpr float StatScale = 100.f;

SoundCall& cues() {
    return *SoundCall::instance;
}

}  // namespace

// The ownership flags are written before SelectGun reads them; on an empty store gun 0 would
// otherwise come up locked.
void GunSelection::start() {
    PreferenceStore& store = engine().store();
    store.setInt(StoredKeys::gunKey(FirstFreeGun), 1);
    store.setInt(StoredKeys::gunKey(SecondFreeGun), 1);
    showCash();
    SelectGun(0);
}

void GunSelection::showCash() {
    CashText->setText(fmt::format("{}", Purse::balance(engine().store())));
}

ObjectRef GunSelection::priceBox() const {
    ObjectRef box = PriceText->gameObject().parent();
    box.setLabel("PriceText's parent (the price box)");
    return box;
}

// gunNum must be a valid index into _gunStats, and _bars needs four entries.
void GunSelection::SelectGun(int gunNum) {
    cues().PlaySound(cues().SlideSound);
    GunNumber = gunNum;
    // Hiding every model first leaves exactly one visible, whichever gun was on show before.
    for (const GunStats& gun : _gunStats) {
        gun.GunModel->setActive(false);
    }
    const GunStats& shown = _gunStats[GunNumber];
    shown.GunModel->setActive(true);
    PriceText->setText(fmt::format("{}", shown.GunPrice));
    GunNameText->setText(shown.GunName);
    // A Damage of 75 fills the bar to 0.75.
    _bars[0]->setFillAmount(shown.Damage / StatScale);
    _bars[1]->setFillAmount(shown.Stability / StatScale);
    _bars[2]->setFillAmount(shown.Magazine / StatScale);
    _bars[3]->setFillAmount(shown.Range / StatScale);
    // A gun never bought has no stored flag, so the default 0 makes it count as locked.
    if (engine().store().getInt(StoredKeys::gunKey(GunNumber), 0) == 1) {
        priceBox()->setActive(false);
        BuyBtn->setActive(false);
        GameManager::GunNum = gunNum;
        LockImg->setActive(false);
    } else {
        // The gun taken into the level stays the last owned gun shown.
        priceBox()->setActive(true);
        BuyBtn->setActive(true);
        LockImg->setActive(true);
    }
    // Set for owned and locked guns alike: after owned gun 0, showing locked gun 1 leaves GunNum
    // at 0 and TempGun at 1.
    GameManager::TempGun = gunNum;
}

void GunSelection::BuyGun() {
    PreferenceStore& store = engine().store();
    const int price = _gunStats[GunNumber].GunPrice;
    // A price equal to the balance passes, which leaves the purse at zero.
    if (Purse::balance(store) < price) {
        NotEnoughCoins->setActive(true);
        GunsParent->setActive(false);
        cues().PlaySound(cues().ErrorSound);
        return;
    }
    store.setInt(StoredKeys::gunKey(GunNumber), 1);
    Purse::spend(store, price);
    GameManager::GunNum = GunNumber;
    UpdateAfterPurchase();
    cues().PlaySound(cues().UnlockSound);
    Successfull->setActive(true);
}

void GunSelection::UpdateAfterPurchase() {
    showCash();
    priceBox()->setActive(false);
    BuyBtn->setActive(false);
    GameManager::GunNum = GunNumber;
    LockImg->setActive(false);
}

// The loading panel goes up before the checks, so both failure exits have to take it down again.
void GunSelection::StartGame() {
    Loading->setActive(true);
    // Only the wave mode spreads its levels over several scenes.
    const int level = GameManager::Mode == 1 ? engine().store().getInt(StoredKeys::SelectedLevel, 0) : 0;
    const std::string scene = levelScene(GameManager::Mode, GameManager::ChapterNo, level);
    if (scene.empty()) {
        const std::string choice = GameManager::Mode == 1 ? fmt::format("wave level {}", level)
                                                          : fmt::format("mode {}", GameManager::Mode);
        engine().log().error(
            fmt::format("{}: {} has no level scene; staying on this panel", gameObject().name(), choice));
        Loading->setActive(false);
        return;
    }
    if (!sceneInBuild(*this, scene)) {
        Loading->setActive(false);
        return;
    }
    startRoutine<&GunSelection::loadingcircles>(scene);
}

void GunSelection::BackSound() {
    if (clicked) {
        return;
    }
    // Reached only with no hand-over pending, so repeated clicks neither replay the sound nor
    // queue a second routine.
    cues().PlaySound(cues().BackSound);
    clicked = queuePanelHandOver(*this, startRoutineOn<&GunSelection::levelscreen>(*this));
}

Routine GunSelection::levelscreen() {
    co_await WaitSeconds{HandOverWaitSeconds};
    // Cleared before the panel is switched off, so the back button works the next time the panel
    // opens.
    clicked = false;
    LevelSelection->setActive(true);
    // Stops this routine's owner, not the step that is running: it goes on to the end.
    gameObject().setActive(false);
    GunModelsParent->setActive(false);
}

}  // namespace salvo
