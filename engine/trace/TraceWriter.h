#pragma once
// Writes what a run did, one JSON object per line (JSON Lines): {"frame": N, "time": T, "kind": "...", ...}
// followed by the event's own fields. Two runs with the same seed and inputs give the same bytes, so a trace
// can be compared with a saved one, and tests read it to see what a scene did frame by frame.

#include <cstddef>
#include <filesystem>
#include <fstream>
#include <memory>
#include <ostream>
#include <string>

#include "engine/runtime/Engine.h"

namespace salvo {

class TraceWriter {
  public:
    // Writes to a stream the caller keeps alive.
    explicit TraceWriter(std::ostream& out) : out_(&out) {}
    TraceWriter(const TraceWriter&) = delete;
    TraceWriter& operator=(const TraceWriter&) = delete;

    // Creates (or empties) the file. Null, with the reason in `problem`, when it cannot be opened.
    static std::unique_ptr<TraceWriter> open(const std::filesystem::path& file, std::string& problem);

    // The line for one event, without the newline. "frame", "time" and "kind" come first; an event field of
    // one of those names cannot replace them and is left out. Time is written as the shortest number that
    // reads back as the same double. Text that is not valid UTF-8 is written with replacement characters.
    static std::string line(const TraceEvent& event);

    void write(const TraceEvent& event);

    // False when something could not be written (a full disk, a closed stream).
    bool flush();
    std::size_t lines() const { return lines_; }

  private:
    explicit TraceWriter(std::unique_ptr<std::ofstream> file) : file_(std::move(file)), out_(file_.get()) {}

    std::unique_ptr<std::ofstream> file_;
    std::ostream* out_;
    std::size_t lines_ = 0;
};

}  // namespace salvo
