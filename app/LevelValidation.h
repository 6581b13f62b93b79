#pragma once
// `salvo validate --levels [SCENE...] [--picture DIR]`: proves the level scenes playable in their geometry
// (game/levelcheck/LevelChecker.h): every level scene of the build list, or the scenes named. Prints each
// error as "file: level N: object path at (x, y, z): message", each warning the same way with "warning: "
// before the message, then "N error(s) in L level(s) of S scene(s)" or "ok: L level(s) of S scene(s)"
// (with ", W warning(s)" when there are any). Exit 0 clean (warnings allowed), 1 errors, 2 bad arguments.

#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace salvo {

int runLevelValidation(const std::filesystem::path& content, const std::vector<std::string>& scenes,
                       const std::optional<std::filesystem::path>& pictures, std::ostream& out,
                       std::ostream& err);

}  // namespace salvo
