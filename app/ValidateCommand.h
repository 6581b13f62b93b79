#pragma once
// `salvo validate`: checks designer data without running it, the way a designer or CI would before a
// build: every file of the content folder (build list, scenes, templates), or only the scene files named.
//
//   salvo validate [FILE...] [--content DIR]
//   salvo validate --levels [SCENE...] [--content DIR] [--picture DIR]
//
// Prints each error as "file: pointer: message" and then "N error(s) in M file(s)" or "ok: M file(s)".
// With --levels it proves the level scenes playable in their geometry instead (app/LevelValidation.h).
// Exit codes: 0 clean, 1 errors found, 2 bad arguments.

#include <ostream>
#include <string>
#include <vector>

namespace salvo {

// `args` are the arguments after "validate".
int runValidate(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace salvo
