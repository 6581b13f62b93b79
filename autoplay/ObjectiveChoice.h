#pragma once
// Where the autoplay player goes when no enemy is in view, in order: friends to collect (hostages and
// companions, who then follow and fight along), the level's objective zones (mission triggers and
// extraction points), a barricade that may keep the last enemies, the place an enemy was last seen, and
// last a place of the map not yet searched. Within a kind, the nearest.

#include <cstdint>
#include <optional>
#include <span>

#include "engine/math/Vector3.h"

namespace salvo {

// In the order they are chosen.
enum class ObjectiveKind { Friend, Zone, Barricade, LastSeen, Search };

struct Objective {
    ObjectiveKind kind = ObjectiveKind::Search;
    std::uint64_t id = 0;  // of the object, 0 for a place
    Vector3 position;
    bool open = true;  // not yet reached, nor given up for a while
};

// The index of the objective to go for; none when none is open.
std::optional<std::size_t> chooseObjective(std::span<const Objective> objectives, Vector3 from);

}  // namespace salvo
