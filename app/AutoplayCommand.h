#pragma once
// `salvo autoplay`: the game played by a player of our own (autoplay/AutoplayBot.h) through the virtual
// controls alone, from the main menu through level selection and the armory into each level of a list and
// back, on one store. One line per level, then a summary line:
//
//   wave | level 3 | completed | 84.2 s | kills 10 / 10 | shots 120 hit 64 | head shots 3 | score 700 | cash
//   1200 levels 1 | completed 1 | failed 0 | timed out 0 | simulated 84.2 s | kills 10 | shots 120 | cash
//   1200 | wall 1.3 s
//
//   salvo autoplay [--mode 1|2] [--chapter 1|2] [--levels LIST] [--all] [--seed N] [--store FILE]
//                  [--record FILE] [--timeline FILE] [--trace FILE] [--report DIR] [--quiet] [--content DIR]
//
// --report DIR writes the report of the levels played (autoplay/report/AutoplayReport.h).
//
// A progress bar goes to stderr while a terminal watches it (not with --quiet). Exit: 0 every level played
// ended completed; 1 otherwise; 2 bad arguments or a locked level asked for (one line, nothing run).

#include <ostream>
#include <string>
#include <vector>

namespace salvo {

int runAutoplay(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace salvo
