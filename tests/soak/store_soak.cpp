// A soak of the preference store against kills. Each round forks writer processes that save increasing
// counters and other values to one store file, each write acknowledged to this process through a pipe once
// its set call returned; each writer is killed with SIGKILL at a moment of its own, drawn from the seed. The
// file is then checked: SQLite's integrity check passes, it opens as a store with no error, every
// acknowledged write is there, and what is there is exactly what the writer's writes up to its kill leave
// (its acknowledged ones, perhaps with the one under way at the kill), so no value goes back.
//
//   salvo_store_soak [--rounds N] [--writers K] [--seed S] [--file PATH]
//
// One summary line on stdout and exit 0 when every round held; the first violation on stderr and exit 1
// (the file is kept for a look); exit 2 for bad arguments.

#include <poll.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <iostream>
#include <optional>
#include <random>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include <fmt/format.h>
#include <CLI/CLI.hpp>

#include "engine/core/Log.h"
#include "engine/store/PreferenceStore.h"

namespace salvo {
namespace {

namespace fs = std::filesystem;
using SteadyClock = std::chrono::steady_clock;

// Slots spread each writer's values over more keys (and pages) than two.
constexpr int Slots = 16;
// A write waits for the disk (about 4 ms here), so most kills come within 100 ms: a few dozen writes. One
// in four comes within 5 ms, while the writer is still opening the store or making its first write.
constexpr std::chrono::microseconds MaxKillDelay{100'000};
constexpr std::chrono::microseconds EarlyKillDelay{5'000};
constexpr double EarlyKillShare = 0.25;
constexpr int WritesPerValue = 3;  // counter, progress, slot

enum Field : int32_t { CounterField = 0, ProgressField = 1, SlotField = 2, WriterFailed = -1 };

// One acknowledged write. 8 bytes: a single write() of less than PIPE_BUF bytes, never torn by a kill.
struct Ack {
    int32_t field = 0;
    int32_t value = 0;
};

std::string counterKey(int writer) {
    return fmt::format("soak.{}.counter", writer);
}
std::string progressKey(int writer) {
    return fmt::format("soak.{}.progress", writer);
}
std::string slotKey(int writer, int slot) {
    return fmt::format("soak.{}.slot.{}", writer, slot);
}
// Exact in a float for every counter below 2^24.
float progressOf(int32_t value) {
    return static_cast<float>(value) * 0.25f;
}

// The `index`-th write (from 0) of a writer session whose first counter is `first`.
Ack writeOfSession(int32_t first, int64_t index) {
    const auto value = static_cast<int32_t>(first + index / WritesPerValue);
    return {static_cast<int32_t>(index % WritesPerValue), value};
}

// One writer's keys as the store holds them.
struct WriterState {
    std::optional<int32_t> counter;
    std::optional<float> progress;
    std::array<std::optional<int32_t>, Slots> slots{};

    void apply(const Ack& write) {
        switch (write.field) {
            case CounterField:
                counter = write.value;
                break;
            case ProgressField:
                progress = progressOf(write.value);
                break;
            default:
                slots[static_cast<std::size_t>(write.value % Slots)] = write.value;
                break;
        }
    }
    bool operator==(const WriterState&) const = default;
};

template <typename T>
std::string shown(const std::optional<T>& value) {
    return value ? fmt::format("{}", *value) : std::string("missing");
}

// The first key whose value differs, as "'key' is X where Y was due".
std::string firstDifference(int writer, const WriterState& seen, const WriterState& due) {
    if (seen.counter != due.counter) {
        return fmt::format("'{}' is {} where {} was due", counterKey(writer), shown(seen.counter),
                           shown(due.counter));
    }
    if (seen.progress != due.progress) {
        return fmt::format("'{}' is {} where {} was due", progressKey(writer), shown(seen.progress),
                           shown(due.progress));
    }
    for (int slot = 0; slot < Slots; ++slot) {
        const auto i = static_cast<std::size_t>(slot);
        if (seen.slots[i] != due.slots[i]) {
            return fmt::format("'{}' is {} where {} was due", slotKey(writer, slot), shown(seen.slots[i]),
                               shown(due.slots[i]));
        }
    }
    return "nothing differs";
}

WriterState readState(const PreferenceStore& store, int writer) {
    WriterState state;
    if (store.hasKey(counterKey(writer))) {
        state.counter = store.getInt(counterKey(writer), -1);
    }
    if (store.hasKey(progressKey(writer))) {
        state.progress = store.getFloat(progressKey(writer), -1.f);
    }
    for (int slot = 0; slot < Slots; ++slot) {
        if (store.hasKey(slotKey(writer, slot))) {
            state.slots[static_cast<std::size_t>(slot)] = store.getInt(slotKey(writer, slot), -1);
        }
    }
    return state;
}

// The writer process: opens the store and writes until it is killed. Only store work and _exit here: the
// parent's state and exit handlers are not its business.
[[noreturn]] void runWriter(const fs::path& file, int writer, int ackFd) {
    Log log(nullptr);
    PreferenceStore store(file, log);
    const auto fail = [&](const char* what) {
        std::fprintf(stderr, "writer %d: %s\n", writer, what);
        for (const LogLine& line : log.lines()) {
            std::fprintf(stderr, "writer %d: [%s] %s\n", writer, std::string(toString(line.level)).c_str(),
                         line.text.c_str());
        }
        const Ack failed{WriterFailed, 0};
        (void)::write(ackFd, &failed, sizeof failed);
        _exit(3);
    };
    if (!log.lines().empty() || !store.isPersistent()) {
        fail("the store did not open cleanly");
    }
    int changes = 0;
    store.setObserver([&changes](const StoreChange&) { ++changes; });
    int acknowledged = 0;
    const auto acknowledge = [&](Field field, int32_t value) {
        // Only a write the store says took effect is acknowledged.
        if (changes != ++acknowledged) {
            fail("a write did not take effect");
        }
        const Ack ack{field, value};
        if (::write(ackFd, &ack, sizeof ack) != sizeof ack) {
            _exit(4);
        }
    };
    for (int32_t value = store.getInt(counterKey(writer)) + 1;; ++value) {
        store.setInt(counterKey(writer), value);
        acknowledge(CounterField, value);
        store.setFloat(progressKey(writer), progressOf(value));
        acknowledge(ProgressField, value);
        store.setInt(slotKey(writer, value % Slots), value);
        acknowledge(SlotField, value);
    }
}

std::string integrityCheck(const fs::path& file) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        std::string reason = db ? sqlite3_errmsg(db) : "out of memory";
        sqlite3_close(db);
        return "could not open: " + reason;
    }
    // The store itself must meet the file as the kill left it: no checkpoint here.
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    std::string result;
    sqlite3_stmt* statement = nullptr;
    int rc = sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &statement, nullptr);
    while (rc == SQLITE_OK && sqlite3_step(statement) == SQLITE_ROW) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
        result += result.empty() ? "" : "; ";
        result += text ? text : "";
    }
    if (rc != SQLITE_OK || sqlite3_errcode(db) != SQLITE_DONE) {
        result += fmt::format(" ({})", sqlite3_errmsg(db));
    }
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return result;
}

