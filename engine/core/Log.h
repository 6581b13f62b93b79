#pragma once
// The engine log: one line per message, kept in memory (tests read it) and echoed to stderr.
// Observers (the trace writer) see every line as it is written.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace salvo {

enum class LogLevel { Info, Warning, Error };

std::string_view toString(LogLevel level);

struct LogLine {
    LogLevel level = LogLevel::Info;
    std::string text;
};

class Log {
  public:
    using Observer = std::function<void(const LogLine&)>;

    explicit Log(bool echo = true) : echo_(echo) {}

    void info(std::string_view text) { write(LogLevel::Info, text); }
    void warning(std::string_view text) { write(LogLevel::Warning, text); }
    void error(std::string_view text) { write(LogLevel::Error, text); }
    void write(LogLevel level, std::string_view text);

    const std::vector<LogLine>& lines() const { return lines_; }
    std::size_t count(LogLevel level) const;
    // True when some line of the level contains the text; tests use it.
    bool contains(LogLevel level, std::string_view text) const;
    void clear() { lines_.clear(); }

    void setEcho(bool echo) { echo_ = echo; }
    void setObserver(Observer observer) { observer_ = std::move(observer); }

  private:
    std::vector<LogLine> lines_;
    Observer observer_;
    bool echo_ = true;
};

}  // namespace salvo
