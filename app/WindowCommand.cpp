/*
 * Turns the arguments of the window command into a WindowRequest and plays it with a window
 * attached. parseWindowArguments() picks out the window's own options and leaves the rest to the
 * parser of the play command, so both commands share their options. runWindow() opens the window
 * first, ties it to the run through callbacks in PlayOptions, and closes with finish(), whose
 * failure outweighs the run's own exit code.
 */
#include "app/WindowCommand.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <variant>

#include <fmt/format.h>

#include "app/CommandArguments.h"
#include "app/PlayCommand.h"
#include "app/PlaySession.h"
#include "engine/core/LogText.h"
#include "engine/runtime/Engine.h"
#include "window/WindowFront.h"

namespace salvo {

namespace {

constexpr std::string_view Command = "salvo window";
constexpr std::string_view DefaultScene = "MainMenu";
constexpr const char* WindowUsage =
    "salvo window [SCENE] [OPTIONS]: plays a scene in a window (default: MainMenu) until it is closed, or\n"
    "for --frames N / --seconds S. The window's own options:\n"
    "  --screenshot FILE.png   save the last frame as a PNG picture\n"
    "  --layout FILE.json      where each widget was drawn in the last frame\n"
    "  --click FRAME:X,Y       a left click at window pixel X,Y after frame FRAME is drawn (repeatable)\n"
    "  --key FRAME:KEY         a key tap (SDL's key name) after frame FRAME is drawn (repeatable)\n"
    "  --size WxH              the window's size in pixels (default 1280x720)\n"
    "  --unpaced               draw as fast as possible, not at the frame step's real rate\n"
    "  --silent                mix the sound into OpenAL's loopback device, not the sound card\n"
    "  --overlay               start with the navigation overlay shown (F1 switches it)\n"
    "and every option of salvo play:\n\n";
// Without --frames or --seconds the run lasts until the window is closed, within a run's frame limit.
constexpr std::int64_t UntilClosed = 24LL * 60 * 60 * 1000;

// Reads FRAME:X,Y. For "120:640,360" the colon is at 3 and the comma at 7, so the parts are "120",
// "640" and "360". The upper bound of 100000 keeps both coordinates well within int for the casts
// at the end.
std::optional<WindowFrontOptions::Click> parseClick(const std::string& text) {
    const auto colon = text.find(':');
    // The search starts at the colon, so a comma before it does not count: "1,2:3" is refused.
    const auto comma = text.find(',', colon == std::string::npos ? 0 : colon);
    if (colon == std::string::npos || comma == std::string::npos) {
        return std::nullopt;
    }
    const std::optional<std::int64_t> frame = parseWholeNumber(std::string_view(text).substr(0, colon));
    const std::optional<std::int64_t> x =
        parseWholeNumber(std::string_view(text).substr(colon + 1, comma - colon - 1));
    const std::optional<std::int64_t> y = parseWholeNumber(std::string_view(text).substr(comma + 1));
    if (!frame || !x || !y || *frame < 0 || *x < 0 || *y < 0 || *x > 100000 || *y > 100000) {
        return std::nullopt;
    }
    return WindowFrontOptions::Click{*frame, static_cast<int>(*x), static_cast<int>(*y)};
}

// Reads WIDTHxHEIGHT with a small x, so "1280x720" gives 1280 and 720 while "1280X720" is refused.
// Both limits, 64 and 16384, are themselves allowed.
std::optional<WindowSize> parseSize(const std::string& text) {
    const auto x = text.find('x');
    if (x == std::string::npos) {
        return std::nullopt;
    }
    const std::optional<std::int64_t> w = parseWholeNumber(std::string_view(text).substr(0, x));
    const std::optional<std::int64_t> h = parseWholeNumber(std::string_view(text).substr(x + 1));
    if (!w || !h || *w < 64 || *h < 64 || *w > 16384 || *h > 16384) {
        return std::nullopt;
    }
    return WindowSize{static_cast<int>(*w), static_cast<int>(*h)};
}

}  // namespace

// Returns either the request or the exit code with which the command should end. The window's
// options can stand anywhere among the arguments, as they are removed before the play command's
// parser sees the rest.
std::variant<WindowRequest, int> parseWindowArguments(const std::vector<std::string>& args, std::ostream& out,
                                                      std::ostream& err) {
    // The window's own options are taken out; the rest are `salvo play`'s.
    WindowFrontOptions front;
    std::vector<std::string> rest;
    bool timed = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // These options take the next argument as their value, whatever it looks like. Testing
        // here that there is one lets the branches below use args[i + 1] and args[++i] without a
        // check of their own.
        const bool valued = arg == "--screenshot" || arg == "--layout" || arg == "--click" ||
                            arg == "--key" || arg == "--size";
        if (valued && i + 1 >= args.size()) {
            return badArguments(err, Command, fmt::format("{} needs a value", arg));
        }
        // arg refers to the option's own element, so it still names the option after ++i has moved
        // on to the value.
        if (arg == "--screenshot" || arg == "--layout") {
            if (args[i + 1].empty()) {
                return badArguments(err, Command, fmt::format("{} needs a file name", arg));
            }
            (arg == "--screenshot" ? front.screenshot : front.layout) = args[++i];
        } else if (arg == "--click") {
            const std::optional<WindowFrontOptions::Click> click = parseClick(args[++i]);
            if (!click) {
                return badArguments(err, Command,
                                    fmt::format("--click expects FRAME:X,Y in whole numbers, not \"{}\"",
                                                printableLine(args[i])));
            }
            front.clicks.push_back(*click);
        } else if (arg == "--key") {
            const std::string& tap = args[++i];
            const auto colon = tap.find(':');
            const std::optional<std::int64_t> frame =
                colon == std::string::npos ? std::nullopt
                                           : parseWholeNumber(std::string_view(tap).substr(0, colon));
            // A missing colon leaves frame empty, so the test ends before colon + 1 is worked out.
            // The first colon splits the text, and a key must follow it: "30:Left Shift" taps Left
            // Shift after frame 30, while "30:" is refused.
            if (!frame || *frame < 0 || colon + 1 >= tap.size()) {
                return badArguments(err, Command,
                                    fmt::format("--key expects FRAME:KEY (a key as SDL names it), not \"{}\"",
                                                printableLine(tap)));
            }
            front.keys.push_back({*frame, tap.substr(colon + 1)});
        } else if (arg == "--size") {
            const std::optional<WindowSize> size = parseSize(args[++i]);
            if (!size) {
                return badArguments(
                    err, Command,
                    fmt::format("--size expects WIDTHxHEIGHT, 64 to 16384 pixels each, not \"{}\"",
                                printableLine(args[i])));
            }
            front.size = *size;
        } else if (arg == "--unpaced") {
            front.unpaced = true;
        } else if (arg == "--silent") {
            front.silentAudio = true;
        } else if (arg == "--overlay") {
            front.overlay = true;
        } else {
            // Notes that a length was given, in either spelling ("--frames 600" or
            // "--frames=600"), but still passes the option on to be parsed with the rest.
            timed = timed || arg == "--frames" || arg == "--seconds" || arg.starts_with("--frames=") ||
                    arg.starts_with("--seconds=");
            rest.push_back(arg);
        }
    }
    // Prints the window's part of the help. The help option itself stays in rest, so the play
    // command's parser meets it too and its options can follow the closing line of this text.
    if (std::find_if(rest.begin(), rest.end(),
                     [](const std::string& a) { return a == "--help" || a == "-h"; }) != rest.end()) {
        out << WindowUsage;
    }
    // The scene is looked for at the front of what is left: "--silent GamePlay_1" leaves the name
    // first and keeps it, while "--seed 3" alone becomes "MainMenu --seed 3".
    if (rest.empty() || rest.front().starts_with("-")) {
        rest.insert(rest.begin(), std::string(DefaultScene));
    }
    std::variant<PlayOptions, int> parsed = parsePlayArguments(rest, out, err, Command);
    if (const int* code = std::get_if<int>(&parsed)) {
        return *code;
    }
    PlayOptions options = std::get<PlayOptions>(std::move(parsed));
    // Replaces whatever frame count the parser filled in, since no length was asked for.
    if (!timed) {
        options.frames = UntilClosed;
    }
    // A recording made here takes its timeline from the window, so a timeline given beforehand
    // would compete with it.
    if (!options.record.empty() && !options.input.empty()) {
        return badArguments(err, Command,
                            "--record takes what is played at the window: give no --input with it");
    }
    return WindowRequest{std::move(options), std::move(front)};
}

