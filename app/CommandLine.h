#pragma once
// The salvo command line: picks the command named first and hands it the rest of the arguments.
//
//   salvo play ...       run a scene headless (see PlayCommand.h)
//   salvo window ...     play a scene in a window (see WindowCommand.h)
//   salvo validate ...   check designer data (see ValidateCommand.h)
//   salvo --version      the version, and the libraries' it was built with (see BuildInfo.h)

#include <ostream>
#include <string>
#include <vector>

namespace salvo {

// `args` are the arguments after the program's name.
int runCommandLine(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace salvo
