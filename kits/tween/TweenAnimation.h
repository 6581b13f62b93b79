#pragma once
// A designer-placed tween animation: a level button that pulses while it is the chosen one, a panel that
// slides in. It animates its own object's local position, scale or rotation (Euler degrees) from one value
// to another; menus restart or pause it by name ("Restart", "Pause", "Play").

#include <optional>
#include <string>

#include "engine/math/Vector3.h"
#include "kits/tween/TweenComponent.h"

namespace salvo {

class TweenAnimation : public TweenComponent {
  public:
    std::string animationType = "LocalMove";  // "LocalMove", "LocalScale" or "LocalRotate"
    Vector3 from{0.f, 0.f, 0.f};
    Vector3 to{0.f, 0.f, 0.f};
    bool snapping = false;  // every written value rounded to whole numbers

    static void describe(TypeBuilder<TweenAnimation>& type) {
        describeCommon(type);
        type.field("animationType", &TweenAnimation::animationType)
            .field("from", &TweenAnimation::from)
            .field("to", &TweenAnimation::to)
            .field("snapping", &TweenAnimation::snapping);
    }

  protected:
    std::optional<Tween> makeTween() override;
};

}  // namespace salvo
