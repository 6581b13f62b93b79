// The command line: arguments split at NUL bytes. `play`, `window` and `picture` are checked without running
// the scene (a fuzzed frame count or moment may be large and valid; a window needs a display); `validate` and
// `replay` run, from the scratch folder and on files in it only: an argument naming a path elsewhere is
// dropped.

#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "app/CommandLine.h"
#include "app/PictureCommand.h"
#include "app/PlayCommand.h"
#include "app/WindowCommand.h"
#include "fuzz/FuzzSupport.h"

using namespace salvo;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool inScratch = ::chdir(fuzz::scratchFolder(false).c_str()) == 0;
    if (!inScratch) {
        return 0;
    }
    std::vector<std::string> args;
    std::string current;
    for (const char c : fuzz::asText(data, size)) {
        if (c == '\0') {
            args.push_back(std::move(current));
            current.clear();
        } else {
            current.push_back(c);
        }
    }
    args.push_back(std::move(current));
    std::erase_if(args, [](const std::string& arg) { return arg.find('/') != std::string::npos; });
    std::ostringstream out;
    std::ostringstream err;
    if (!args.empty() && args.front() == "play") {
        (void)parsePlayArguments({args.begin() + 1, args.end()}, out, err);
    } else if (!args.empty() && args.front() == "window") {
        (void)parseWindowArguments({args.begin() + 1, args.end()}, out, err);
    } else if (!args.empty() && args.front() == "picture") {
        (void)parsePictureArguments({args.begin() + 1, args.end()}, out, err);
    } else {
        (void)runCommandLine(args, out, err);
    }
    return 0;
}
