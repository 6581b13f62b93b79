/*
 * Reads a command's arguments into PlayOptions, checks them and, for `salvo play`, hands them to
 * play(). Parsing has two stages: CLI11 first copies the texts into local strings, then the checks
 * convert them one after another and stop at the first problem, returning an exit code in place of
 * the options. The step is settled before the length, because a length in seconds becomes a frame
 * count by dividing by the step. The scene, store, trace and recording are opened later, by
 * play(), from the finished options.
 */
#include "app/PlayCommand.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <tuple>
#include <variant>

#include <fmt/format.h>

#include "app/CommandArguments.h"
#include "app/ContentFolder.h"
#include "app/InputTimeline.h"
#include "app/InputTimelineSystem.h"
#include "app/LevelReport.h"
#include "app/PlaySession.h"
#include "engine/content/ContentFile.h"
#include "engine/content/SceneManager.h"
#include "engine/core/LogText.h"
#include "engine/core/Platform.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/runtime/Engine.h"
#include "engine/store/PreferenceStore.h"
#include "engine/trace/TraceWriter.h"
#include "game/GameSetup.h"
#include "game/level/GameManager.h"
#include "game/level/StoredKeys.h"
#include "kits/remote/RemoteConfig.h"

namespace salvo {

namespace {

// Used when neither --seconds nor --frames is given. The help text and the "more than the frames"
// problem line spell this 10 out by hand, so change them together.
constexpr double DefaultSeconds = 10.0;
// The most frames one run may have: a day of play at 1000 frames a second (a 1 ms step, finer than any
// step the game is run at; at the default 1/60 s it is 16 days). A larger count is a slip of the keyboard,
// not a run anyone waits for: the demo steps a frame in about 2 us in a release build, so this many take a
// few minutes, while a count near the int64 range would take hundreds of thousands of years. It also keeps
// the clock's frame count and scaled time far from overflow or lost precision.
constexpr std::int64_t MaxFrames = MaxRunFrames;

// A whole-number option from `low` to `high`; the problem line when it is not one.
std::optional<std::int64_t> wholeOption(std::string_view name, const std::string& text, std::int64_t low,
                                        std::int64_t high, std::string& problem) {
    // Both bounds are inclusive. `problem` is written only on failure and lacks the command's
    // name, which the caller adds through badArguments.
    const std::optional<std::int64_t> value = parseWholeNumber(text);
    if (!value || *value < low || *value > high) {
        problem = fmt::format("{} expects a whole number from {} to {} in decimal digits, not \"{}\"", name,
                              low, high, printableLine(text));
        return std::nullopt;
    }
    return value;
}

}  // namespace

std::variant<PlayOptions, int> parsePlayArguments(const std::vector<std::string>& args, std::ostream& out,
                                                  std::ostream& err, std::string_view command) {
    PlayOptions options;
    // PlayOptions holds a view, not a copy, so the text behind `command` must outlive the returned
    // options. A string literal, as in the default, does.
    options.command = command;
    // Every number is taken as text and read here: CLI11 would also take hex, "inf", "nan", digit
    // separators and the empty text (as 0).
    std::string seconds;
    std::string frames;
    std::string seed;
    std::string step;
    std::string mode;
    std::string chapter;
    std::string level;
    std::string store;
    std::string input;
    std::string trace;
    std::string content;

    // CLI11 keeps references to the variables bound below and fills them while parsing, so they
    // must stay alive until then. The Option pointers belong to `app`; their count() later tells
    // an option left out from one given with an empty text.
    CLI::App app{"Loads a scene by name and runs it headless, then prints a summary.", std::string(command)};
    app.add_option("SCENE", options.scene, "the scene to load, by name (default: Demo)");
    CLI::Option* secondsOption =
        app.add_option("--seconds", seconds,
                       fmt::format("run for this many seconds of real (unscaled) time, 0 or more, at most "
                                   "{} frames' worth (default: 10)",
                                   MaxFrames))
            ->type_name("S");
    CLI::Option* framesOption =
        app.add_option("--frames", frames, fmt::format("run for this many frames, 0 to {}", MaxFrames))
            ->type_name("N");
    // CLI11 refuses the two together, so the frame count further down can take --frames first
    // without looking at --seconds.
    secondsOption->excludes(framesOption);
    CLI::Option* seedOption =
        app.add_option("--seed", seed, "seed of the engine's random numbers, 0 to 4294967295 (default: 0)")
            ->type_name("N");
    CLI::Option* stepOption =
        app.add_option("--step", step,
                       "the fixed frame step in seconds, more than 0 and at most 1 (default: 1/60)")
            ->type_name("S");
    CLI::Option* storeOption =
        app.add_option("--store", store,
                       "the preference store file (default: the user's data folder); an empty name keeps "
                       "the store in memory for this run only")
            ->type_name("FILE");
    CLI::Option* inputOption = app.add_option("--input", input,
                                              fmt::format("an input timeline to play (JSON, at most {} MiB)",
                                                          MaxContentFileBytes / (1024u * 1024u)))
                                   ->type_name("FILE");
    CLI::Option* traceOption =
        app.add_option("--trace", trace, "write what happens to this file, one JSON object per line")
            ->type_name("FILE");
    CLI::Option* contentOption = app.add_option("--content", content, contentOptionHelp())->type_name("DIR");
    app.add_option("--remote-config", options.remoteConfig,
                   "where the remote configuration comes from: a JSON file (a path without \"://\"; "
                   "relative: inside the content folder) or an http:// or https:// address; other "
                   "schemes are refused (default: remote-config.json)")
        ->type_name("SOURCE");
    CLI::Option* storePageOption =
        app.add_option("--store-page", options.storePage,
                       "the store page the rating controls open, an http(s) address (default: the game's "
                       "own)")
            ->type_name("URL");
    CLI::Option* modeOption =
        app.add_option("--mode", mode, "the game mode, as the menus choose it: 1 waves, 2 chapter missions")
            ->type_name("N");
    CLI::Option* chapterOption =
        app.add_option("--chapter", chapter, "the chapter of the chapter missions: 1 Snow, 2 City")
            ->type_name("N");
    CLI::Option* levelOption =
        app.add_option("--level", level,
                       "the level to play, stored as \"SelectedLevel\": 0 to 9, or 10 as after moving on "
                       "from the last level")
            ->type_name("N");
    // play() counts the errors after the last frame, so a strict run still goes to its end and
    // prints its summary before it returns 1.
    app.add_flag("--strict", options.strict, "exit with 1 when any error was logged");
    // The poses go out as trace events: without --trace this flag creates no file.
    app.add_flag(
        "--trace-camera", options.traceCamera,
        fmt::format("also trace the player camera's pose (camera.pose), every {} frames", CameraPoseFrames));
    std::string record;
    CLI::Option* recordOption =
        app.add_option("--record", record,
                       "record the run for `salvo replay`: its settings, starting store and timeline, and "
                       "the world state's hash after every frame")
            ->type_name("FILE");
    std::vector<std::string> snapshots;
    app.add_option("--snapshot", snapshots,
                   "write the whole world state as JSON after the first frame whose scaled time reaches "
                   "SECONDS (0: as the scene loaded); may be given more than once")
        ->type_name("SECONDS:FILE");
    app.footer(
        "Numbers are plain decimal (no hex, inf, nan, '+' or trailing text). Exit: 0 done, 1 the scene "
        "did not load or (--strict) errors were logged, 2 bad arguments (nothing run).");
    // A value here means there is nothing to run, and it is passed on as it is; after --help it is
    // the code for a shown usage, not a problem.
    if (std::optional<int> exit = parseCommandArguments(app, args, out, err)) {
        return *exit;
    }

    std::string problem;
    // Must come before the length is worked out, which divides by options.step. The condition is
    // written as a negated range so that a NaN would fail it too; zero is refused, so the division
    // is sound.
    if (stepOption->count() > 0) {
        const std::optional<double> value = parseDecimalNumber(step);
        if (!value || !(*value > 0.0 && *value <= 1.0)) {
            return badArguments(err, command,
                                fmt::format("--step expects a number of seconds more than 0 and at most 1 in "
                                            "decimal digits, not \"{}\"",
                                            printableLine(step)));
        }
        options.step = *value;
    }
    if (framesOption->count() > 0) {
        const std::optional<std::int64_t> value = wholeOption("--frames", frames, 0, MaxFrames, problem);
        if (!value) {
            return badArguments(err, command, problem);
        }
        options.frames = *value;
    } else {
        // A length that is no whole number of steps runs past its end: the default 10 s at --step
        // 0.3 is 33.33 steps, so 34 frames and 10.2 simulated seconds at normal time scale.
        double duration = DefaultSeconds;
        if (secondsOption->count() > 0) {
            const std::optional<double> value = parseDecimalNumber(seconds);
            if (!value || *value < 0.0) {
                return badArguments(
                    err, command,
                    fmt::format(
                        "--seconds expects a number of seconds, 0 or more, in decimal digits, not \"{}\"",
                        printableLine(seconds)));
            }
            duration = *value;
        }
        // Rounded up, but a quotient that is a whole number up to rounding error stays that number.
        const double count = std::ceil(duration / options.step - 1e-9);
        // Has to precede the cast to int64, which is undefined for a double out of range. A tiny
        // step can push the quotient to infinity, and the negated comparison refuses that as well
        // as a NaN.
        if (!(count <= static_cast<double>(MaxFrames))) {
            return badArguments(
                err, command,
                fmt::format(
                    "--seconds {} at --step {:g} is more than the {} frames a run may "
                    "have",
                    secondsOption->count() > 0 ? printableLine(seconds) : std::string("10 (the default)"),
                    options.step, MaxFrames));
        }
        // --seconds 0 gives ceil(-1e-9), a negative zero that casts to 0: the scene is loaded and
        // no frame is stepped.
        options.frames = std::max<std::int64_t>(0, static_cast<std::int64_t>(count));
    }
    if (seedOption->count() > 0) {
        const std::optional<std::int64_t> value =
            wholeOption("--seed", seed, 0, std::numeric_limits<std::uint32_t>::max(), problem);
        if (!value) {
            return badArguments(err, command, problem);
        }
        // Nothing is lost in the cast: the value was read as 64 bits and held to the 32-bit range.
        options.seed = static_cast<std::uint32_t>(*value);
    }
    // What the menus would have chosen: --mode 1 or 2, --chapter 1 or 2, --level 0 to 10.
    for (auto [option, name, text, low, high, target] :
         {std::tuple{modeOption, "--mode", &mode, 1, 2, &options.mode},
          std::tuple{chapterOption, "--chapter", &chapter, 1, 2, &options.chapter},
          std::tuple{levelOption, "--level", &level, 0, 10, &options.level}}) {
        // Skipping leaves the optional unset, and applyMenuChoices then leaves the shared state or
        // the stored level as it was. The tuple's members are copies, but `text` and `target` are
        // pointers, so the result still lands in `options`.
        if (option->count() == 0) {
            continue;
        }
        const std::optional<std::int64_t> value = wholeOption(name, *text, low, high, problem);
        if (!value) {
            return badArguments(err, command, problem);
        }
        *target = static_cast<int>(*value);
    }
    // Checked even when the option is left out, since options.remoteConfig then holds the default
    // source. An empty answer means no problem.
    if (const std::string source = RemoteConfigSettings::sourceProblem(options.remoteConfig);
        !source.empty()) {
        return badArguments(
            err, command,
            fmt::format("--remote-config \"{}\": {} (a JSON file's path, or an http(s) address)",
                        printableLine(options.remoteConfig), source));
    }
    // Left out, storePage stays empty, which stands for the game's own page, so there is no
    // address to check.
    if (storePageOption->count() > 0) {
        if (const std::string page = Platform::urlProblem(options.storePage); !page.empty()) {
            return badArguments(err, command, fmt::format("--store-page: {}", page));
        }
    }
    // An empty --store is the in-memory store; an empty --input or --trace names no file at all.
    if (inputOption->count() > 0 && input.empty()) {
        // play() takes an empty input, trace or record path to mean that the option was not given.
        // Without these three checks, `--trace ""` would run and quietly write no trace.
        return badArguments(err, command, "--input expects a file name, not the empty text");
    }
    if (traceOption->count() > 0 && trace.empty()) {
        return badArguments(err, command, "--trace expects a file name, not the empty text");
    }
    if (recordOption->count() > 0 && record.empty()) {
        return badArguments(err, command, "--record expects a file name, not the empty text");
    }
    for (const std::string& each : snapshots) {
        // The first colon divides, so the file name may hold more of them: "1.5:C:/a.json" is 1.5
        // s and "C:/a.json".
        const std::size_t colon = each.find(':');
        // Inside this loop `seconds` is the snapshot's moment and hides the text of --seconds.
        const std::optional<double> seconds =
            colon == std::string::npos ? std::nullopt
                                       : parseDecimalNumber(std::string_view(each).substr(0, colon));
        // With no colon `seconds` is unset, so the test ends before colon + 1 could wrap round to
        // 0. An infinite moment would never come due. A negative one passes and acts like 0:
        // FrameWatch writes it at frame 0.
        if (!seconds || !std::isfinite(*seconds) || colon + 1 == each.size()) {
            return badArguments(
                err, command,
                fmt::format("--snapshot expects SECONDS:FILE, seconds in decimal digits, not \"{}\"",
                            printableLine(each)));
        }
        options.snapshots.push_back({*seconds, each.substr(colon + 1)});
    }
    options.record = record;
    const std::optional<std::filesystem::path> folder =
        chosenContentFolder(*contentOption, content, err, command);
    // No problem line is written here, because chosenContentFolder was given `err` and `command`
    // to report with.
    if (!folder) {
        return ExitBadArguments;
    }
    // A left-out --store and an empty one both give an empty path, and this flag tells them apart.
    // Without it play() would open the default store file for `--store ""` and the run would
    // change the user's own progress.
    options.inMemoryStore = storeOption->count() > 0 && store.empty();
    options.store = store;
    options.input = input;
    options.trace = trace;
    options.content = *folder;
    // The replay data, the callbacks and `headless` keep their defaults; a caller that needs
    // others sets them on the result.
    return options;
}

int runPlay(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    std::variant<PlayOptions, int> parsed = parsePlayArguments(args, out, err);
    // get_if gives null when the variant holds options. The int may also be 0, after --help, so
    // test the pointer and not the code.
    if (const int* exit = std::get_if<int>(&parsed)) {
        return *exit;
    }
    // play() keeps references into the options while it runs, so `parsed` has to live until it
    // returns.
    return play(std::get<PlayOptions>(parsed), out, err);
}

}  // namespace salvo
