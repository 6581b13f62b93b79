#include "window/BlastWatch.h"

#include <algorithm>
#include <cmath>

#include "engine/runtime/Engine.h"
#include "engine/scene/GameObject.h"
#include "game/combat/explosionForce.h"

namespace salvo {

void BlastWatch::update(Engine& engine) {
    World& world = engine.world();
    const std::vector<Ref<explosionForce>> present = world.findObjectsOfType<explosionForce>();
    // An explosion that left the scene (removed, or a new scene loaded) is forgotten; its id is not used
    // again for another.
    std::erase_if(blasts_, [&](const Blast& blast) {
        return std::none_of(present.begin(), present.end(),
                            [&](const Ref<explosionForce>& ref) { return ref.id() == blast.explosion; });
    });
    for (const Ref<explosionForce>& explosion : present) {
        const bool known = std::any_of(blasts_.begin(), blasts_.end(),
                                       [&](const Blast& blast) { return blast.explosion == explosion.id(); });
        if (!known) {
            blasts_.push_back({explosion.id(), explosion->gameObject().transform().position(),
                               std::max(0.f, explosion->radius), engine.clock().time()});
        }
    }
}

std::vector<BlastSprite> BlastWatch::sprites(double now) const {
    std::vector<BlastSprite> shown;
    for (const Blast& blast : blasts_) {
        const double age = now - blast.bornAt;
        if (age < 0.0 || age >= FireballSeconds || blast.radius <= 0.f) {
            continue;
        }
        const auto t = static_cast<float>(age / FireballSeconds);
        // Quick to swell, slow to finish; from a white-yellow flash to a dull red as it fades.
        BlastSprite sprite;
        sprite.position = blast.position;
        sprite.size = blast.radius * (1.f / 3.f + (2.f / 3.f) * std::sqrt(t));
        sprite.red = 1.f - 0.15f * t;
        sprite.green = 0.9f - 0.6f * t;
        sprite.blue = 0.5f - 0.42f * t;
        sprite.alpha = 1.f - t;
        shown.push_back(sprite);
    }
    return shown;
}

}  // namespace salvo
