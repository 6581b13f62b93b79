#include "app/PlayCommand.h"

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

#include <fmt/format.h>

#include "app/CommandArguments.h"
#include "app/InputTimeline.h"
#include "app/InputTimelineSystem.h"
#include "app/LevelReport.h"
#include "engine/content/SceneManager.h"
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

constexpr std::string_view Command = "salvo play";
constexpr double DefaultSeconds = 10.0;
// Far beyond any real run, and small enough that a frame count never overflows.
constexpr double MaxFrames = 1e15;

struct PlayOptions {
    std::string scene = "Demo";
    std::int64_t frames = 0;
    std::uint32_t seed = 0;
    double step = Clock::DefaultStep;
    std::filesystem::path store;
    std::filesystem::path input;
    std::filesystem::path trace;
    std::filesystem::path content = SALVO_CONTENT_DIR;
    std::string remoteConfig = std::string(RemoteConfigSettings::DefaultSource);
    std::string storePage;
    bool strict = false;
    // What the menus would have chosen before the level; unset leaves the shared state and store alone.
    std::optional<int> mode;
    std::optional<int> chapter;
    std::optional<int> level;
};

// The menus' choices, written where the menus write them: the shared game state and "SelectedLevel".
void applyMenuChoices(const PlayOptions& options, Engine& engine) {
    if (options.mode) {
        GameManager::Mode = *options.mode;
    }
    if (options.chapter) {
        GameManager::ChapterNo = *options.chapter;
    }
    if (options.level) {
        engine.store().setInt(StoredKeys::SelectedLevel, *options.level);
    }
}

// Everything the run observes: the trace file (if any), the log echo and the count of scene loads.
class RunObserver {
  public:
    explicit RunObserver(TraceWriter* writer) : writer_(writer) {}

    void operator()(const TraceEvent& event) {
        if (writer_ != nullptr) {
            writer_->write(event);
        }
        if (event.kind == "scene.loaded") {
            ++scenesLoaded_;
        }
    }
    int scenesLoaded() const { return scenesLoaded_; }

  private:
    TraceWriter* writer_;
    int scenesLoaded_ = 0;
};

int play(const PlayOptions& options, std::ostream& out, std::ostream& err) {
    // Everything from outside is checked before anything is created: a bad timeline leaves no store or
    // trace file behind.
    std::optional<InputTimeline> timeline;
    if (!options.input.empty()) {
        if (std::error_code ec; !std::filesystem::is_regular_file(options.input, ec)) {
            return badArguments(err, Command,
                                fmt::format("cannot read the input file {}", options.input.string()));
        }
        TypeRegistry types;
        registerAllTypes(types);
        TimelineLoadResult loaded = InputTimeline::load(options.input, types);
        if (!loaded.timeline) {
            for (const ContentError& e : loaded.errors) {
                err << e.text() << '\n';
            }
            return ExitBadArguments;
        }
        timeline = std::move(loaded.timeline);
    }
    std::unique_ptr<TraceWriter> writer;
    if (!options.trace.empty()) {
        std::string problem;
        writer = TraceWriter::open(options.trace, problem);
        if (!writer) {
            return badArguments(err, Command, problem);
        }
    }

    EngineSettings settings;
    settings.step = options.step;
    settings.seed = options.seed;
    settings.storePath = options.store.empty() ? PreferenceStore::defaultPath() : options.store;
    settings.contentDir = options.content;
    settings.logStream = &err;
    RunObserver observer(writer.get());
    Engine engine(settings);
    // Lines logged while the engine was made (opening the store) came before any observer could see them.
    for (const LogLine& line : engine.log().lines()) {
        if (!line.varies) {
            observer(TraceEvent{0, 0.0, "log", {{"level", toString(line.level)}, {"text", line.text}}});
        }
    }
    engine.setTraceObserver(std::ref(observer));
    engine.platform().setObserver([&engine](std::string_view kind, std::string_view detail) {
        if (kind == "quit") {
            engine.trace("quit");
        } else if (kind == "url") {
            engine.trace("url.opened", {{"url", detail}});
        }
    });
    RemoteConfigSettings remote;
    remote.source = options.remoteConfig;
    setUpEngine(engine, remote, options.storePage);
    applyMenuChoices(options, engine);
    const LevelReport& report = engine.addSystem(std::make_unique<LevelReport>(engine));
    if (timeline) {
        engine.addSystem(std::make_unique<InputTimelineSystem>(engine, std::move(*timeline)));
    }

    const bool loaded = engine.scenes().loadSceneNow(options.scene);
    if (loaded) {
        for (std::int64_t frame = 0; frame < options.frames && !engine.platform().quitRequested(); ++frame) {
            engine.step();
        }
    }
    const std::size_t errors = engine.log().count(LogLevel::Error);
    const bool traceWritten = writer == nullptr || writer->flush();
    if (!traceWritten) {
        err << Command << ": could not write the whole trace to " << options.trace.string() << '\n';
    }
    if (!loaded) {
        return ExitFailed;
    }
    out << fmt::format("scene {} | scenes loaded {} | frames {} | simulated {:.3f} s | errors {}\n",
                       engine.scenes().activeSceneName(), observer.scenesLoaded(),
                       engine.clock().frameCount(), engine.clock().time(), errors);
    if (const std::string level = report.summary(); !level.empty()) {
        out << level << '\n';
    }
    return (options.strict && errors > 0) || !traceWritten ? ExitFailed : ExitOk;
}

}  // namespace

