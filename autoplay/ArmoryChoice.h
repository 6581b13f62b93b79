#pragma once
// What the autoplay player does in the armory, from what the gun panel shows for each gun: its stat bars,
// whether it is locked and, if so, its price. The worth of a gun is its damage bar times its magazine bar,
// the harm a full magazine does before the player must stop to reload, which is what a fight against
// several enemies asks of it (a sniper rifle hits hard but holds few rounds); it buys the best gun the cash
// allows that is worth more than every gun it owns, and takes that, or else the best gun it owns, into the
// level.

#include <optional>
#include <span>

namespace salvo {

struct GunOnShow {
    int number = 1;      // of its button, from 1
    float worth = 0.f;   // its damage bar times its magazine bar, 0 to 1
    bool owned = false;  // shown without the lock
    int price = 0;       // shown while locked
};

struct ArmoryPlan {
    std::optional<int> buy;  // the button of the gun to buy
    int take = 1;            // the button of the gun to take into the level
};

ArmoryPlan planArmory(std::span<const GunOnShow> guns, int cash);

}  // namespace salvo
