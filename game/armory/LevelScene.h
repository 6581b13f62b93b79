#pragma once
// Which scene plays the level the menus chose. The wave mode spreads its ten levels over three scenes
// (the level controller moves on to the next wave level by the same table); each chapter of the chapter
// missions plays all its levels in one scene, whatever the level.

#include <string>

namespace salvo {

// "GamePlay_1" to "GamePlay_5"; empty when the mode is neither 1 nor 2, or a wave level is outside 0 to 9.
std::string levelScene(int mode, int chapterNo, int selectedLevel);

}  // namespace salvo