int runPlay(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    PlayOptions options;
    double seconds = DefaultSeconds;
    std::int64_t frames = 0;
    std::string store;
    std::string input;
    std::string trace;
    std::string content = options.content.string();

    CLI::App app{"Loads a scene by name and runs it headless, then prints a summary.", std::string(Command)};
    app.add_option("SCENE", options.scene, "the scene to load, by name (default: Demo)");
    CLI::Option* secondsOption =
        app.add_option("--seconds", seconds,
                       "run for this many seconds of real (unscaled) time (default: 10)")
            ->type_name("S");
    CLI::Option* framesOption =
        app.add_option("--frames", frames, "run for this many frames")->type_name("N");
    secondsOption->excludes(framesOption);
    app.add_option("--seed", options.seed, "seed of the engine's random numbers (default: 0)")
        ->type_name("N");
    app.add_option("--step", options.step,
                   "the fixed frame step in seconds, more than 0 and at most 1 (default: 1/60)")
        ->type_name("S");
    app.add_option("--store", store, "the preference store file (default: the user's data folder)")
        ->type_name("FILE");
    app.add_option("--input", input, "an input timeline to play (JSON)")->type_name("FILE");
    app.add_option("--trace", trace, "write what happens to this file, one JSON object per line")
        ->type_name("FILE");
    app.add_option("--content", content, "the content folder (default: the game's own)")->type_name("DIR");
    app.add_option("--remote-config", options.remoteConfig,
                   "where the remote configuration comes from: a JSON file (relative: inside the content "
                   "folder) or an http(s) address (default: remote-config.json)")
        ->type_name("SOURCE");
    app.add_option("--store-page", options.storePage,
                   "the store page the rating controls open, an http(s) address (default: the game's own)")
        ->type_name("URL");
    app.add_option("--mode", options.mode,
                   "the game mode, as the menus choose it: 1 waves, 2 chapter missions")
        ->type_name("N")
        ->check(CLI::Range(1, 2));
    app.add_option("--chapter", options.chapter, "the chapter of the chapter missions: 1 Snow, 2 City")
        ->type_name("N")
        ->check(CLI::Range(1, 2));
    app.add_option(
           "--level", options.level,
           "the level to play, stored as \"SelectedLevel\": 0 to 9, or 10 as after moving on from the "
           "last level")
        ->type_name("N")
        ->check(CLI::Range(0, 10));
    app.add_flag("--strict", options.strict, "exit with 1 when any error was logged");
    if (std::optional<int> exit = parseCommandArguments(app, args, out, err)) {
        return *exit;
    }

    if (!(options.step > 0.0 && options.step <= 1.0)) {
        return badArguments(
            err, Command,
            fmt::format("--step must be more than 0 and at most 1 second, not {}", options.step));
    }
    if (framesOption->count() > 0) {
        if (frames < 0) {
            return badArguments(err, Command, fmt::format("--frames must be 0 or more, not {}", frames));
        }
        options.frames = frames;
    } else {
        if (!std::isfinite(seconds) || seconds < 0.0) {
            return badArguments(err, Command, fmt::format("--seconds must be 0 or more, not {}", seconds));
        }
        // Rounded up, but a quotient that is a whole number up to rounding error stays that number.
        const double exact = seconds / options.step;
        if (exact > MaxFrames) {
            return badArguments(err, Command, fmt::format("--seconds {} is too long a run", seconds));
        }
        options.frames = static_cast<std::int64_t>(std::ceil(exact - 1e-9));
    }
    if (!options.storePage.empty()) {
        if (const std::string problem = Platform::urlProblem(options.storePage); !problem.empty()) {
            return badArguments(err, Command, fmt::format("--store-page: {}", problem));
        }
    }
    if (std::error_code ec; !std::filesystem::is_directory(content, ec)) {
        return badArguments(err, Command, fmt::format("the content folder {} does not exist", content));
    }
    options.store = store;
    options.input = input;
    options.trace = trace;
    options.content = content;
    return play(options, out, err);
}

}  // namespace salvo
