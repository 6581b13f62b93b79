#pragma once
// The level designer's record of one gun in the gun shop: its name, its four stats on a 0 to 100 scale
// (the panel's stat bars show each as a fill of stat / 100), the model shown while it is on show, and its
// price in cash. Gun selection holds one per gun; the index is the gun number.

#include <string>

#include "engine/handle/Ref.h"
#include "engine/scene/TypeBuilder.h"

namespace salvo {

struct GunStats {
    std::string GunName;
    float Damage = 0.f;
    float Stability = 0.f;
    float Magazine = 0.f;
    float Range = 0.f;
    ObjectRef GunModel;
    int GunPrice = 0;

    static void describe(RecordBuilder<GunStats>& record) {
        record.field("GunName", &GunStats::GunName)
            .field("Damage", &GunStats::Damage)
            .field("Stability", &GunStats::Stability)
            .field("Magazine", &GunStats::Magazine)
            .field("Range", &GunStats::Range)
            .field("GunModel", &GunStats::GunModel)
            .field("GunPrice", &GunStats::GunPrice);
    }
};

}  // namespace salvo
