// The skin screen as a player meets it: skin 0 of every gun owned on a fresh store, trying a skin on
// (laid on the gun's shared material, or its price shown), buying at and below the price, a skin refused
// for a gun not owned, and the way back to the gun list.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/render/AssetSystem.h"
#include "engine/render/Renderer.h"
#include "engine/store/PreferenceStore.h"
#include "game/armory/GunSkins.h"
#include "tests/game/MenuTestSupport.h"

namespace salvo::testing {
namespace {

constexpr int SkinPrice = 250;  // of skins 1 and 2 of every gun

class GunSkinsTest : public MenuTest {
  protected:
    // The screen with seven guns of three skins each; gun i is drawn with material "Gun<i>", whose skins
    // are the textures "Gun<i>_Skin<j>". The gun list shows and the skin list is hidden; guns 0 and 2 are
    // owned and gun 0 is on show, as gun selection leaves them.
    void SetUp() override {
        MenuTest::SetUp();
        // Ownership is written before the screen object is switched on, so the screen finds guns 0
        // and 2 owned when it starts.
        engine.store().setInt("Gun0", 1);
        engine.store().setInt("Gun2", 1);
        // Created switched off so that the screen does not start until its lists and object
        // references are filled in. Line order matters here: the object is activated last, and one
        // frame is then run for it.
        ObjectRef screenObject = object("SkinScreen", false);
        screen = screenObject->addComponent<GunSkins>();
        for (int gun = 0; gun < GunSkins::GunCount; ++gun) {
            const std::string name = "Gun" + std::to_string(gun);
            GunSkin record;
            record.GunTexture = object(name + " Model")->addComponent<Renderer>();
            record.GunTexture->setSharedMaterial(MaterialName(name));
            ObjectRef group = object(name + " Skins", false);
            for (int skin = 0; skin < GunSkins::SkinsPerGun; ++skin) {
                // Textures, prices and names are parallel lists indexed by skin. Skin 0 costs 0,
                // skins 1 and 2 cost SkinPrice.
                record.Skins.push_back(TextureName(name + "_Skin" + std::to_string(skin)));
                record.skinPrice.push_back(skin == 0 ? 0 : SkinPrice);
                record.SkinName.push_back(name + " skin " + std::to_string(skin));
                ObjectRef button = object("Skin " + std::to_string(skin), true, group);
                // The order of the children counts: the icon becomes child 0 and the name child 1,
                // and nameOnButton reads the label by that index.
                object("Icon", true, button);
                text("Name", button);
            }
            // The record is pushed once its three lists are full. _gunSkin and GunSkinBtns grow
            // together, so index i means gun i in both.
            screen->_gunSkin.push_back(record);
            screen->GunSkinBtns.push_back(group);
        }
        screen->BuyBtn = object("Buy", false);
        screen->PriceObj = object("PriceBox", false);
        screen->PriceText = text("Price", screen->PriceObj);
        screen->NotEnoughCoins = object("NotEnoughCoins", false);
        screen->GunsParent = object("Guns");
        screen->Successfull = object("Successfull", false);
        screen->Cash = text("Cash");
        screen->GunScroll = object("GunScroll");
        screen->SkinScroll = object("SkinScroll", false);
        screenObject->setActive(true);
        frames(1);
        // The result is dropped on purpose: this empties the list of clips heard while the screen
        // started, so a test's first newClips() holds just what the test caused.
        newClips();
    }

    std::string skinOn(int gun) {
        // Looks the material up by name in the asset system instead of asking the gun's renderer,
        // so it sees the shared material itself.
        return AssetSystem::of(engine)->materials().find("Gun" + std::to_string(gun))->texture("_MainTex");
    }
    std::string nameOnButton(int gun, int skin) {
        return screen->GunSkinBtns[gun]->child(skin)->child(1)->getComponent<Text>()->text();
    }
    // The price box and the buy button are expected to appear and disappear together, so one flag
    // covers both.
    void expectBuyShown(bool shown) {
        EXPECT_EQ(active(screen->PriceObj), shown);
        EXPECT_EQ(active(screen->BuyBtn), shown);
    }

