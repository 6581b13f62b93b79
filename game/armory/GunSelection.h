#pragma once
// The gun-selection panel, the last menu panel before a level: shows one gun at a time with its model,
// name, price and four stat bars, lets the player buy it with the stored cash, records the gun on show
// (TempGun) and the gun taken into the level (GunNum) in the shared game state, and starts the level's
// scene, chosen from the mode, chapter and level that level selection recorded, behind the loading panel.
// Guns 0 and 2 are owned from the start.

#include <string>
#include <utility>

#include "engine/handle/List.h"
#include "engine/handle/Ref.h"
#include "engine/routine/Routine.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/TypeBuilder.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/armory/GunStats.h"
#include "game/level/LoadingTransition.h"

namespace salvo {

class GunSelection : public Behaviour {
  public:
    List<Ref<Image>> _bars;  // damage, stability, magazine, range
    List<GunStats> _gunStats;
    // "_Guns" in scene files (a leading underscore before a capital is reserved in C++); kept for the
    // scenes that set it, nothing reads it.
    List<ObjectRef> Guns;
    ObjectRef BuyBtn;
    ObjectRef Loading;
    ObjectRef NotEnoughCoins;
    ObjectRef GunsParent;  // hidden while the cash notice shows
    ObjectRef Successfull;
    ObjectRef loadingcircle;  // the spinner the loading-screen transition turns
    ObjectRef LockImg;
    ObjectRef LevelSelection;
    ObjectRef GunModelsParent;
    Ref<Text> CashText;
    Ref<Text> PriceText;  // its parent object is the price box
    Ref<Text> GunNameText;

    GunSelection() = default;
    GunSelection(const GunSelection&) = default;

    // Guns 0 and 2 become owned, the cash shows and gun 0 goes on show.
    void start() override;

    void SelectGun(int gunNum);
    void BuyGun();
    void UpdateAfterPurchase();
    void StartGame();
    void BackSound();
    // Advert hook of the scene's controls; there are no adverts.
    void CallInterStitial() {}

    Routine levelscreen();
    Routine loadingcircles(std::string scene) {
        return loadingTransition(*this, std::move(scene), loadingcircle);
    }

    int gunOnShow() const { return GunNumber; }
    bool handOverUnderway() const { return clicked; }

    static void describe(TypeBuilder<GunSelection>& type) {
        type.field("_bars", &GunSelection::_bars)
            .field("_gunStats", &GunSelection::_gunStats)
            .field("_Guns", &GunSelection::Guns)
            .field("BuyBtn", &GunSelection::BuyBtn)
            .field("Loading", &GunSelection::Loading)
            .field("NotEnoughCoins", &GunSelection::NotEnoughCoins)
            .field("GunsParent", &GunSelection::GunsParent)
            .field("Successfull", &GunSelection::Successfull)
            .field("loadingcircle", &GunSelection::loadingcircle)
            .field("LockImg", &GunSelection::LockImg)
            .field("LevelSelection", &GunSelection::LevelSelection)
            .field("GunModelsParent", &GunSelection::GunModelsParent)
            .field("CashText", &GunSelection::CashText)
            .field("PriceText", &GunSelection::PriceText)
            .field("GunNameText", &GunSelection::GunNameText)
            .operation<&GunSelection::SelectGun>("SelectGun")
            .operation<&GunSelection::BuyGun>("BuyGun")
            .operation<&GunSelection::UpdateAfterPurchase>("UpdateAfterPurchase")
            .operation<&GunSelection::StartGame>("StartGame")
            .operation<&GunSelection::BackSound>("BackSound")
            .operation<&GunSelection::CallInterStitial>("CallInterStitial")
            .operation<&GunSelection::levelscreen>("levelscreen")
            .operation<&GunSelection::loadingcircles>("loadingcircles");
    }

  private:
    void showCash();
    ObjectRef priceBox() const;

    int GunNumber = 0;                 // the gun on show
    [[maybe_unused]] int loopNum = 0;  // read by nothing
    bool clicked = false;              // a hand-over is under way
};

}  // namespace salvo
