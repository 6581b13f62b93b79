#pragma once
// A recorded run (`salvo play --record FILE`), replayed by `salvo replay FILE`. JSON Lines: a header, then
// one line a frame, from frame 0 (the scene just loaded) to the last frame stepped:
//
//   {"replay": 1, "scene": "GamePlay_1", "frames": 2400, "seed": 0, "step": 0.016666666666666666,
//    "mode": 1, "chapter": null, "level": 0, "remoteConfig": "remote-config.json", "storePage": "",
//    "content": "<hash of the content folder>", "build": "<hash of the program>",
//    "store": {"Cash": 0, ...}, "timeline": {"events": [...]} or null}
//   {"frame": 0, "hash": "<64-bit state hash>", "set": {"Player|position": [0, 1, 0], ...}, "gone": []}
//   {"frame": 1, "hash": "...", "set": {...only what changed...}, "gone": ["Zombie(Clone)|active", ...]}
//
// A frame line holds the whole world state's hash (see engine/state/WorldSnapshot.h) and what changed
// since the line before, so the recorded state of any frame can be rebuilt and compared value by value.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/state/WorldSnapshot.h"

namespace salvo {

struct ReplayHeader {
    std::string scene;
    std::int64_t frames = 0;
    std::uint32_t seed = 0;
    double step = 0.0;
    std::optional<int> mode;
    std::optional<int> chapter;
    std::optional<int> level;
    std::string remoteConfig;
    std::string storePage;
    std::string contentHash;
    std::string buildHash;
    Json store = Json::object();  // the preference store's keys as the run found them
    Json timeline;                // the input timeline as given, or null

    Json toJson() const;
    // Null, with the fault in `problem`, when the header is not one this program writes.
    static std::optional<ReplayHeader> fromJson(const Json& data, std::string& problem);
};

using StateMap = std::map<std::string, Json, std::less<>>;

class ReplayWriter {
  public:
    // Null, with the reason in `problem`, when the file cannot be created.
    static std::optional<ReplayWriter> open(const std::filesystem::path& file, std::string& problem);
    // For a run whose input timeline is made while it runs (a person at the window): the frames go to
    // FILE.part, and close() writes FILE with the header, its timeline as set last, then the frames. Such
    // a run may end before the frames it was started for (the window closed, the player done), so the
    // header's frame count is the last frame written.
    static std::optional<ReplayWriter> openHeaderLast(const std::filesystem::path& file,
                                                      std::string& problem);
    // The first line, before any frame.
    void header(const ReplayHeader& header);
    // Header last: the timeline the header will hold.
    void setTimeline(Json timeline);
    // The state after a frame: its hash and what changed since the last one written.
    void frame(std::int64_t frame, FlatState state);
    // False when something could not be written.
    bool close();

  private:
    explicit ReplayWriter(std::ofstream out) : out_(std::move(out)) {}
    std::ofstream out_;
    FlatState last_;  // the state of the last frame written
    std::optional<std::int64_t> lastFrame_;
    // Header last: the file to write at the end, and the header kept until then.
    std::filesystem::path final_;
    std::optional<ReplayHeader> header_;
};

class ReplayReader {
  public:
    struct Frame {
        std::int64_t frame = 0;
        std::string hash;
    };

    static std::optional<ReplayReader> open(const std::filesystem::path& file, std::string& problem);
    const ReplayHeader& header() const { return header_; }
    // The next frame line, applied to the recorded state; null at the end, or with `problem` set when the
    // line is damaged.
    std::optional<Frame> next(std::string& problem);
    // The recorded state as of the last frame read.
    const StateMap& state() const { return state_; }

  private:
    ReplayReader(std::ifstream in, ReplayHeader header) : in_(std::move(in)), header_(std::move(header)) {}
    std::ifstream in_;
    ReplayHeader header_;
    StateMap state_;
    std::size_t line_ = 1;
};

std::string hashText(std::uint64_t hash);
// Every regular file of the folder, by its relative path and bytes, in path order.
std::string contentFolderHash(const std::filesystem::path& folder);
// The running program's own bytes.
std::string programHash();

}  // namespace salvo