    Ref<GunSkins> screen;
};

TEST_F(GunSkinsTest, AFreshStoreOwnsSkinZeroOfEveryGunAndNamesEverySkin) {
    for (int gun = 0; gun < GunSkins::GunCount; ++gun) {
        // The default of 0 makes a missing key fail the check. For skin 1 hasKey is asked instead,
        // because a stored 0 and no key would read the same through getInt.
        EXPECT_EQ(engine.store().getInt("Gun" + std::to_string(gun) + "gunSkin0", 0), 1) << gun;
        EXPECT_FALSE(engine.store().hasKey("Gun" + std::to_string(gun) + "gunSkin1")) << gun;
        for (int skin = 0; skin < GunSkins::SkinsPerGun; ++skin) {
            EXPECT_EQ(nameOnButton(gun, skin), "Gun" + std::to_string(gun) + " skin " + std::to_string(skin));
        }
    }
    EXPECT_EQ(errors(), 0u);
}

TEST_F(GunSkinsTest, TryingASkinOnLaysAnOwnedOneOnTheGunAndPricesTheOthers) {
    // Gun 2 is one of the two owned guns, and not the one on show after SetUp, so the screen has
    // to follow these shared values when it opens its list.
    GameManager::GunNum = GameManager::TempGun = 2;
    screen->UpgradeSkin();
    EXPECT_EQ(newClips(), std::vector<std::string>{"Click"});
    EXPECT_FALSE(active(screen->GunScroll));
    EXPECT_TRUE(active(screen->SkinScroll));
    for (int gun = 0; gun < GunSkins::GunCount; ++gun) {
        EXPECT_EQ(active(screen->GunSkinBtns[gun]), gun == 2) << gun;
    }

    // Skin 1 has no key in the store, so trying it on gives the error sound and its price of 250
    // and leaves the material alone.
    screen->ChangeSkin(1);
    EXPECT_EQ(newClips(), std::vector<std::string>{"Error"});
    EXPECT_EQ(screen->PriceText->text(), std::to_string(SkinPrice));
    expectBuyShown(true);
    EXPECT_EQ(skinOn(2), "Gun2_Skin0") << "a skin not owned is not laid on";

    // The key is written while the screen is already running, so ChangeSkin passes only if it
    // looks ownership up at the time of the call.
    engine.store().setInt("Gun2gunSkin2", 1);
    screen->ChangeSkin(2);
    EXPECT_EQ(newClips(), std::vector<std::string>{"Slide"});
    EXPECT_EQ(skinOn(2), "Gun2_Skin2");
    // The price and button were left showing by the refused skin 1 and must go once an owned skin
    // is chosen.
    expectBuyShown(false);
    screen->ChangeSkin(0);
    EXPECT_EQ(newClips(), std::vector<std::string>{"Slide"});
    EXPECT_EQ(skinOn(2), "Gun2_Skin0");
    EXPECT_EQ(skinOn(0), "Gun0_Skin0") << "other guns keep theirs";
    EXPECT_EQ(errors(), 0u);
}

TEST_F(GunSkinsTest, CashEqualToThePriceBuysTheSkinAndOneLessDoesNot) {
    struct Case {
        int cash;
        bool bought;
    };
    // The two sides of the limit: 250 against a price of 250 buys and leaves 0, 249 is refused and
    // stays 249.
    for (const Case c : {Case{SkinPrice, true}, Case{SkinPrice - 1, false}}) {
        SCOPED_TRACE(c.cash);
        // Both cases run on the same screen and store, so what the first leaves behind (no cash,
        // skin 1 owned, the success message up) is undone before the second.
        engine.store().setInt("Cash", c.cash);
        engine.store().setInt("Gun0gunSkin1", 0);
        screen->Successfull->setActive(false);
        screen->NotEnoughCoins->setActive(false);
        screen->GunsParent->setActive(true);
        // BuySkin takes no argument: it buys the skin last tried on, so this call picks skin 1.
        // Its own error sound is cleared on the next line.
        screen->ChangeSkin(1);
        newClips();
        screen->BuySkin();
        if (c.bought) {
            // With -1 as the default, a 0 here proves that the cash was written back and is not
            // just missing.
            EXPECT_EQ(engine.store().getInt("Cash", -1), 0);
            EXPECT_EQ(engine.store().getInt("Gun0gunSkin1", 0), 1);
            EXPECT_EQ(screen->Cash->text(), "0");
            EXPECT_EQ(skinOn(0), "Gun0_Skin1");
            // The order is part of the check: the bought skin is laid on with its slide first,
            // then the unlock sound follows.
            EXPECT_EQ(newClips(), (std::vector<std::string>{"Slide", "Unlock"}));
            EXPECT_TRUE(active(screen->Successfull));
            expectBuyShown(false);
        } else {
            EXPECT_EQ(engine.store().getInt("Cash", -1), c.cash);
            EXPECT_EQ(engine.store().getInt("Gun0gunSkin1", -1), 0);
            EXPECT_EQ(skinOn(0), "Gun0_Skin0");
            EXPECT_EQ(newClips(), std::vector<std::string>{"Error"});
            EXPECT_TRUE(active(screen->NotEnoughCoins));
            // The gun models are hidden while the message about missing coins is up, which is why
            // each case switches them on again at its start.
            EXPECT_FALSE(active(screen->GunsParent));
            EXPECT_FALSE(active(screen->Successfull));
            expectBuyShown(true);
        }
        // Lays the free skin back on, or the refused case would find Gun0_Skin1 still on the
        // material from the purchase before it.
        screen->ChangeSkin(0);
    }
    EXPECT_EQ(errors(), 0u);
}

TEST_F(GunSkinsTest, ASkinForAGunNotOwnedIsRefusedWhateverTheCash) {
    // Ten times the price, 2500, rules out a refusal for lack of cash, so what remains is that gun
    // 4 has no ownership key.
    engine.store().setInt("Cash", 10 * SkinPrice);
    GameManager::GunNum = 0;
    GameManager::TempGun = 4;  // on show, not owned
    screen->ChangeSkin(1);
    newClips();
    screen->BuySkin();
    EXPECT_EQ(newClips(), std::vector<std::string>{"Error"});
    EXPECT_EQ(engine.store().getInt("Cash", -1), 10 * SkinPrice);
    // Both keys are checked because GunNum and TempGun differ here: the skin must go neither to
    // gun 0, which is owned, nor to gun 4, which is on show.
    EXPECT_FALSE(engine.store().hasKey("Gun0gunSkin1"));
    EXPECT_FALSE(engine.store().hasKey("Gun4gunSkin1"));
    EXPECT_EQ(skinOn(0), "Gun0_Skin0");
    EXPECT_FALSE(active(screen->Successfull));
    // The sound is the same as for too little cash, but the message must stay hidden and the gun
    // models must stay visible.
    EXPECT_FALSE(active(screen->NotEnoughCoins));
    EXPECT_TRUE(active(screen->GunsParent));
}

TEST_F(GunSkinsTest, BackToGunsShowsTheGunListWithoutAPrice) {
    screen->UpgradeSkin();
    screen->ChangeSkin(2);  // not owned: price and buy button show
    expectBuyShown(true);
    newClips();
    screen->BacktoGuns();
    EXPECT_EQ(newClips(), std::vector<std::string>{"Back"});
    expectBuyShown(false);
    EXPECT_TRUE(active(screen->GunScroll));
    EXPECT_FALSE(active(screen->SkinScroll));
    // A second call must leave the same state, so the method sets the two lists outright and does
    // not toggle them.
    screen->BacktoGuns();  // from the gun list too
    expectBuyShown(false);
    EXPECT_TRUE(active(screen->GunScroll));
    EXPECT_FALSE(active(screen->SkinScroll));
}

}  // namespace
}  // namespace salvo::testing
