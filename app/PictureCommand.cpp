/*
 * Runs a scene until a given moment of scaled time and draws its agents as they stand then.
 * parsePictureArguments takes out --at and --out, hands the rest to the play command's parser and
 * works out a frame limit for the run. runPicture hangs a hook on the run that sketches the agents
 * at the first frame to reach the moment and then ends it. The drawing is made and saved only
 * after play has returned, from the sketch alone.
 */
#include "app/PictureCommand.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string_view>

#include <fmt/format.h>

#include "app/AgentPicture.h"
#include "app/CommandArguments.h"
#include "app/PlayCommand.h"
#include "engine/core/LogText.h"
#include "engine/runtime/Engine.h"
#include "game/ai/AgentSketch.h"

namespace salvo {

namespace {

constexpr std::string_view Command = "salvo picture";
constexpr const char* PictureUsage =
    "salvo picture SCENE --at SECONDS --out FILE.svg|FILE.png [OPTIONS]: runs the scene headless to that\n"
    "moment of scaled time (0: as it loaded) and draws its agents top down: walls and floors, the\n"
    "navigation mesh, each agent's facing, sight line (green seen, red blocked), rear blind zone, hearing\n"
    "and attack ranges, path and waypoint route, and the player with facing and lean point.\n"
    "  --at SECONDS   the moment, 0 or more, in decimal digits\n"
    "  --out FILE     the picture: .svg (text, the same every run) or .png\n"
    "and every option of salvo play but --seconds, --frames and --record:\n\n";
// Slow motion stretches the frames a moment takes: the run allows ten times those at normal speed.
constexpr double SlowestTimeScale = 0.1;

// Lets "Shot.PNG" pass as .png. The character goes through unsigned char because std::tolower is
// undefined for negative values, which a plain char may hold.
std::string lowerExtension(const std::filesystem::path& file) {
    std::string extension = file.extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension;
}

struct Tally {
    int seen = 0;
    int blocked = 0;
    int untested = 0;
};

// Sums up the agents' sight states for the line printed at the end.
Tally tally(const AgentSketch& sketch) {
    Tally counts;
    for (const SketchAgent& agent : sketch.agents) {
        counts.seen += agent.sight == SightState::Seen ? 1 : 0;
        counts.blocked += agent.sight == SightState::Blocked ? 1 : 0;
        counts.untested += agent.sight == SightState::Untested ? 1 : 0;
    }
    return counts;
}

}  // namespace

// Returns either a complete request or the exit code to end with. The picture's own options are
// checked before the play parser sees the rest, except when help is asked for.
std::variant<PictureRequest, int> parsePictureArguments(const std::vector<std::string>& args,
                                                        std::ostream& out, std::ostream& err) {
    // The picture's own options are taken out; the rest are `salvo play`'s.
    std::optional<std::string> at;
    std::optional<std::string> file;
    std::vector<std::string> rest;
    bool help = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--at" || arg == "--out") {
            // The value is whatever comes next, even if it looks like an option. When an option is
            // given twice, the last one wins.
            if (i + 1 >= args.size()) {
                return badArguments(err, Command, fmt::format("{} needs a value", arg));
            }
            (arg == "--at" ? at : file) = args[++i];
            continue;
        }
        // Refused in both spellings, "--frames 10" and "--frames=10", because the length of the
        // run is worked out from --at below.
        if (arg == "--seconds" || arg == "--frames" || arg == "--record" || arg.starts_with("--seconds=") ||
            arg.starts_with("--frames=") || arg.starts_with("--record=")) {
            return badArguments(err, Command,
                                fmt::format("{} is not an option of the picture: --at says how long the run "
                                            "lasts",
                                            printableLine(arg)));
        }
        // Help is only noted here and stays in rest, so the play parser meets it too. An option
        // refused earlier in this loop still ends the command first.
        help = help || arg == "--help" || arg == "-h";
        rest.push_back(arg);
    }
    if (help) {
        out << PictureUsage;
        std::variant<PlayOptions, int> usage = parsePlayArguments(rest, out, err, Command);
        return std::holds_alternative<int>(usage) ? std::get<int>(usage) : ExitOk;
    }
    // The scene has to come before the play options. Since --at and --out are already gone, they
    // may stand in front of it.
    if (rest.empty() || rest.front().starts_with("-")) {
        return badArguments(err, Command, "name the scene to draw, as the build list names it");
    }
    if (!at) {
        return badArguments(err, Command, "--at SECONDS says which moment to draw");
    }
    const std::optional<double> seconds = parseDecimalNumber(*at);
    if (!seconds || !std::isfinite(*seconds) || *seconds < 0.0) {
        return badArguments(err, Command,
                            fmt::format("--at expects a number of seconds, 0 or more, in decimal digits, not "
                                        "\"{}\"",
                                        printableLine(*at)));
    }
    if (!file || file->empty()) {
        return badArguments(err, Command, "--out FILE.svg or FILE.png says where the picture goes");
    }
    const std::string extension = lowerExtension(*file);
    if (extension != ".svg" && extension != ".png") {
        return badArguments(
            err, Command,
            fmt::format("--out \"{}\": a picture is a .svg or a .png file", printableLine(*file)));
    }
    std::variant<PlayOptions, int> parsed = parsePlayArguments(rest, out, err, Command);
    if (const int* code = std::get_if<int>(&parsed)) {
        return *code;
    }
    PictureRequest request{std::get<PlayOptions>(std::move(parsed)), *seconds, *file};
    // For --at 2 with a step of 0.02 this is 100 frames at normal speed and 1000 at the slowest,
    // so the limit becomes 1001. Taking off 1e-9 keeps a quotient a rounding error above 100 from
    // counting as 101.
    const double frames = std::ceil(request.at / request.play.step - 1e-9) / SlowestTimeScale;
    // Written as a negated "at most" so that NaN is refused as well. Comparing as doubles keeps a
    // huge value from reaching the cast to an integer, where it would overflow.
    if (!(frames <= static_cast<double>(MaxRunFrames))) {
        return badArguments(err, Command,
                            fmt::format("--at {} at --step {:g} is further than a run may go",
                                        printableLine(*at), request.play.step));
    }
    // One frame more than the moment takes, so that a clock a rounding error short still gets there.
    request.play.frames = static_cast<std::int64_t>(frames) + 1;
    return request;
}

