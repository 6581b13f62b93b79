#pragma once
// Easing curves of the tween kit: how a tween's progress through its duration maps to progress between its
// start and end values. Every curve starts exactly at 0 and ends exactly at 1 and never leaves [0, 1], so a
// tween lands exactly on its end value and never overshoots it.

#include <optional>
#include <string_view>

namespace salvo {

enum class Ease {
    Linear,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InSine,
    OutSine,
    InOutSine
};

// The kit's default: fast at first, settling gently onto the end value (1 - (1 - t)^2; 0.75 at half time).
inline constexpr Ease DefaultEase = Ease::OutQuad;

// t is clamped to [0, 1] (a value that is not a number counts as 0).
float evaluate(Ease ease, float t);

// Designer names are the enumerator names: "Linear", "OutQuad", "InOutSine", ...
std::string_view toString(Ease ease);
std::optional<Ease> easeFromName(std::string_view name);

}  // namespace salvo
