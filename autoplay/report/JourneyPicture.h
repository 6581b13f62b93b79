#pragma once
// A level's journey (LevelJourney.h) drawn from above for the autoplay report: the floors light and the
// walls dark, the player's path in blue from a ringed start, each enemy's path in red with a dark cross
// where it died, a translucent orange dot where the player was hurt (its area grows with the hit points
// lost), a title and a legend. The picture shows the ground the journey went over and a few metres around
// it, not the whole scene: a scene often holds the arenas of all its levels side by side.

#include <optional>
#include <string>

#include "autoplay/report/LevelJourney.h"
#include "picture/TopDownPicture.h"

namespace salvo {

// The colours of the picture, for its legend and for reading it back.
namespace journey_colours {
inline constexpr Rgba PlayerPath{0.10, 0.35, 0.90, 1.0};
inline constexpr Rgba EnemyPath{0.85, 0.20, 0.15, 0.85};
inline constexpr Rgba Death{0.35, 0.0, 0.0, 1.0};
inline constexpr Rgba Hurt{1.0, 0.55, 0.0, 0.55};
}  // namespace journey_colours

// Metres of the arms of a death cross, from its centre along each diagonal.
inline constexpr double DeathCrossArm = 0.6;

// The dot's radius for hit points lost: its area is 0.1 m² a hit point (8 points: 1 m across).
double hurtRadius(float amount);

// Nothing when the journey is empty. The longer side is `longSidePixels`.
std::optional<TopDownPicture> drawJourney(const LevelJourney& journey, const std::string& title,
                                          int longSidePixels = 1024);

}  // namespace salvo
