#pragma once
// The demo range's scoreboard: adds points when the designer's events (or a timeline) say so, and opens
// the leaderboard web page on request.

#include <string>

#include "engine/scene/Behaviour.h"
#include "engine/scene/TypeBuilder.h"

namespace salvo {

class DemoScoreboard : public Behaviour {
  public:
    int score = 0;
    std::string leaderboardUrl = "https://example.com/salvo/leaderboard";

    void AddScore(int points);
    void OpenLeaderboard();

    static void describe(TypeBuilder<DemoScoreboard>& type) {
        type.field("score", &DemoScoreboard::score)
            .field("leaderboardUrl", &DemoScoreboard::leaderboardUrl)
            .operation<&DemoScoreboard::AddScore>("AddScore")
            .operation<&DemoScoreboard::OpenLeaderboard>("OpenLeaderboard");
    }
};

}  // namespace salvo
