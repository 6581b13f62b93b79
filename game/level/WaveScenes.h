#pragma once
// The wave mode spreads its ten levels over three scenes: which scene plays a wave level. The level
// controller moves on by it, and the armory starts the level the menus chose by it.

#include <string>

namespace salvo {

// "GamePlay_1" to "GamePlay_3" for levels 0 to 9; empty for any other level.
std::string waveLevelScene(int level);

}  // namespace salvo
