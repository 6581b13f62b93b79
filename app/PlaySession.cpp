#include "app/PlaySession.h"

#include <algorithm>
#include <fstream>
#include <memory>
#include <utility>

#include <fmt/format.h>

#include "app/CommandArguments.h"
#include "app/InputTimeline.h"
#include "app/InputTimelineSystem.h"
#include "app/LevelReport.h"
#include "app/ReplayFile.h"
#include "engine/content/SceneManager.h"
#include "engine/core/Platform.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/runtime/Engine.h"
#include "engine/state/WorldSnapshot.h"
#include "engine/store/PreferenceStore.h"
#include "engine/trace/TraceWriter.h"
#include "game/GameSetup.h"
#include "game/camera/CameraPoseTrace.h"
#include "game/level/GameManager.h"
#include "game/level/StoredKeys.h"

namespace salvo {

namespace {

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
    RunObserver(TraceWriter* writer, const std::function<void(const TraceEvent&)>& listener)
        : writer_(writer), listener_(listener) {}

    void operator()(const TraceEvent& event) {
        if (writer_ != nullptr) {
            writer_->write(event);
        }
        if (listener_) {
            listener_(event);
        }
        if (event.kind == "scene.loaded") {
            ++scenesLoaded_;
        }
    }
    int scenesLoaded() const { return scenesLoaded_; }

  private:
    TraceWriter* writer_;
    const std::function<void(const TraceEvent&)>& listener_;
    int scenesLoaded_ = 0;
};

// The store's keys and values as JSON (ints as whole numbers, floats as real numbers).
Json storeContents(const PreferenceStore& store) {
    Json contents = Json::object();
    for (const StoreEntry& entry : store.entries()) {
        contents[entry.key] = entry.isFloat ? Json(entry.floatValue) : Json(entry.intValue);
    }
    return contents;
}

void presetStore(const Json& contents, PreferenceStore& store) {
    for (const auto& [key, value] : contents.items()) {
        if (value.is_number_integer()) {
            store.setInt(key, value.get<std::int32_t>());
        } else if (value.is_number()) {
            store.setFloat(key, value.get<float>());
        }
    }
}

// Records each frame, writes the snapshots when their time comes, and passes each frame on.
class FrameWatch {
  public:
    FrameWatch(const PlayOptions& options, std::optional<ReplayWriter> recording)
        : options_(options), recording_(std::move(recording)), pending_(options.snapshots) {}

    bool frame(Engine& engine, std::int64_t frame, std::ostream& err) {
        const auto due = [&](const SnapshotRequest& request) {
            return frame == 0 ? request.seconds <= 0.0 : engine.clock().time() >= request.seconds;
        };
        // The whole world's state is taken only on a frame that needs it: a long run waiting for a late
        // snapshot does not pay for one every frame.
        if (recording_ || std::any_of(pending_.begin(), pending_.end(), due)) {
            Json snapshot = worldSnapshot(engine);
            std::erase_if(pending_, [&](const SnapshotRequest& request) {
                if (!due(request)) {
                    return false;
                }
                std::ofstream out(request.file, std::ios::binary | std::ios::trunc);
                out << snapshot.dump(2) << '\n';
                if (!out.flush()) {
                    err << options_.command << ": could not write the snapshot " << request.file.string()
                        << '\n';
                    written_ = false;
                }
                return true;
            });
            if (recording_) {
                recording_->frame(frame, flatten(std::move(snapshot)));
            }
        }
        return !options_.afterFrame || options_.afterFrame(engine, frame);
    }

    // False when a recording or snapshot could not be written whole.
    bool close(std::ostream& err) {
        if (recording_ && options_.recordedTimeline) {
            recording_->setTimeline(options_.recordedTimeline());
        }
        if (recording_ && !recording_->close()) {
            err << options_.command << ": could not write the whole recording to " << options_.record.string()
                << '\n';
            written_ = false;
        }
        return written_;
    }

  private:
    const PlayOptions& options_;
    std::optional<ReplayWriter> recording_;
    std::vector<SnapshotRequest> pending_;
    bool written_ = true;
};

}  // namespace

