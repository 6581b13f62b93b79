#pragma once
// One level as `salvo autoplay` played it: the values of its output line.

#include <string>

namespace salvo {

struct LevelRow {
    int mode;
    int chapter;
    int level;
    std::string outcome;
    double simulatedSeconds;
    int kills;
    int totalEnemies;
    int shotsFired;
    int shotsHit;
    int headShots;
    int score;
    int cash;
};

}  // namespace salvo
