/*
 * Turns normalized time into eased progress and converts curves to and from their designer names.
 * evaluate settles the two ends and NaN itself before it asks curve, so the formulas see only
 * values strictly between 0 and 1. Both name lookups scan one table.
 */
#include "kits/tween/Ease.h"

#include <array>
#include <cmath>
#include <numbers>
#include <utility>

namespace salvo {

namespace {

// An enumerator without a row here is written as "Linear" by toString and cannot be found by
// easeFromName; without a case in curve it also runs linearly.
constexpr std::array<std::pair<Ease, std::string_view>, 10> Names{{
    {Ease::Linear, "Linear"},
    {Ease::InQuad, "InQuad"},
    {Ease::OutQuad, "OutQuad"},
    {Ease::InOutQuad, "InOutQuad"},
    {Ease::InCubic, "InCubic"},
    {Ease::OutCubic, "OutCubic"},
    {Ease::InOutCubic, "InOutCubic"},
    {Ease::InSine, "InSine"},
    {Ease::OutSine, "OutSine"},
    {Ease::InOutSine, "InOutSine"},
}};

float curve(Ease ease, float t) {
    constexpr float Pi = std::numbers::pi_v<float>;
    // The out curves are the in curves mirrored through the time left: OutQuad at t = 0.25 has u =
    // 0.75 and gives 1 - 0.5625 = 0.4375.
    const float u = 1.f - t;
    switch (ease) {
        case Ease::Linear:
            return t;
        case Ease::InQuad:
            return t * t;
        case Ease::OutQuad:
            return 1.f - u * u;
        case Ease::InOutQuad:
            return t < 0.5f ? 2.f * t * t : 1.f - 2.f * u * u;
        case Ease::InCubic:
            return t * t * t;
        case Ease::OutCubic:
            return 1.f - u * u * u;
        case Ease::InOutCubic:
            return t < 0.5f ? 4.f * t * t * t : 1.f - 4.f * u * u * u;
        case Ease::InSine:
            return 1.f - std::cos(t * Pi / 2.f);
        case Ease::OutSine:
            return std::sin(t * Pi / 2.f);
        case Ease::InOutSine:
            return (1.f - std::cos(t * Pi)) / 2.f;
    }
    return t;
}

}  // namespace

float evaluate(Ease ease, float t) {
    // Written as a negation so that NaN, which fails every ordered comparison, also ends up at 0.
    if (!(t > 0.f)) {
        return 0.f;
    }
    if (t >= 1.f) {
        return 1.f;
    }
    // The trigonometric curves may round a hair outside [0, 1] near their ends.
    const float value = curve(ease, t);
    return value < 0.f ? 0.f : (value > 1.f ? 1.f : value);
}

std::string_view toString(Ease ease) {
    for (const auto& [value, name] : Names) {
        if (value == ease) {
            return name;
        }
    }
    return "Linear";
}

std::optional<Ease> easeFromName(std::string_view name) {
    for (const auto& [value, known] : Names) {
        if (known == name) {
            return value;
        }
    }
    return std::nullopt;
}

}  // namespace salvo
