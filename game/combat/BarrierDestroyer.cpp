#include "game/combat/BarrierDestroyer.h"

#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/runtime/Engine.h"
#include "engine/scene/GameObject.h"

namespace salvo {

void BarrierDestroyer::DamageBarrier() {
    health_ -= HitStrength;
    // Strength left after the hit, exactly 90, 80 ... 10, says which part falls; the steps of 10 from 100
    // are exact in float.
    for (int part = 0; part < PartCount; ++part) {
        if (health_ != 100.f - HitStrength * static_cast<float>(part + 1)) {
            continue;
        }
        Parts[part]->addComponent<Rigidbody>();
        engine().trace("combat.barrierPart", {{"barrier", gameObject().name()}, {"part", part}});
        if (part == PartCount - 1) {
            gameObject().getComponent<BoxCollider>()->setEnabled(false);
            if (Footprint) {
                Footprint->setActive(false);
            }
            engine().trace("combat.barrierOpen", {{"barrier", gameObject().name()}});
        }
        return;
    }
}

bool BarrierDestroyer::canOpen() const {
    // A strength set by hand far above 100 takes more hits than anyone fires at a barricade.
    constexpr int MostHits = 1000;
    bool opens = false;
    float left = health_;
    for (int hit = 0; hit < MostHits && left > HitStrength && !opens; ++hit) {
        left -= HitStrength;
        opens = left == HitStrength;
    }
    return opens && Parts.count() >= PartCount && Parts[PartCount - 1] &&
           gameObject().getComponent<BoxCollider>();
}

}  // namespace salvo
