#pragma once
// The engine log: one line per message, kept in memory (tests read it) and echoed to stderr.
// Observers (the trace writer) see every line as it is written.

#include <cstddef>
#include <functional>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

namespace salvo {

enum class LogLevel { Info, Warning, Error };

std::string_view toString(LogLevel level);

struct LogLine {
    LogLevel level = LogLevel::Info;
    std::string text;
    // The text differs from run to run (a measured duration, a cache hit): the trace leaves it out so that
    // the same inputs still give the same trace.
    bool varies = false;
};

class Log {
  public:
    using Observer = std::function<void(const LogLine&)>;

    Log();  // echoes to stderr
    // Lines are echoed to the stream (null: not echoed); it must outlive the log.
    explicit Log(std::ostream* echo);

    void info(std::string_view text) { write(LogLevel::Info, text); }
    void warning(std::string_view text) { write(LogLevel::Warning, text); }
    void error(std::string_view text) { write(LogLevel::Error, text); }
    // An info line whose text varies between identical runs (timings).
    void timing(std::string_view text) { write(LogLevel::Info, text, true); }
    void write(LogLevel level, std::string_view text, bool varies = false);

    const std::vector<LogLine>& lines() const { return lines_; }
    std::size_t count(LogLevel level) const;
    // True when some line of the level contains the text; tests use it.
    bool contains(LogLevel level, std::string_view text) const;
    void clear() { lines_.clear(); }

    void setEcho(std::ostream* echo) { echo_ = echo; }
    void setObserver(Observer observer) { observer_ = std::move(observer); }

  private:
    std::vector<LogLine> lines_;
    Observer observer_;
    std::ostream* echo_;
};

}  // namespace salvo
