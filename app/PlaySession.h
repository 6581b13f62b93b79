#pragma once
// One headless run of a scene as `salvo play` makes it, and `salvo replay` again: the engine set up as the
// game runs it, the menus' choices applied, an optional input timeline, trace, recording and snapshots,
// then the summary lines. The command line's checks come before; this is the run itself.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Clock.h"
#include "kits/remote/RemoteConfig.h"

namespace salvo {

class Engine;
struct TraceEvent;

using Json = nlohmann::ordered_json;

// The whole state written to a file at a moment of the run: after the first frame whose scaled time has
// reached `seconds` (0 or less: the scene just loaded, before any frame).
struct SnapshotRequest {
    double seconds = 0.0;
    std::filesystem::path file;
};

// How often --trace-camera traces the camera's pose, in frames: six times a second at the default step.
inline constexpr std::int64_t CameraPoseFrames = 10;

struct PlayOptions {
    std::string_view command = "salvo play";  // how problem lines begin
    std::string scene = "Demo";
    std::int64_t frames = 0;
    std::uint32_t seed = 0;
    double step = Clock::DefaultStep;
    std::filesystem::path store;
    bool inMemoryStore = false;  // --store ""
    std::filesystem::path input;
    std::filesystem::path trace;
    std::filesystem::path content;  // the content folder, as the commands find it (ContentFolder.h)
    std::string remoteConfig = std::string(RemoteConfigSettings::DefaultSource);
    std::string storePage;
    bool strict = false;
    bool traceCamera = false;  // --trace-camera: the camera's pose in the trace every CameraPoseFrames frames
    // What the menus would have chosen before the level; unset leaves the shared state and store alone.
    std::optional<int> mode;
    std::optional<int> chapter;
    std::optional<int> level;

    // A recording of the run for `salvo replay` (see ReplayFile.h), and snapshots of it.
    std::filesystem::path record;
    std::vector<SnapshotRequest> snapshots;

    // For a replay: the timeline as JSON in place of a file, and the store's keys to start from (the store
    // is then kept in memory).
    std::optional<Json> timelineData;
    std::optional<Json> presetStore;
    // Called after frame 0 (the scene just loaded) and after each frame stepped; false ends the run there.
    std::function<bool(Engine& engine, std::int64_t frame)> afterFrame;

    // A front other than the headless one (the window): the engine's platform acts for real (web pages
    // open in a browser), `setUp` is handed the engine once its systems are added, before the scene loads,
    // and with a recording, `recordedTimeline` gives the timeline the header holds once the run is over.
    bool headless = true;
    std::function<void(Engine& engine)> setUp;
    std::function<Json()> recordedTimeline;
    // Told of every trace event as it happens, whether or not a trace file is written.
    std::function<void(const TraceEvent& event)> traceListener;
};

// Runs it; the summary goes to `out`, the log and problems to `err`. Exit codes as `salvo play` documents.
int play(const PlayOptions& options, std::ostream& out, std::ostream& err);

}  // namespace salvo
