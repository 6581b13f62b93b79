#pragma once
// The engine log: one line per message, echoed to stderr. Observers (the trace writer) see every line as it
// is written. The counts per level cover every line, however long the run; the text of only the most recent
// lines stays in memory (tests read it, and it is what a failed test prints), so a run of hours holds no
// more than a short one.

#include <array>
#include <cstddef>
#include <deque>
#include <functional>
#include <iosfwd>
#include <string>
#include <string_view>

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

    // Lines whose text is kept by default. A kept line costs its 48-byte record, its text when longer than
    // 15 characters and the queue's share of bookkeeping: about 97 bytes for the demos' lines, 97 KiB in
    // all (bench_log). A test reads back a few dozen lines at most; the trace gets every line regardless.
    static constexpr std::size_t DefaultKept = 1024;

    Log();  // echoes to stderr
    // Lines are echoed to the stream (null: not echoed); it must outlive the log. The text of the last
    // `kept` lines stays in memory (at least the last one: the observer is handed it).
    explicit Log(std::ostream* echo, std::size_t kept = DefaultKept);

    void info(std::string_view text) { write(LogLevel::Info, text); }
    void warning(std::string_view text) { write(LogLevel::Warning, text); }
    void error(std::string_view text) { write(LogLevel::Error, text); }
    // An info line whose text varies between identical runs (timings).
    void timing(std::string_view text) { write(LogLevel::Info, text, true); }
    void write(LogLevel level, std::string_view text, bool varies = false);

    // The kept lines, oldest first: the last kept() written.
    const std::deque<LogLine>& lines() const { return lines_; }
    std::size_t kept() const { return kept_; }
    // Every line of the level written since the start or the last clear, kept or not.
    std::size_t count(LogLevel level) const { return counts_[static_cast<std::size_t>(level)]; }
    // True when some kept line of the level contains the text; tests use it.
    bool contains(LogLevel level, std::string_view text) const;
    // Forgets the kept lines and the counts.
    void clear();

    void setEcho(std::ostream* echo) { echo_ = echo; }
    void setObserver(Observer observer) { observer_ = std::move(observer); }

  private:
    static constexpr std::size_t LevelCount = 3;
    static_assert(static_cast<std::size_t>(LogLevel::Error) + 1 == LevelCount, "one count per level");

    std::deque<LogLine> lines_;
    std::size_t kept_;
    std::array<std::size_t, LevelCount> counts_{};
    Observer observer_;
    std::ostream* echo_;
};

}  // namespace salvo
