/*
 * Picks the open objective of the most urgent kind, then the nearest of that kind, in a single
 * pass.
 */
#include "autoplay/ObjectiveChoice.h"

namespace salvo {

std::optional<std::size_t> chooseObjective(std::span<const Objective> objectives, Vector3 from) {
    std::optional<std::size_t> best;
    for (std::size_t i = 0; i < objectives.size(); ++i) {
        const Objective& candidate = objectives[i];
        if (!candidate.open) {
            continue;
        }
        if (!best) {
            best = i;
            continue;
        }
        const Objective& chosen = objectives[*best];
        // Kinds compare by their declaration order, so a distant Friend beats a Zone close by. On
        // equal distance the earlier index stays.
        if (candidate.kind < chosen.kind ||
            (candidate.kind == chosen.kind &&
             Vector3::distance(candidate.position, from) < Vector3::distance(chosen.position, from))) {
            best = i;
        }
    }
    return best;
}

}  // namespace salvo
