#pragma once
// `salvo picture`: runs a scene headless, as `salvo play` does, to a moment, and draws the agents' debug
// sketch of that moment top down (app/AgentPicture.h) as an SVG or PNG file:
//
//   salvo picture SCENE --at SECONDS --out FILE.svg|FILE.png [every option of play but --seconds, --frames]
//
// SECONDS is scaled time: the picture is of the first frame whose clock has reached it (0: the scene as it
// loaded). Then one line besides play's summary:
//
//   picture FILE | at 3.000 s | agents 5 | seen 1 | blocked 2 | untested 0
//
// Exit codes: 0 drawn; 1 the scene did not load, the run ended before the moment, or the file could not be
// written; 2 bad arguments (a bad extension, a bad time: one line on stderr, nothing run).

#include <filesystem>
#include <ostream>
#include <string>
#include <variant>
#include <vector>

#include "app/PlaySession.h"

namespace salvo {

struct PictureRequest {
    PlayOptions play;
    double at = 0.0;  // scaled seconds
    std::filesystem::path out;
};

int runPicture(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// The checks of runPicture without the run: the request, or the exit code (after usage for --help, or one
// problem line on `err`).
std::variant<PictureRequest, int> parsePictureArguments(const std::vector<std::string>& args,
                                                        std::ostream& out, std::ostream& err);

}  // namespace salvo
