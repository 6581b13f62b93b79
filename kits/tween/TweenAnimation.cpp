/*
 * Turns designer fields into a tween that blends two vectors and writes the result through one
 * Transform setter. The setter is chosen once, when the tween is made, while from, to and snapping
 * are read again on every step, so changes to them show in a running tween.
 */
#include "kits/tween/TweenAnimation.h"

#include <fmt/format.h>

#include "engine/scene/GameObject.h"
#include "kits/tween/Blend.h"

namespace salvo {

std::optional<Tween> TweenAnimation::makeTween() {
    void (Transform::*write)(Vector3) = nullptr;
    if (animationType == "LocalMove") {
        write = &Transform::setLocalPosition;
    } else if (animationType == "LocalScale") {
        write = &Transform::setLocalScale;
    } else if (animationType == "LocalRotate") {
        write = &Transform::setLocalEulerAngles;
    } else {
        reportError(fmt::format(
            "unknown animation type '{}' (LocalMove, LocalScale or LocalRotate); it does not play",
            animationType));
        // Without a tween ensureTween keeps returning false, so Restart, Pause and Play do
        // nothing.
        return std::nullopt;
    }
    Tween tween;
    tween.duration = duration;
    const ObjectRef target = object();
    tween.apply = [this, target, write](float progress) {
        // The runner stops the tween once this behaviour is gone, so this is still alive here.
        const Vector3 value = blend(from, to, progress);
        (target->transform().*write)(snapping ? snapped(value) : value);
    };
    return tween;
}

}  // namespace salvo
