#include "game/menu/MainMenus.h"

#include <string>
#include <utility>

#include <fmt/format.h>

#include "engine/audio/AudioSystem.h"
#include "engine/core/Keys.h"
#include "engine/runtime/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/store/PreferenceStore.h"
#include "game/level/GameSettings.h"
#include "game/level/LoadingTransition.h"
#include "game/level/Purse.h"
#include "game/level/SoundCall.h"
#include "game/level/StoredKeys.h"
#include "kits/fader/ScreenFader.h"

namespace salvo {

namespace {

SoundCall& cues() {
    return *SoundCall::instance;
}

void playClick() {
    cues().PlaySound(cues().ClickSound[0]);
}

}  // namespace

void MainMenus::start() {
    Sensitivity();
    // The menu runs normally after a level that ended paused.
    engine().clock().setTimeScale(1.0);
}

void MainMenus::update() {
    const KeyInput& keys = engine().keys();
    if (keys.pressedThisFrame(Key::Delete)) {
        eraseStore();
    }
    if (keys.pressedThisFrame(Key::Escape)) {
        // Guarded like a click on the dialogue's control: a fault there still leaves the cash shown.
        callGuarded<&MainMenus::Exit_Dialogue>();
    }
    showCash();
}

void MainMenus::showCash() {
    Cash->setText(std::to_string(Purse::balance(engine().store(), CashShownWhenAbsent)));
}

void MainMenus::eraseStore() {
    PreferenceStore& store = engine().store();
    if (store.isPersistent()) {
        // A stray press must cost nothing that cannot be put back: no copy, no erase.
        const KeptCopy copy = store.keepCopy(ErasedCopyLabel);
        if (!copy.kept()) {
            engine().log().error(fmt::format(
                "MainMenus: the stored progress was not erased: no copy of '{}' could be kept first ({})",
                store.path().string(), copy.error));
            return;
        }
        engine().log().info(
            fmt::format("MainMenus: erasing the stored progress; the store as it was is kept in '{}'",
                        copy.path.string()));
    }
    store.deleteAll();
    store.setInt(StoredKeys::Nos, 0);
}

void MainMenus::Sensitivity() {
    PreferenceStore& store = engine().store();
    if (store.hasKey(StoredKeys::Sensitivity)) {
        sensitivityslider->setValue(store.getFloat(StoredKeys::Sensitivity));
    } else {
        // The slider keeps its designer value until the player moves it.
        store.setFloat(StoredKeys::Sensitivity, FirstSensitivity);
    }
}

void MainMenus::SetSensitivity() {
    engine().store().setFloat(StoredKeys::Sensitivity, sensitivityslider->value());
}

void MainMenus::Exit_Dialogue() {
    playClick();
    // Follows what this panel last did, not whether the dialogue is shown: Exit_No only clears the flag.
    if (check) {
        ExitDialogue->setActive(false);
        check = false;
    } else {
        ExitDialogue->setActive(true);
        check = true;
    }
}

void MainMenus::Exit_No() {
    playClick();
    check = false;
}

void MainMenus::Exit_Yes() {
    playClick();
    engine().platform().quit();
}

void MainMenus::ClickSound() {
    playClick();
}

void MainMenus::Play() {
    cues().PlaySound(cues().StartSound);
    Loading->setActive(true);
    startRoutine<&MainMenus::loadingcircles>();
}

Routine MainMenus::loadingcircles() {
    return loadingTransition(*this, std::string(PlayScene), loadingcircle);
}

void MainMenus::Fade() {
    if (clicked) {
        return;
    }
    ScreenFader* fader = engine().system<ScreenFader>();
    if (fader == nullptr) {
        engine().log().error(
            fmt::format("{}: MainMenus has no screen fader to hand over behind", gameObject().name()));
        return;
    }
    fader->fadeIn(FadeSeconds).then(startRoutineOn<&MainMenus::levelscreen>(*this)).fadeOut(FadeSeconds);
    clicked = true;
}

Routine MainMenus::levelscreen() {
    co_await WaitSeconds{CoveredWait};
    clicked = false;
    LevelSelection->setActive(true);
    // Deactivating the panel ends this routine with it, which is all that is left to do.
    gameObject().setActive(false);
}

void MainMenus::StartGame() {
    cues().PlaySound(cues().StartSound);
    GunSelection->setActive(true);
    gameObject().setActive(false);
}

void MainMenus::ActiveDeactive(ObjectRef obj) {
    cues().PlaySound(cues().BackSound);
    if (obj->activeSelf()) {
        obj->setActive(false);
        Soldier->setActive(true);
        CloseBtn->setActive(false);
    } else {
        Soldier->setActive(false);
        CloseBtn->setActive(true);
        obj->setActive(true);
    }
}

void MainMenus::Rate_Us() {
    playClick();
    const GameSettings* settings = engine().system<GameSettings>();
    engine().platform().openUrl(settings != nullptr ? settings->storePageUrl
                                                    : std::string(GameSettings::DefaultStorePage));
}

void MainMenus::GameLink(const std::string& link) {
    playClick();
    // Only http and https addresses are opened; anything else is one warning line.
    engine().platform().openUrl(link);
}

void MainMenus::Sound() {
    playClick();
    if (Sound_Check) {
        setAudioPaused(true);
        Sound_Check = false;
        Sound_Btn->setOverrideSprite(Sound_Off);
    } else {
        setAudioPaused(false);
        Sound_Check = true;
        Sound_Btn->setOverrideSprite(Sound_On);
    }
}

void MainMenus::setAudioPaused(bool paused) {
    // The engine's global pause: it outlives this scene, until a level resumes the audio.
    if (AudioSystem* audio = AudioSystem::of(engine())) {
        audio->setPaused(paused);
    }
}

void MainMenus::RewardVideo() {
    Purse::add(engine().store(), RewardCash, CashShownWhenAbsent);
}

}  // namespace salvo