int runWindow(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    std::variant<WindowRequest, int> parsed = parseWindowArguments(args, out, err);
    if (const int* code = std::get_if<int>(&parsed)) {
        return *code;
    }
    WindowRequest request = std::get<WindowRequest>(std::move(parsed));
    // A reference into request, so the settings below change the request itself, which has to
    // outlive play().
    PlayOptions& options = request.play;
    std::string problem;
    // Opened before the run starts, so that a window that cannot be had ends the command before
    // anything is played.
    std::unique_ptr<WindowFront> window = WindowFront::open(request.front, problem);
    if (window == nullptr) {
        err << Command << ": " << problem << '\n';
        return ExitFailed;
    }
    options.headless = false;
    // The callbacks hold the window by reference; it is a local of this function and so outlives
    // the call of play() that uses them.
    options.setUp = [&window](Engine& engine) { window->setUp(engine); };
    options.traceListener = [&window](const TraceEvent& event) { window->traceEvent(event); };
    // The window's answer is handed back after each frame, so it is the window that says whether
    // the run goes on.
    options.afterFrame = [&window](Engine& engine, std::int64_t frame) {
        return window->frame(engine, frame);
    };
    if (!options.record.empty()) {
        // Asked through a callback because the timeline grows while the run is played and is not
        // complete at this point.
        options.recordedTimeline = [&window] { return window->timeline(); };
    }
    const int code = play(options, out, err);
    // Called whatever code the run returned. If it fails, the command fails even after a good run;
    // otherwise the run's code stands.
    if (!window->finish(problem)) {
        err << Command << ": " << problem << '\n';
        return ExitFailed;
    }
    return code;
}

}  // namespace salvo
