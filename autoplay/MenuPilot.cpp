/*
 * Moves through the menus as a state machine stepped once a frame: the screen picks a handler, the
 * handler looks at its step flags and at what is showing, and at most one click goes out. The
 * clicks share one frame stamp, which spaces them and also gives panels time to change before they
 * are read. A step's flag is set only once its click was made, so a step that could not act is
 * simply tried again next frame. Level selection and the armory share a scene and are told apart
 * by whether the first gun button shows.
 */
#include "autoplay/MenuPilot.h"

#include <charconv>

#include "autoplay/Hands.h"
#include "autoplay/ScenePaths.h"
#include "engine/runtime/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "engine/ui/Image.h"

namespace salvo {

namespace {

using C = MenuControl;

constexpr int GunsInArmory = 7;

// A whole number as a text shows it; 0 for anything else.
int shownNumber(const std::string& text) {
    int value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

float barShown(const World& world, MenuControl bar) {
    const ObjectRef object = world.find(menuPath(bar));
    const Ref<Image> image = object ? object->getComponent<Image>() : Ref<Image>();
    return image ? image->fillAmount() : 0.f;
}

}  // namespace

// Stamping the load frame as the last click makes the first click wait a full gap. The level's end
// and the purchases are left alone, since they must outlive the scene that produced them.
void MenuPilot::sceneLoaded(MenuScreen screen, std::int64_t frame) {
    screen_ = screen;
    lastClick_ = frame;
    modeChosen_ = chapterChosen_ = levelChosen_ = gunsAsked_ = false;
    guns_.clear();
    looking_ = 0;
    plan_.reset();
    bought_ = taken_ = false;
    playStarted_ = false;
}

// Clearing the step flags sends the pilot back to the mode button within the same visit, as no
// scene load will do it.
bool MenuPilot::takeLockedLevel() {
    if (!lockSeen_) {
        return false;
    }
    lockSeen_ = false;
    modeChosen_ = chapterChosen_ = levelChosen_ = gunsAsked_ = false;
    return true;
}

bool MenuPilot::showing(Engine& engine, MenuControl control, int number) const {
    return buttonShowing(engine.world(), menuPath(control, number));
}

bool MenuPilot::press(Engine& engine, Hands& hands, MenuControl control, int number) {
    const std::int64_t now = engine.clock().frameCount();
    // After a click at frame 100 the next can come at frame 112 at the earliest.
    if (now - lastClick_ < ClickGap || !showing(engine, control, number)) {
        return false;
    }
    hands.click(menuPath(control, number));
    lastClick_ = now;
    return true;
}

bool MenuPilot::frame(Engine& engine, Hands& hands, const LevelChoice& choice) {
    switch (screen_) {
        case MenuScreen::MainMenu:
            return mainMenu(engine, hands);
        case MenuScreen::LevelSelection:
            return levelSelection(engine, hands, choice);
        case MenuScreen::Level:
            return level(engine, hands);
    }
    return false;
}

bool MenuPilot::mainMenu(Engine& engine, Hands& hands) {
    // The level before has ended: this visit is the way into the next one.
    press(engine, hands, C::Play);
    return true;
}

bool MenuPilot::levelSelection(Engine& engine, Hands& hands, const LevelChoice& choice) {
    if (showing(engine, C::GunButton, 1)) {
        return armory(engine, hands);
    }
    if (!modeChosen_) {
        modeChosen_ = press(engine, hands, choice.mode == 1 ? C::WavesMode : C::MissionsMode);
    } else if (choice.mode == 2 && !chapterChosen_) {
        chapterChosen_ = press(engine, hands, choice.chapter == 1 ? C::SnowChapter : C::CityChapter);
    } else if (!levelChosen_) {
        // The lock is looked up only after the gap, when the grid has had time to follow the last
        // click. Levels count from 0 and buttons from 1, so level 3 has the lock of "Level 4".
        if (engine.clock().frameCount() - lastClick_ >= ClickGap &&
            engine.world().find(menuPath(C::LevelLock, choice.level + 1))) {
            lockSeen_ = true;
            return true;
        }
        levelChosen_ = press(engine, hands, C::LevelButton, choice.level + 1);
    } else if (!gunsAsked_) {
        gunsAsked_ = press(engine, hands, C::ChooseGun);
    }
    return true;
}

bool MenuPilot::armory(Engine& engine, Hands& hands) {
    const World& world = engine.world();
    if (press(engine, hands, C::TooDearNoticeOk) || press(engine, hands, C::BoughtNoticeOk)) {
        return true;
    }
    // While a notice is up nothing behind it is clicked or read, so the survey and the purchase
    // stand still until it is gone.
    if (showing(engine, C::TooDearNoticeOk) || showing(engine, C::BoughtNoticeOk)) {
        return true;  // the hand is on its way to the notice's button
    }
    const std::int64_t now = engine.clock().frameCount();
    if (!plan_) {
        // Each gun in turn: click its button, and once the panel shows it, read what it shows.
        if (looking_ > 0 && static_cast<int>(guns_.size()) < looking_ && now - lastClick_ >= ClickGap) {
            GunOnShow gun;
            gun.number = looking_;
            // The product favours guns good in both: bars at 0.5 and 0.4 give 0.2. A bar that is
            // not found counts as 0 and makes the whole worth 0.
            gun.worth = barShown(world, C::DamageBar) * barShown(world, C::MagazineBar);
            gun.owned = !world.find(menuPath(C::LockShown));
            gun.price = gun.owned ? 0 : shownNumber(textShown(world, menuPath(C::PriceShown)));
            guns_.push_back(gun);
        }
        // Equal counts mean the gun clicked last has been read. The survey starts at 0 and 0,
        // clicks gun 1, reads it 12 frames later and may click gun 2 in that same frame.
        if (static_cast<int>(guns_.size()) == looking_) {
            if (looking_ < GunsInArmory) {
                if (press(engine, hands, C::GunButton, looking_ + 1)) {
                    // Advancing without a click would file the stats of the gun still on show
                    // under the next number.
                    ++looking_;
                }
            } else {
                cashShown_ = shownNumber(textShown(world, menuPath(C::CashShown)));
                plan_ = planArmory(guns_, cashShown_);
            }
        }
        return true;
    }
    if (plan_->buy && !bought_) {
        // Show the gun, then buy it.
        if (looking_ != *plan_->buy) {
            if (press(engine, hands, C::GunButton, *plan_->buy)) {
                looking_ = *plan_->buy;
            }
        } else if (press(engine, hands, C::BuyGun)) {
            bought_ = true;
            // Gun numbers start at 1 in the plan but at 0 in the list and the record: buying gun 3
            // takes the price from guns_[2] and records gun 2.
            purchases_.push_back({*plan_->buy - 1, guns_[static_cast<std::size_t>(*plan_->buy - 1)].price});
        }
        return true;
    }
    if (!taken_) {
        // The gun to take may already be on show, after the purchase or the survey; then only the
        // gap is waited out, with no second click.
        if (looking_ == plan_->take && now - lastClick_ >= ClickGap) {
            taken_ = true;
        } else if (looking_ != plan_->take && press(engine, hands, C::GunButton, plan_->take)) {
            looking_ = plan_->take;
        }
        return true;
    }
    press(engine, hands, C::StartLevel);
    return true;
}

bool MenuPilot::level(Engine& engine, Hands& hands) {
    struct Result {
        MenuControl control;
        LevelEnd end;
    };
    // The game's completion shows over the level's: its button is on top.
    for (const Result result :
         {Result{C::GameCompletedMenu, LevelEnd::Completed}, Result{C::CompletedMenu, LevelEnd::Completed},
          Result{C::FailedMenu, LevelEnd::Failed}, Result{C::TimeOverMenu, LevelEnd::TimeOver}}) {
        if (showing(engine, result.control)) {
            // The first result seen stands until startNextLevel, so a game completion dialog
            // appearing later over another does not replace it.
            if (end_ == LevelEnd::None) {
                end_ = result.end;
                // Reading the result takes a moment before the hand moves.
                lastClick_ = engine.clock().frameCount();
            }
            press(engine, hands, result.control);
            return true;
        }
    }
    if (showing(engine, C::TutorialDone)) {
        press(engine, hands, C::TutorialDone);
        return true;
    }
    if (showing(engine, C::ObjectiveStart)) {
        if (press(engine, hands, C::ObjectiveStart)) {
            playStarted_ = true;
        }
        return true;
    }
    // Once an end is recorded this stays true even with the dialog gone, which keeps the level's
    // play from resuming.
    return end_ != LevelEnd::None;
}

}  // namespace salvo
