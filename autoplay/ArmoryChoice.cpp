/*
 * Picks the gun to buy and the gun to take in two passes, the owned guns first, because the best
 * of them sets the worth a purchase must beat.
 */
#include "autoplay/ArmoryChoice.h"

namespace salvo {

ArmoryPlan planArmory(std::span<const GunOnShow> guns, int cash) {
    ArmoryPlan plan;
    const GunOnShow* bestOwned = nullptr;
    for (const GunOnShow& gun : guns) {
        if (gun.owned && (bestOwned == nullptr || gun.worth > bestOwned->worth)) {
            bestOwned = &gun;
        }
    }
    const GunOnShow* bestBuy = nullptr;
    for (const GunOnShow& gun : guns) {
        // Equal worth is no reason to buy, while a price equal to the cash is still affordable.
        if (gun.owned || gun.price > cash || (bestOwned != nullptr && gun.worth <= bestOwned->worth)) {
            continue;
        }
        if (bestBuy == nullptr || gun.worth > bestBuy->worth) {
            bestBuy = &gun;
        }
    }
    if (bestBuy != nullptr) {
        plan.buy = bestBuy->number;
        plan.take = bestBuy->number;
    } else if (bestOwned != nullptr) {
        plan.take = bestOwned->number;
    }
    return plan;
}

}  // namespace salvo