int runPicture(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    std::variant<PictureRequest, int> parsed = parsePictureArguments(args, out, err);
    if (const int* code = std::get_if<int>(&parsed)) {
        return *code;
    }
    PictureRequest request = std::get<PictureRequest>(std::move(parsed));
    std::optional<AgentSketch> sketch;
    double drawnAt = 0.0;
    // The hook holds references to locals of this function, which is sound because play is called
    // and returns within it. True lets the run go on, false ends it.
    request.play.afterFrame = [&](Engine& engine, std::int64_t frame) {
        // Frame 0 is the scene as loaded, and only --at 0 draws it. Later frames go by the scaled
        // clock, not by their number, so slow motion puts the moment off to a later frame.
        const bool due = frame == 0 ? request.at <= 0.0 : engine.clock().time() >= request.at;
        if (!due) {
            return true;
        }
        sketch = sketchAgents(engine);
        // Frames come in steps, so the moment drawn may lie past the one asked for: --at 1 with a
        // step of 0.3 is drawn at 1.2 at normal speed. The closing line prints this time.
        drawnAt = engine.clock().time();
        return false;
    };
    const int code = play(request.play, out, err);
    // A run can end well and still never reach the moment. That counts as a failure here, while a
    // run that failed keeps its own code.
    if (!sketch) {
        if (code == ExitOk) {
            err << fmt::format("{}: the run ended before it reached {} s of scaled time; nothing drawn\n",
                               Command, request.at);
            return ExitFailed;
        }
        return code;
    }
    std::string problem;
    if (!drawAgentSketch(*sketch).save(request.out, problem)) {
        err << Command << ": " << problem << '\n';
        return ExitFailed;
    }
    const Tally counts = tally(*sketch);
    out << fmt::format("picture {} | at {:.3f} s | agents {} | seen {} | blocked {} | untested {}\n",
                       request.out.string(), drawnAt, sketch->agents.size(), counts.seen, counts.blocked,
                       counts.untested);
    // The code of the run is passed on, so a run that reported trouble is not hidden by a picture
    // that was saved.
    return code;
}

}  // namespace salvo
