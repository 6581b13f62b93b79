/*
 * Runs the skin list on two gun numbers from GameManager: TempGun, the gun on show, picks the
 * button group and the gun ownership test, while GunNum, the gun taken into the level, picks
 * prices, stored keys and the material. Choosing a skin records its index, which a later purchase
 * relies on. An owned skin is applied at once; any other only brings up its price and buy button.
 */
#include "game/armory/GunSkins.h"

#include <fmt/format.h>

#include "engine/render/Material.h"
#include "engine/runtime/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/store/PreferenceStore.h"
#include "game/level/GameManager.h"
#include "game/level/Purse.h"
#include "game/level/SoundCall.h"
#include "game/level/StoredKeys.h"

namespace salvo {

namespace {

// Child of a skin button that shows the skin's name.
constexpr int NameChild = 1;

SoundCall& cues() {
    return *SoundCall::instance;
}

}  // namespace

void GunSkins::start() {
    PreferenceStore& store = engine().store();
    for (int gun = 0; gun < GunCount; ++gun) {
        store.setInt(StoredKeys::gunSkinKey(gun, 0), 1);
        // Names are matched to buttons by position, so each of the 7 guns needs at least 3 names
        // and 3 button children.
        for (int skin = 0; skin < SkinsPerGun; ++skin) {
            Ref<Text> name = GunSkinBtns[gun]->child(skin)->child(NameChild)->getComponent<Text>();
            name.setLabel("skin button's name text");
            name->setText(_gunSkin[gun].SkinName[skin]);
        }
    }
}

void GunSkins::UpgradeSkin() {
    GunScroll->setActive(false);
    SkinScroll->setActive(true);
    // Closes the group left open by an earlier gun, so just one gun's buttons show.
    for (const ObjectRef& group : GunSkinBtns) {
        group->setActive(false);
    }
    GunSkinBtns[GameManager::TempGun]->setActive(true);
    cues().PlaySound(cues().ClickSound[0]);
}

void GunSkins::applySkin() {
    const GunSkin& gun = _gunSkin[GameManager::GunNum];
    gun.GunTexture->sharedMaterial().setTexture(SkinProperty, gun.Skins[skinnum]);
}

void GunSkins::ChangeSkin(int skinNum) {
    // Recorded even when the skin is not owned, because BuySkin takes no argument and buys this
    // index.
    skinnum = skinNum;
    if (engine().store().getInt(StoredKeys::gunSkinKey(GameManager::GunNum, skinnum), 0) == 1) {
        applySkin();
        PriceObj->setActive(false);
        BuyBtn->setActive(false);
        cues().PlaySound(cues().SlideSound);
    } else {
        PriceText->setText(fmt::format("{}", _gunSkin[GameManager::GunNum].skinPrice[skinnum]));
        PriceObj->setActive(true);
        BuyBtn->setActive(true);
        cues().PlaySound(cues().ErrorSound);
    }
}

void GunSkins::BuySkin() {
    PreferenceStore& store = engine().store();
    // Ownership is of the gun on show; the skin goes on the gun taken into the level, which is the same
    // gun whenever the one on show is owned.
    if (store.getInt(StoredKeys::gunKey(GameManager::TempGun), 0) != 1) {
        cues().PlaySound(cues().ErrorSound);
        return;
    }
    const int price = _gunSkin[GameManager::GunNum].skinPrice[skinnum];
    // A price equal to the balance is accepted.
    if (Purse::balance(store) < price) {
        NotEnoughCoins->setActive(true);
        GunsParent->setActive(false);
        cues().PlaySound(cues().ErrorSound);
        return;
    }
    Purse::spend(store, price);
    store.setInt(StoredKeys::gunSkinKey(GameManager::GunNum, skinnum), 1);
    Cash->setText(fmt::format("{}", Purse::balance(store)));
    applySkin();
    // Runs after the ownership flag is stored, so it takes the owned branch and hides the price
    // and buy button.
    ChangeSkin(skinnum);
    cues().PlaySound(cues().UnlockSound);
    Successfull->setActive(true);
}

void GunSkins::BacktoGuns() {
    cues().PlaySound(cues().BackSound);
    BuyBtn->setActive(false);
    PriceObj->setActive(false);
    GunScroll->setActive(true);
    SkinScroll->setActive(false);
}

void GunSkins::StartSound() {
    cues().PlaySound(cues().StartSound);
}

}  // namespace salvo
