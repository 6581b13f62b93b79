/*
 * Picks the enemy with the lowest weight of distance and turn, favouring the current one, and
 * counts how many stand close to a given one.
 */
#include "autoplay/TargetChoice.h"

namespace salvo {

namespace {

// Distance weighted by how far the view must turn: at equal distance the one nearer the sights.
float threat(const SeenEnemy& enemy) {
    // An enemy 10 m away at 90 degrees weighs 15, as much as one 15 m away dead ahead.
    return enemy.distance * (1.f + enemy.offAxis / 180.f);
}

}  // namespace

std::optional<std::size_t> chooseTarget(std::span<const SeenEnemy> seen,
                                        std::optional<std::uint64_t> current) {
    std::optional<std::size_t> best;
    std::optional<std::size_t> kept;
    for (std::size_t i = 0; i < seen.size(); ++i) {
        if (!best || threat(seen[i]) < threat(seen[*best])) {
            best = i;
        }
        if (current && seen[i].id == *current) {
            kept = i;
        }
    }
    // If the current target weighs 20, the limit is 13: another at 14 is passed over, one at 12
    // takes its place.
    if (kept && best && threat(seen[*best]) > threat(seen[*kept]) * (1.f - SwitchMargin)) {
        return kept;
    }
    return best;
}

int groupAround(std::span<const SeenEnemy> seen, std::size_t index, float radius) {
    int count = 0;
    for (const SeenEnemy& other : seen) {
        if (Vector3::distance(other.aimPoint, seen[index].aimPoint) <= radius) {
            ++count;
        }
    }
    return count;
}

}  // namespace salvo
