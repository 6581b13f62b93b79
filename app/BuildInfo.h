#pragma once
// What `salvo --version` tells: the program's version (the project's, and the git commit when it was built
// from a checkout) and the versions of the libraries it was built with.

#include <string>

namespace salvo {

// Several lines, each ending in '\n'.
std::string versionText();

}  // namespace salvo