int play(const PlayOptions& options, std::ostream& out, std::ostream& err) {
    const std::string_view command = options.command;
    // Everything from outside is checked before anything is created: a bad timeline leaves no store or
    // trace file behind.
    TypeRegistry types;
    registerAllTypes(types);
    std::optional<InputTimeline> timeline;
    Json timelineData = options.timelineData.value_or(Json());
    if (options.timelineData && !options.timelineData->is_null()) {
        TimelineLoadResult loaded =
            InputTimeline::parse(options.timelineData->dump(), "the recorded timeline", types);
        if (!loaded.timeline) {
            for (const std::string& line : loaded.errorLines()) {
                err << line << '\n';
            }
            return ExitBadArguments;
        }
        timeline = std::move(loaded.timeline);
    } else if (!options.input.empty()) {
        if (std::error_code ec; !std::filesystem::is_regular_file(options.input, ec)) {
            return badArguments(err, command,
                                fmt::format("cannot read the input file {}", options.input.string()));
        }
        TimelineLoadResult loaded = InputTimeline::load(options.input, types);
        if (!loaded.timeline) {
            for (const std::string& line : loaded.errorLines()) {
                err << line << '\n';
            }
            return ExitBadArguments;
        }
        timeline = std::move(loaded.timeline);
        if (!options.record.empty()) {
            // Checked just now, so it reads back as JSON.
            std::ifstream in(options.input, std::ios::binary);
            timelineData = Json::parse(in, nullptr, false);
        }
    }
    std::unique_ptr<TraceWriter> writer;
    if (!options.trace.empty()) {
        std::string problem;
        writer = TraceWriter::open(options.trace, problem);
        if (!writer) {
            return badArguments(err, command, problem);
        }
    }
    std::optional<ReplayWriter> recording;
    if (!options.record.empty()) {
        std::string problem;
        recording = options.recordedTimeline ? ReplayWriter::openHeaderLast(options.record, problem)
                                             : ReplayWriter::open(options.record, problem);
        if (!recording) {
            return badArguments(err, command, problem);
        }
    }

    // Built with the content folder named, so that the engine's default folder (the source tree's, for the
    // tests) is not even built into a program that may be installed anywhere.
    const EngineSettings settings{
        .step = options.step,
        .seed = options.seed,
        // An empty path is the engine's in-memory store.
        .storePath = options.inMemoryStore || options.presetStore ? std::filesystem::path()
                     : options.store.empty()                      ? PreferenceStore::defaultPath()
                                                                  : options.store,
        .contentDir = options.content,
        .logStream = &err,
        .headless = options.headless,
    };
    RunObserver observer(writer.get(), options.traceListener);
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
    if (options.presetStore) {
        presetStore(*options.presetStore, engine.store());
    }
    if (recording) {
        // What the run starts from, before the menus' choices are applied to it.
        ReplayHeader header;
        header.scene = options.scene;
        header.frames = options.frames;
        header.seed = options.seed;
        header.step = options.step;
        header.mode = options.mode;
        header.chapter = options.chapter;
        header.level = options.level;
        header.remoteConfig = options.remoteConfig;
        header.storePage = options.storePage;
        header.contentHash = contentFolderHash(options.content);
        header.buildHash = programHash();
        header.store = storeContents(engine.store());
        header.timeline = timelineData;
        recording->header(header);
    }
    FrameWatch watch(options, std::move(recording));
    RemoteConfigSettings remote;
    remote.source = options.remoteConfig;
    setUpEngine(engine, remote, options.storePage);
    applyMenuChoices(options, engine);
    if (options.traceCamera) {
        engine.addSystem(std::make_unique<CameraPoseTrace>(CameraPoseFrames));
    }
    const LevelReport& report = engine.addSystem(std::make_unique<LevelReport>(engine));
    if (timeline) {
        engine.addSystem(std::make_unique<InputTimelineSystem>(engine, std::move(*timeline)));
    }
    if (options.setUp) {
        options.setUp(engine);
    }

    const bool loaded = engine.scenes().loadSceneNow(options.scene);
    if (loaded && watch.frame(engine, 0, err)) {
        for (std::int64_t frame = 1; frame <= options.frames && !engine.platform().quitRequested(); ++frame) {
            engine.step();
            if (!watch.frame(engine, frame, err)) {
                break;
            }
        }
    }
    const bool recordsWritten = watch.close(err);
    const std::size_t errors = engine.log().count(LogLevel::Error);
    const bool traceWritten = writer == nullptr || writer->flush();
    if (!traceWritten) {
        err << command << ": could not write the whole trace to " << options.trace.string() << '\n';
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
    return (options.strict && errors > 0) || !traceWritten || !recordsWritten ? ExitFailed : ExitOk;
}

}  // namespace salvo