struct Options {
    int rounds = 200;
    int writers = 1;
    uint64_t seed = 1;
    fs::path file;
};

struct Totals {
    int64_t kills = 0;
    int64_t acknowledged = 0;
    int64_t keptInFlight = 0;   // the write under way at the kill was there afterwards
    int64_t beforeWriting = 0;  // killed before its first write
};

// One writer of one round, as the parent sees it.
struct WriterRun {
    pid_t pid = -1;
    int fd = -1;
    SteadyClock::time_point killAt;
    bool killed = false;
    std::vector<char> pending;  // bytes of an ack not yet whole
    std::vector<Ack> acks;
    bool failed = false;
};

class Soak {
  public:
    explicit Soak(Options options)
        : options_(std::move(options)),
          random_(options_.seed),
          states_(static_cast<std::size_t>(options_.writers)) {}

    // Empty when the round held; else what was violated.
    std::string runRound(int round) {
        std::vector<WriterRun> runs(static_cast<std::size_t>(options_.writers));
        std::bernoulli_distribution early(EarlyKillShare);
        std::uniform_int_distribution<int64_t> earlyDelay(0, EarlyKillDelay.count());
        std::uniform_int_distribution<int64_t> delay(0, MaxKillDelay.count());
        const SteadyClock::time_point start = SteadyClock::now();
        // Writers already started must not outlive a round that cannot go on.
        const auto abandon = [&runs](const char* doing) {
            const std::string reason = fmt::format("{}: {}", doing, std::generic_category().message(errno));
            for (const WriterRun& run : runs) {
                if (run.pid > 0) {
                    ::kill(run.pid, SIGKILL);
                    ::waitpid(run.pid, nullptr, 0);
                }
            }
            return reason;
        };
        for (std::size_t w = 0; w < runs.size(); ++w) {
            int fds[2];
            if (::pipe(fds) != 0) {
                return abandon("pipe");
            }
            std::fflush(nullptr);
            const pid_t pid = ::fork();
            if (pid < 0) {
                return abandon("fork");
            }
            if (pid == 0) {
                ::close(fds[0]);
                runWriter(options_.file, static_cast<int>(w), fds[1]);
            }
            ::close(fds[1]);
            runs[w].pid = pid;
            runs[w].fd = fds[0];
            runs[w].killAt =
                start + std::chrono::microseconds(early(random_) ? earlyDelay(random_) : delay(random_));
        }
        collect(runs);
        for (std::size_t w = 0; w < runs.size(); ++w) {
            int status = 0;
            ::waitpid(runs[w].pid, &status, 0);
            if (runs[w].failed) {
                return fmt::format("round {}, writer {}: the writer reported a store fault (above)", round,
                                   w);
            }
            if (!WIFSIGNALED(status) || WTERMSIG(status) != SIGKILL) {
                return fmt::format("round {}, writer {}: the writer ended by itself (status {:#x})", round, w,
                                   status);
            }
        }
        totals_.kills += static_cast<int64_t>(runs.size());
        return check(round, runs);
    }

