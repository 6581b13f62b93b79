/*
 * Maps a menu choice to a scene name; in mode 2, any chapter but 1 gives GamePlay_5.
 */
#include "game/armory/LevelScene.h"

#include "game/level/WaveScenes.h"

namespace salvo {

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
