#pragma once
// The skin screen of the gun-selection panel: the gun list and the skin list take turns; the player opens
// the skins of the gun on show, tries one on and buys skins with the stored cash. Only ownership is
// stored; a skin shows from the moment it is chosen or bought, by setting the texture of the gun's shared
// material, so every object drawn with that material wears it.
//
// A group of skin buttons (an entry of GunSkinBtns) has one child per skin; child 1 of each skin button
// carries the text that shows the skin's name.

#include <string_view>

#include "engine/handle/List.h"
#include "engine/handle/Ref.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/TypeBuilder.h"
#include "engine/ui/Text.h"
#include "game/armory/GunSkin.h"

namespace salvo {

class GunSkins : public Behaviour {
  public:
    // Start-up marks skin 0 of these guns owned and names these skins of each.
    static constexpr int GunCount = 7;
    static constexpr int SkinsPerGun = 3;
    // The material property a skin is laid on.
    static constexpr std::string_view SkinProperty = "_MainTex";

    List<GunSkin> _gunSkin;       // one per gun; at least 7
    List<ObjectRef> GunSkinBtns;  // one group of skin buttons per gun; at least 7
    ObjectRef BuyBtn;
    ObjectRef PriceObj;
    ObjectRef NotEnoughCoins;
    ObjectRef GunsParent;  // hidden while the cash notice shows
    ObjectRef Successfull;
    Ref<Text> PriceText;
    Ref<Text> Cash;
    ObjectRef GunScroll;
    ObjectRef SkinScroll;

    GunSkins() = default;
    GunSkins(const GunSkins&) = default;

    // Skin 0 of every gun becomes owned and the skin buttons get their names.
    void start() override;

    void UpgradeSkin();
    void ChangeSkin(int skinNum);
    void BuySkin();
    void BacktoGuns();
    void StartSound();

    int chosenSkin() const { return skinnum; }

    static void describe(TypeBuilder<GunSkins>& type) {
        type.field("_gunSkin", &GunSkins::_gunSkin)
            .field("GunSkinBtns", &GunSkins::GunSkinBtns)
            .field("BuyBtn", &GunSkins::BuyBtn)
            .field("PriceObj", &GunSkins::PriceObj)
            .field("NotEnoughCoins", &GunSkins::NotEnoughCoins)
            .field("GunsParent", &GunSkins::GunsParent)
            .field("Successfull", &GunSkins::Successfull)
            .field("PriceText", &GunSkins::PriceText)
            .field("Cash", &GunSkins::Cash)
            .field("GunScroll", &GunSkins::GunScroll)
            .field("SkinScroll", &GunSkins::SkinScroll)
            .operation<&GunSkins::UpgradeSkin>("UpgradeSkin")
            .operation<&GunSkins::ChangeSkin>("ChangeSkin")
            .operation<&GunSkins::BuySkin>("BuySkin")
            .operation<&GunSkins::BacktoGuns>("BacktoGuns")
            .operation<&GunSkins::StartSound>("StartSound");
    }

  private:
    // Lays skin `skinnum` of gun GunNum on that gun's shared material.
    void applySkin();

    int skinnum = 0;  // the skin chosen last; BuySkin buys it
};

}  // namespace salvo