    const Totals& totals() const { return totals_; }

  private:
    // Reads acks until every writer is killed and its pipe is closed.
    void collect(std::vector<WriterRun>& runs) {
        std::size_t open = runs.size();
        while (open > 0) {
            const SteadyClock::time_point now = SteadyClock::now();
            std::optional<SteadyClock::time_point> nextKill;
            for (WriterRun& run : runs) {
                if (!run.killed && run.killAt <= now) {
                    ::kill(run.pid, SIGKILL);
                    run.killed = true;
                }
                if (!run.killed && (!nextKill || run.killAt < *nextKill)) {
                    nextKill = run.killAt;
                }
            }
            std::vector<pollfd> polled;
            std::vector<WriterRun*> owners;
            for (WriterRun& run : runs) {
                if (run.fd >= 0) {
                    polled.push_back({run.fd, POLLIN, 0});
                    owners.push_back(&run);
                }
            }
            timespec wait{};
            if (nextKill) {
                const auto left =
                    std::chrono::duration_cast<std::chrono::nanoseconds>(*nextKill - SteadyClock::now());
                const int64_t nanos = std::max<int64_t>(0, left.count());
                wait.tv_sec = static_cast<time_t>(nanos / 1'000'000'000);
                wait.tv_nsec = static_cast<long>(nanos % 1'000'000'000);
            }
            if (::ppoll(polled.data(), polled.size(), nextKill ? &wait : nullptr, nullptr) < 0 &&
                errno != EINTR) {
                std::perror("ppoll");
                std::exit(1);
            }
            for (std::size_t i = 0; i < polled.size(); ++i) {
                if ((polled[i].revents & (POLLIN | POLLHUP | POLLERR)) != 0 && !drain(*owners[i])) {
                    ::close(owners[i]->fd);
                    owners[i]->fd = -1;
                    --open;
                }
            }
        }
    }

    // Takes what the pipe holds; false at its end.
    static bool drain(WriterRun& run) {
        std::array<char, 4096> buffer{};
        const ssize_t got = ::read(run.fd, buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR) {
            return true;
        }
        if (got <= 0) {
            return false;
        }
        run.pending.insert(run.pending.end(), buffer.begin(), buffer.begin() + got);
        std::size_t used = 0;
        for (; run.pending.size() - used >= sizeof(Ack); used += sizeof(Ack)) {
            Ack ack;
            std::memcpy(&ack, run.pending.data() + used, sizeof ack);
            if (ack.field == WriterFailed) {
                run.failed = true;
            } else {
                run.acks.push_back(ack);
            }
        }
        run.pending.erase(run.pending.begin(), run.pending.begin() + static_cast<std::ptrdiff_t>(used));
        return true;
    }

    std::string check(int round, const std::vector<WriterRun>& runs) {
        const std::string prefix = fmt::format("round {}", round);
        std::error_code ec;
        if (fs::exists(options_.file, ec)) {
            if (const std::string integrity = integrityCheck(options_.file); integrity != "ok") {
                return fmt::format("{}: the integrity check says: {}", prefix, integrity);
            }
        }
        Log log(nullptr);
        const PreferenceStore store(options_.file, log);
        if (!log.lines().empty() || !store.isPersistent()) {
            return fmt::format("{}: the store did not open cleanly: {}", prefix,
                               log.lines().empty() ? "not persistent" : log.lines().front().text);
        }
        for (std::size_t w = 0; w < runs.size(); ++w) {
            const int writer = static_cast<int>(w);
            const std::string where = fmt::format("{}, writer {}", prefix, writer);
            WriterState& known = states_[w];
            const int32_t first = known.counter.value_or(0) + 1;
            const std::vector<Ack>& acks = runs[w].acks;
            WriterState due = known;
            for (std::size_t i = 0; i < acks.size(); ++i) {
                const Ack expected = writeOfSession(first, static_cast<int64_t>(i));
                if (acks[i].field != expected.field || acks[i].value != expected.value) {
                    return fmt::format(
                        "{}: acknowledged write {} was field {} = {} where field {} = {} was due", where, i,
                        acks[i].field, acks[i].value, expected.field, expected.value);
                }
                due.apply(acks[i]);
            }
            WriterState dueWithInFlight = due;
            dueWithInFlight.apply(writeOfSession(first, static_cast<int64_t>(acks.size())));

            const WriterState seen = readState(store, writer);
            if (seen.counter.value_or(0) < known.counter.value_or(0)) {
                return fmt::format("{}: '{}' went back from {} to {}", where, counterKey(writer),
                                   shown(known.counter), shown(seen.counter));
            }
            if (seen == dueWithInFlight) {
                ++totals_.keptInFlight;
            } else if (seen != due) {
                return fmt::format(
                    "{}: after {} acknowledged write(s), {} (nor does the write under way at the kill "
                    "account for it)",
                    where, acks.size(), firstDifference(writer, seen, due));
            }
            totals_.acknowledged += static_cast<int64_t>(acks.size());
            totals_.beforeWriting += acks.empty() && seen == known ? 1 : 0;
            known = seen;
        }
        for (int n = 1; n <= 3; ++n) {
            if (fs::exists(options_.file.string() + ".broken-" + std::to_string(n), ec)) {
                return fmt::format("{}: the store was moved aside as broken", prefix);
            }
        }
        return {};
    }

    Options options_;
    std::mt19937_64 random_;
    std::vector<WriterState> states_;
    Totals totals_;
};

int run(int argc, char** argv) {
    Options options;
    std::string file;
    CLI::App app{"Kills preference store writers at random moments and checks what they acknowledged.",
                 "salvo_store_soak"};
    app.add_option("--rounds", options.rounds, "rounds of fork, write, kill and check (default: 200)")
        ->check(CLI::Range(1, 100000000));
    app.add_option("--writers", options.writers, "writers at once on the same file (default: 1)")
        ->check(CLI::Range(1, 32));
    app.add_option("--seed", options.seed, "seed of the kill moments (default: 1)");
    app.add_option("--file", file,
                   "the store file, which must not exist yet (default: one in a fresh temporary folder, "
                   "removed when every round held)");
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        return app.exit(e) == 0 ? 0 : 2;
    }
    std::optional<fs::path> tempDir;
    if (file.empty()) {
        std::string pattern = (fs::temp_directory_path() / "salvo-store-soak-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            std::perror("mkdtemp");
            return 1;
        }
        tempDir = pattern;
        options.file = *tempDir / "preferences.sqlite";
    } else {
        options.file = file;
        std::error_code ec;
        for (const char* suffix : {"", "-wal", "-shm"}) {
            if (fs::exists(options.file.string() + suffix, ec)) {
                std::cerr << "salvo_store_soak: " << options.file.string() << suffix
                          << " exists; the soak starts from a fresh file\n";
                return 2;
            }
        }
    }

    Soak soak(options);
    const SteadyClock::time_point start = SteadyClock::now();
    for (int round = 1; round <= options.rounds; ++round) {
        if (const std::string violation = soak.runRound(round); !violation.empty()) {
            std::cerr << "salvo_store_soak: " << violation << "; the file is kept at "
                      << options.file.string() << '\n';
            return 1;
        }
    }
    const double seconds = std::chrono::duration<double>(SteadyClock::now() - start).count();
    const Totals& totals = soak.totals();
    std::cout << fmt::format(
        "store soak | rounds {} | writers {} | seed {} | kills {} | acknowledged writes {} ({:.1f} per kill) "
        "| "
        "under way at the kill and kept {} | killed before writing {} | {:.1f} s | ok\n",
        options.rounds, options.writers, options.seed, totals.kills, totals.acknowledged,
        static_cast<double>(totals.acknowledged) / static_cast<double>(totals.kills), totals.keptInFlight,
        totals.beforeWriting, seconds);
    if (tempDir) {
        std::error_code ec;
        fs::remove_all(*tempDir, ec);
    }
    return 0;
}

}  // namespace
}  // namespace salvo

int main(int argc, char** argv) {
    return salvo::run(argc, argv);
}
