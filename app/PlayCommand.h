#pragma once
// `salvo play`: loads a scene by name and runs it headless for a number of frames or seconds, optionally
// with a scripted input timeline and a trace of everything it did, then prints a one-line summary, and for
// a level scene a second line with the level's outcome and the stored progress before and after.
//
//   salvo play [SCENE] [--seconds S | --frames N] [--seed N] [--step S] [--store FILE] [--input FILE]
//              [--trace FILE] [--content DIR] [--remote-config SOURCE] [--store-page URL]
//              [--mode 1|2] [--chapter 1|2] [--level 0..10] [--strict]
// --mode, --chapter and --level set what the menus would have set before a level starts. Numbers are plain
// decimal only; a run has at most 86,400,000 frames; --store "" keeps the store in memory; --remote-config
// is a file path or an http(s) address, any other scheme is refused before anything runs.
//
// Exit codes: 0 done; 1 the scene did not load, or --strict and errors were logged, or the trace could not
// be written; 2 bad arguments (one line on stderr, nothing run).

#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "app/PlaySession.h"

namespace salvo {

// The most frames one run may have (see PlayCommand.cpp): a day of play at a 1 ms step.
inline constexpr std::int64_t MaxRunFrames = 24LL * 60 * 60 * 1000;

// `args` are the arguments after "play". The summary goes to `out`; the engine log and problems to `err`.
int runPlay(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// The checks of runPlay without the run: the options, or the exit code (after usage for --help, or one
// problem line on `err`).
// `command` begins the problem lines and names the usage (`salvo window` takes the same options).
std::variant<PlayOptions, int> parsePlayArguments(const std::vector<std::string>& args, std::ostream& out,
                                                  std::ostream& err, std::string_view command = "salvo play");

}  // namespace salvo
