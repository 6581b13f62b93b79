#pragma once
// `salvo replay FILE`: runs a recorded run (`salvo play --record FILE`) again with the recorded settings,
// starting store and input timeline, on the content and program as they are now, and compares the world
// state after every frame with the recording. It says that every frame matched, or names the first frame
// that differs and, below it, the values that differ there.
//
// Exit codes: 0 every frame matched; 1 a frame differs, or the run could not be made; 2 bad arguments or a
// file that is not a recording.

#include <ostream>
#include <string>
#include <vector>

namespace salvo {

int runReplay(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace salvo
