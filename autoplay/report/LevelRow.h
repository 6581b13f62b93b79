#pragma once
// One line of the autoplay report's table: a level as the autoplay player left it.

#include <string>

namespace salvo {

struct LevelRow {
    int mode = 0;                   // 1 waves, 2 chapter missions
    int chapter = 0;                // 1 Snow, 2 City
    int level = 0;                  // 0..9
    std::string outcome;            // "running", "completed", "failed" or "time over"
    double simulatedSeconds = 0.0;  // scaled seconds the level ran
    int kills = 0;
    int totalEnemies = 0;
    int shotsFired = 0;
    int shotsHit = 0;
    int headShots = 0;
    int score = 0;  // what completion paid
    int cash = 0;   // the purse as the level ended; the summary row shows the last level's
};

}  // namespace salvo
