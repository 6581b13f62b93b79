/*
 * Picks a wave level's scene from a fixed table.
 */
#include "game/level/WaveScenes.h"

namespace salvo {

std::string waveLevelScene(int level) {
    switch (level) {
        case 0:
        case 6:
        case 7:
            return "GamePlay_1";
        case 1:
        case 4:
        case 5:
        case 8:
            return "GamePlay_2";
        case 2:
        case 3:
        case 9:
            return "GamePlay_3";
        default:
            // Index 10, stored once the last level is passed, ends here, as do negatives.
            return {};
    }
}

}  // namespace salvo
