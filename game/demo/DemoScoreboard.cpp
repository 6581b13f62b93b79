/*
 * Keeps a running total that AddScore() changes by the points given, negative ones lowering it,
 * and leaves opening the page to the platform.
 */
#include "game/demo/DemoScoreboard.h"

#include <fmt/format.h>

#include "engine/runtime/Engine.h"

namespace salvo {

void DemoScoreboard::AddScore(int points) {
    score += points;
    engine().log().info(fmt::format("Scoreboard: +{} points, score {}", points, score));
}

void DemoScoreboard::OpenLeaderboard() {
    engine().log().info("Scoreboard: opening the leaderboard");
    engine().platform().openUrl(leaderboardUrl);
}

}  // namespace salvo
