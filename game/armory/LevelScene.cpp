#include "game/armory/LevelScene.h"

namespace salvo {

namespace {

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
            return {};
    }
}

}  // namespace

std::string levelScene(int mode, int chapterNo, int selectedLevel) {
    if (mode == 1) {
        return waveLevelScene(selectedLevel);
    }
    if (mode == 2) {
        return chapterNo == 1 ? "GamePlay_4" : "GamePlay_5";
    }
    return {};
}

}  // namespace salvo
