#pragma once
// Which enemy in view the autoplay player fights first: the one that threatens most, which is the nearest,
// with one already under the sights kept unless another comes much closer (switching costs the turn).

#include <cstdint>
#include <optional>
#include <span>

#include "engine/math/Vector3.h"

namespace salvo {

struct SeenEnemy {
    std::uint64_t id = 0;  // stable while the enemy lives
    Vector3 aimPoint;      // where a round does most (its chest), metres
    float distance = 0.f;  // from the eye, metres
    float offAxis = 0.f;   // degrees between the view's centre and the aim point
};

// Keeps the current target unless another is nearer by more than this share of its distance.
inline constexpr float SwitchMargin = 0.35f;

// The index of the enemy to fight in `seen`; none when nothing is seen.
std::optional<std::size_t> chooseTarget(std::span<const SeenEnemy> seen,
                                        std::optional<std::uint64_t> current);

// How many of `seen` stand within `radius` metres of the one at `index` (itself included): a group worth
// a grenade.
int groupAround(std::span<const SeenEnemy> seen, std::size_t index, float radius);

}  // namespace salvo
