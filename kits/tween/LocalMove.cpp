/*
 * Builds a Tween whose callbacks read the object's local position at the first step and then write
 * blends of it and the target; nothing moves until the runner calls them.
 */
#include "kits/tween/LocalMove.h"

#include <memory>

#include "engine/scene/GameObject.h"
#include "kits/tween/Blend.h"

namespace salvo {

Tween localMove(const ObjectRef& object, Vector3 to, double duration, bool snapping,
                std::function<void()> onComplete) {
    // Shared by the two callbacks: onStart captures the start, apply reads it.
    auto from = std::make_shared<Vector3>();
    Tween tween;
    tween.duration = duration;
    tween.boundObject = object;
    tween.label = "local move of '" + (object ? object->name() : std::string("?")) + "'";
    tween.onStart = [object, from] { *from = object->transform().localPosition(); };
    tween.apply = [object, from, to, snapping](float progress) {
        const Vector3 position = blend(*from, to, progress);
        // Only the written value is rounded; the captured start and the target stay exact, so
        // rounding does not build up from step to step.
        object->transform().setLocalPosition(snapping ? snapped(position) : position);
    };
    tween.onComplete = std::move(onComplete);
    return tween;
}

}  // namespace salvo
