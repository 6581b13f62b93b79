/*
 * Exercises PreferenceStore, a SQLite-backed key-value store, against real files in a temporary
 * folder: plain use first, then damaged files, paths that cannot be opened, files that cannot be
 * written, and processes that are killed, race or run out of file space. A typical test prepares a
 * file, lets a store open and change it inside a block, and then reads the result through a second
 * store once the block has closed the first. The Log handed to a store is part of the result,
 * because the tests check how many lines it holds and what they say. Tests that need a process to
 * die, or to have limits of its own, fork a child, which reports back by exit status or through a
 * pipe and ends with _exit or a signal.
 */
#include "engine/store/PreferenceStore.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <csignal>

#include <bit>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "tests/engine/BlockedWrites.h"
#include "tests/engine/ScopedEnv.h"

namespace salvo {
namespace {

namespace fs = std::filesystem;
using testing::BlockedWrites;
using testing::passwordHome;
using testing::ScopedEnv;
using testing::WriteBlocker;

// A file that cannot be opened gives an empty string, the same as an empty file, so a caller that
// must tell them apart has to check for itself. Binary mode keeps the bytes exact for the
// whole-file comparisons.
std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Replaces whatever the file held. The stream closes on return, so the bytes are in the file
// before the caller opens a store on it.
void writeFile(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// Runs SQL on a store file behind the store's back, to build the files a player's disk may hold.
void runSql(const fs::path& path, const std::string& sql) {
    // sqlite3_open creates a missing file, which is how some cases build a database from nothing.
    // An ASSERT that fails here leaves this helper but not the test that called it.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    char* error = nullptr;
    const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error);
    // The message is copied before SQLite's buffer is freed, and the handle is closed before the
    // check, so a failing statement does not leave the file open.
    const std::string message = error ? error : "";
    sqlite3_free(error);
    sqlite3_close(db);
    ASSERT_EQ(rc, SQLITE_OK) << message;
}

// Gives "ok" for a sound database, otherwise the first problem found or SQLite's error text.
// Opening without the create flag matters: a missing file must come back as "could not open", not
// as a new empty database that passes the check.
std::string integrityCheck(const fs::path& path) {
    sqlite3* db = nullptr;
    std::string result = "could not open";
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &statement, nullptr);
        result = sqlite3_step(statement) == SQLITE_ROW
                     ? reinterpret_cast<const char*>(sqlite3_column_text(statement, 0))
                     : sqlite3_errmsg(db);
        sqlite3_finalize(statement);
    }
    sqlite3_close(db);
    return result;
}

Log quietLog() {
    Log log;
    log.setEcho(nullptr);
    return log;
}

// Joins the lines as "level: text", for use as the failure message of checks on the log.
std::string dumpLog(const Log& log) {
    std::string text;
    for (const LogLine& line : log.lines()) {
        text += std::string(toString(line.level)) + ": " + line.text + "\n";
    }
    return text;
}

// Gives each test a folder of its own. Stores declared in a test body are destroyed before
// TearDown runs, so the folder is removed after they are gone.
class PreferenceStoreTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "salvo-store-XXXXXX").string();
        // mkdtemp overwrites the X characters in place, so it needs the string's own writable
        // buffer, and the folder's name is known only after the call.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
        log_.setEcho(nullptr);
    }
    void TearDown() override { fs::remove_all(dir_); }

    fs::path file() const { return dir_ / "preferences.sqlite"; }

    // A second session of the game on the same file, with its own log.
    struct Session {
        explicit Session(const fs::path& path) : store(path, log) {}
        // Must stay declared before the store. Members are built in declaration order and
        // destroyed in reverse, so the log exists when the store's constructor gets it and is
        // still there while the store closes.
        Log log = quietLog();
        PreferenceStore store;
    };

    fs::path dir_;
    Log log_;
};

TEST_F(PreferenceStoreTest, ValuesSurviveReopen) {
    {
        // The inner block destroys this store before the next session opens the file, so the
        // values read below have to come from disk.
        PreferenceStore store(file(), log_);
        EXPECT_TRUE(store.isPersistent());
        store.setInt("cash", 1500);
        store.setInt("cash", 2500);  // the last write wins
        store.setInt("level.3.unlocked", 1);
        store.setFloat("volume", 0.75f);
    }
    Session next(file());
    EXPECT_EQ(next.store.getInt("cash"), 2500);
    EXPECT_EQ(next.store.getInt("level.3.unlocked"), 1);
    EXPECT_EQ(next.store.getFloat("volume"), 0.75f);
    EXPECT_TRUE(next.log.lines().empty()) << dumpLog(next.log);
    EXPECT_TRUE(log_.lines().empty()) << dumpLog(log_);
}

TEST_F(PreferenceStoreTest, ExtremeValuesComeBackBitForBit) {
    const std::vector<int32_t> ints = {std::numeric_limits<int32_t>::min(), -1, 0, 1,
                                       std::numeric_limits<int32_t>::max()};
    // Values that a detour through text or a plain comparison could spoil: negative zero, NaN,
    // both infinities, the smallest subnormal, the largest finite value and a fraction with no
    // exact binary form.
    const std::vector<float> floats = {-0.f,
                                       std::numeric_limits<float>::quiet_NaN(),
                                       std::numeric_limits<float>::infinity(),
                                       -std::numeric_limits<float>::infinity(),
                                       std::numeric_limits<float>::denorm_min(),
                                       std::numeric_limits<float>::max(),
                                       0.1f};
    {
        PreferenceStore store(file(), log_);
        for (std::size_t i = 0; i < ints.size(); ++i) {
            store.setInt("int" + std::to_string(i), ints[i]);
        }
        for (std::size_t i = 0; i < floats.size(); ++i) {
            store.setFloat("float" + std::to_string(i), floats[i]);
        }
    }
    Session next(file());
    for (std::size_t i = 0; i < ints.size(); ++i) {
        // The default of 42 is not among the saved values, so a lost key cannot pass for a stored
        // one.
        EXPECT_EQ(next.store.getInt("int" + std::to_string(i), 42), ints[i]) << i;
    }
    for (std::size_t i = 0; i < floats.size(); ++i) {
        // Bits are compared because float equality would give wrong answers here: NaN is unequal
        // to itself, and -0.f equals 0.f although their bits are 0x80000000 and 0.
        EXPECT_EQ(std::bit_cast<uint32_t>(next.store.getFloat("float" + std::to_string(i), 42.f)),
                  std::bit_cast<uint32_t>(floats[i]))
            << i;
    }
}

TEST_F(PreferenceStoreTest, MissingKeysGiveTheDefault) {
    PreferenceStore store(file(), log_);
    store.setInt("present", 3);
    // Asking for a key that was never saved is ordinary use: it gives the caller's default, or
    // zero without one, and leaves the log empty.
    EXPECT_FALSE(store.hasKey("missing"));
    EXPECT_EQ(store.getInt("missing"), 0);
    EXPECT_EQ(store.getInt("missing", -7), -7);
    EXPECT_EQ(store.getFloat("missing"), 0.f);
    EXPECT_EQ(store.getFloat("missing", 2.5f), 2.5f);
    EXPECT_FALSE(store.hasKey("Present"));  // keys are exact, not case-folded
    EXPECT_TRUE(log_.lines().empty()) << dumpLog(log_);
}

TEST_F(PreferenceStoreTest, ReadingWithTheOtherTypeGivesTheDefault) {
    PreferenceStore store(file(), log_);
    store.setInt("cash", 5);
    store.setFloat("volume", 0.5f);

    // The default differs from the saved number, so a store that converted 5 to 5.0 would fail
    // here. The key itself still counts as present.
    EXPECT_EQ(store.getFloat("cash", 1.5f), 1.5f);
    EXPECT_EQ(store.getInt("volume", 3), 3);
    EXPECT_TRUE(store.hasKey("cash"));
    EXPECT_TRUE(store.hasKey("volume"));

    // Saving with the other type replaces the type along with the value.
    store.setFloat("cash", 2.f);
    store.setInt("volume", 9);
    // The old integer 5 must be gone, not kept beside the new float: a key holds one value of one
    // type at a time.
    EXPECT_EQ(store.getInt("cash", -1), -1);
    EXPECT_EQ(store.getFloat("cash"), 2.f);
    EXPECT_EQ(store.getFloat("volume", -1.f), -1.f);
    EXPECT_EQ(store.getInt("volume"), 9);
}

TEST_F(PreferenceStoreTest, DeleteAllErasesEverythingForGood) {
    {
        PreferenceStore store(file(), log_);
        store.setInt("cash", 10);
        store.setFloat("volume", 0.5f);
        // The checks after this look at the erase twice, first in the running store and then from
        // a new session, where the value saved after the erase must be the one left.
        store.deleteAll();
        EXPECT_FALSE(store.hasKey("cash"));
        EXPECT_FALSE(store.hasKey("volume"));
        EXPECT_EQ(store.getInt("cash", 4), 4);
        store.setInt("after", 1);  // the store keeps working after the erase
    }
    Session next(file());
    EXPECT_FALSE(next.store.hasKey("cash"));
    EXPECT_FALSE(next.store.hasKey("volume"));
    EXPECT_EQ(next.store.getInt("after"), 1);
}

TEST_F(PreferenceStoreTest, AnyKeyBytesAreKeptApart) {
    // Keys are arbitrary bytes, not C strings or SQL text. The one with a NUL inside is built with
    // an explicit length, as the plain constructor would stop at the NUL and produce "a", already
    // in the list. The quote and "?1" entries would do harm or be misread if a key were pasted
    // into a statement instead of bound to it.
    const std::vector<std::string> keys = {
        "",
        "a",
        std::string("a\0b", 3),
        "A",
        "a ",
        "'; DROP TABLE preferences; --",
        "?1",
        "\xD0\xBA\xD0\xBB\xD1\x8E\xD1\x87",  // UTF-8 text
        "\xFF\xFE not UTF-8",
        "line\nbreak",
        std::string(10000, 'k'),
    };
    {
        PreferenceStore store(file(), log_);
        for (std::size_t i = 0; i < keys.size(); ++i) {
            // Each key gets its own number, 100 for the first, 101 for "a", 102 for the key with
            // the NUL. Were two keys treated as one, the later write would win and the earlier key
            // would read back the wrong number.
            store.setInt(keys[i], static_cast<int32_t>(i) + 100);
        }
    }
    Session next(file());
    for (std::size_t i = 0; i < keys.size(); ++i) {
        EXPECT_EQ(next.store.getInt(keys[i], -1), static_cast<int32_t>(i) + 100) << "key #" << i;
    }
    EXPECT_FALSE(next.store.hasKey("b"));
    EXPECT_TRUE(log_.lines().empty()) << dumpLog(log_);
}

TEST_F(PreferenceStoreTest, ObserverSeesEachChangeThatTookEffect) {
    PreferenceStore store(file(), log_);
    std::vector<StoreChange> seen;
    // Collects the changes in call order; the checks below rely on the observer having run by the
    // time each store call returns.
    store.setObserver([&](const StoreChange& change) { seen.push_back(change); });
    store.setInt("cash", 7);
    store.setFloat("volume", 0.25f);
    store.deleteAll();
    (void)store.getInt("cash");  // reads are not changes

    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].kind, StoreChangeKind::SetInt);
    EXPECT_EQ(seen[0].key, "cash");
    EXPECT_EQ(seen[0].intValue, 7);
    EXPECT_EQ(seen[1].kind, StoreChangeKind::SetFloat);
    EXPECT_EQ(seen[1].key, "volume");
    EXPECT_EQ(seen[1].floatValue, 0.25f);
    EXPECT_EQ(seen[2].kind, StoreChangeKind::EraseAll);
    EXPECT_EQ(seen[2].key, "");
}

TEST_F(PreferenceStoreTest, OpeningCreatesTheMissingFolders) {
    // Neither "data" nor "salvo" exists yet, so opening has to create two levels before SQLite can
    // create the file.
    const fs::path nested = dir_ / "data" / "salvo" / "preferences.sqlite";
    {
        PreferenceStore store(nested, log_);
        EXPECT_TRUE(store.isPersistent());
        store.setInt("cash", 1);
    }
    EXPECT_TRUE(fs::is_regular_file(nested));
    Session next(nested);
    EXPECT_EQ(next.store.getInt("cash"), 1);
    EXPECT_TRUE(log_.lines().empty()) << dumpLog(log_);
}

TEST_F(PreferenceStoreTest, AnEmptyFileIsAFreshStore) {
    // What a kill right after SQLite created the file leaves behind.
    writeFile(file(), "");
    PreferenceStore store(file(), log_);
    // SQLite takes a file of zero length for an empty database, so this must open like a new store
    // and not be reported or moved aside as a broken one.
    EXPECT_TRUE(store.isPersistent());
    store.setInt("cash", 3);
    EXPECT_EQ(store.getInt("cash"), 3);
    EXPECT_TRUE(log_.lines().empty()) << dumpLog(log_);
}

TEST_F(PreferenceStoreTest, MovedStoreKeepsWorking) {
    PreferenceStore first(file(), log_);
    first.setInt("cash", 1);
    // Covers the move constructor here and move assignment below. The target of the assignment
    // already has a different file open, so it has to let go of that one and carry on with the
    // file, path and values of the source.
    PreferenceStore second(std::move(first));
    second.setInt("cash", 2);
    PreferenceStore third(dir_ / "other.sqlite", log_);
    third = std::move(second);
    EXPECT_EQ(third.getInt("cash"), 2);
    EXPECT_EQ(third.path(), file());
    EXPECT_TRUE(log_.lines().empty()) << dumpLog(log_);
}

// Files a player's disk may hold at the store's path that are not a usable store.
struct BrokenCase {
    const char* name;
    std::function<void(const fs::path&)> make;
};

// Leaves a closed, valid store with cash at 900, a value that later checks look for or expect not
// to find.
void makeStoreWithCash(const fs::path& path) {
    Log log = quietLog();
    PreferenceStore store(path, log);
    store.setInt("cash", 900);
}

void damagePagesAfterTheFirst(const fs::path& path) {
    Log log = quietLog();
    {
        // Enough keys to spread the data over several pages. The store has to be closed before the
        // file is read, so that values still in the write-ahead log are in the main file.
        PreferenceStore store(path, log);
        for (int i = 0; i < 400; ++i) {
            store.setInt("key" + std::to_string(i), i);
        }
    }
    std::string bytes = readFile(path);
    // Makes sure more than 4096 bytes are left to overwrite below; in a smaller file the damage
    // could be slight or absent.
    ASSERT_GT(bytes.size(), 8192u);
    // The first 4096 bytes stay intact, so the file still starts with a valid SQLite header and
    // the damage shows only when later parts are read. The pattern is fixed, so a failure can be
    // repeated: byte 4096 becomes 7, byte 4097 becomes 138, and so on modulo 256.
    for (std::size_t i = 4096; i < bytes.size(); ++i) {
        bytes[i] = static_cast<char>(i * 131 + 7);
    }
    writeFile(path, bytes);
}

// A static inside a function is built on first use, so the list is ready whenever gtest asks for
// it while registering the tests.
const std::vector<BrokenCase>& brokenCases() {
    static const std::vector<BrokenCase> cases = {
        {"GarbageBytes",
         [](const fs::path& p) { writeFile(p, std::string(5000, '\x5a') + "this is no database"); }},
        {"ShortGarbage", [](const fs::path& p) { writeFile(p, "cash=5"); }},
        {"ForeignDatabase",
         [](const fs::path& p) {
             // A sound SQLite database with a table that is not the store's. It must be kept aside
             // for its owner, not written into.
             runSql(p, "CREATE TABLE scores (name TEXT, points INT); INSERT INTO scores VALUES ('x', 1)");
         }},
        {"OurIdButNoTable",
         [](const fs::path& p) { runSql(p, "PRAGMA application_id = 1396788310; CREATE TABLE other (x)"); }},
        {"NewerVersion",
         [](const fs::path& p) {
             // Starts from a good store and changes only the version number, so the version alone
             // has to make the store refuse it.
             makeStoreWithCash(p);
             runSql(p, "PRAGMA user_version = 2");
         }},
        {"DamagedPages", damagePagesAfterTheFirst},
    };
    return cases;
}

class BrokenStoreTest : public PreferenceStoreTest, public ::testing::WithParamInterface<BrokenCase> {};

// The same result is required for each kind of bad file: one error naming both paths, the old
// bytes kept under the new name, and a working, persistent store at the original path.
TEST_P(BrokenStoreTest, IsReportedOnceMovedAsideAndReplaced) {
    GetParam().make(file());
    // Taken before the store opens the file, as the comparison at the end needs the bytes from
    // before the move. The check below keeps a case that failed to write its file from comparing
    // empty with empty.
    const std::string original = readFile(file());
    ASSERT_FALSE(original.empty());
    const fs::path aside = dir_ / "preferences.sqlite.broken-1";
    {
        PreferenceStore store(file(), log_);
        ASSERT_EQ(log_.count(LogLevel::Error), 1u) << dumpLog(log_);
        // Together with the error count this rules out extra lines at other levels too.
        EXPECT_EQ(log_.lines().size(), 1u) << dumpLog(log_);
        EXPECT_TRUE(log_.contains(LogLevel::Error, file().string()));
        EXPECT_TRUE(log_.contains(LogLevel::Error, aside.string()));
        EXPECT_TRUE(store.isPersistent());
        // The NewerVersion file does hold cash, at 900, so this also shows that nothing is carried
        // over from a file that was set aside.
        EXPECT_FALSE(store.hasKey("cash"));
        store.setInt("cash", 5);
    }
    // Compared as a whole but not printed: the bytes are unreadable by design.
    EXPECT_TRUE(readFile(aside) == original) << "the file moved aside differs from what was there";
    Session next(file());
    EXPECT_EQ(next.store.getInt("cash"), 5);
    // A silent second open shows that the replacement is itself a good store and is not moved
    // aside in its turn.
    EXPECT_TRUE(next.log.lines().empty()) << dumpLog(next.log);
}

INSTANTIATE_TEST_SUITE_P(Files, BrokenStoreTest, ::testing::ValuesIn(brokenCases()),
                         [](const ::testing::TestParamInfo<BrokenCase>& info) { return info.param.name; });

TEST_F(PreferenceStoreTest, BrokenStoreCompanionsMoveWithIt) {
    // SQLite finds the -wal and -shm files by the main file's name. Left behind, they would sit
    // beside the new database as if they belonged to it, so they have to move as well. Their
    // suffix goes after ".broken-1", which keeps the three names matched as a set.
    writeFile(file(), "garbage main file");
    writeFile(dir_ / "preferences.sqlite-wal", "garbage wal");
    writeFile(dir_ / "preferences.sqlite-shm", "garbage shm");
    PreferenceStore store(file(), log_);
    EXPECT_EQ(log_.count(LogLevel::Error), 1u) << dumpLog(log_);
    EXPECT_EQ(readFile(dir_ / "preferences.sqlite.broken-1"), "garbage main file");
    EXPECT_EQ(readFile(dir_ / "preferences.sqlite.broken-1-wal"), "garbage wal");
    EXPECT_EQ(readFile(dir_ / "preferences.sqlite.broken-1-shm"), "garbage shm");
    store.setInt("cash", 1);
    EXPECT_EQ(store.getInt("cash"), 1);
}

TEST_F(PreferenceStoreTest, AnEarlierBrokenCopyIsNeverReplaced) {
    writeFile(file(), "first garbage");
    { PreferenceStore store(file(), log_); }
    // Overwrites the good replacement that the first store made, so the second open meets a new
    // broken file while broken-1 is already taken. The number has to go up to 2 instead of
    // replacing the earlier copy.
    writeFile(file(), "second garbage");
    { PreferenceStore store(file(), log_); }
    EXPECT_EQ(log_.count(LogLevel::Error), 2u) << dumpLog(log_);
    EXPECT_EQ(readFile(dir_ / "preferences.sqlite.broken-1"), "first garbage");
    EXPECT_EQ(readFile(dir_ / "preferences.sqlite.broken-2"), "second garbage");
}

// Something at or above the store's path that SQLite cannot open as a file. make returns the path
// because the obstacle is the parent folder in one case and the path itself in the other.
struct UnopenableCase {
    const char* name;
    std::function<fs::path(const fs::path& dir)> make;  // returns the store path
};

class UnopenableStoreTest : public PreferenceStoreTest,
                            public ::testing::WithParamInterface<UnopenableCase> {};

// With no file to use, the store must still read, save and erase for the rest of the session. It
// reports the problem once, when it opens.
TEST_P(UnopenableStoreTest, FallsBackToMemory) {
    const fs::path path = GetParam().make(dir_);
    PreferenceStore store(path, log_);
    ASSERT_EQ(log_.count(LogLevel::Error), 1u) << dumpLog(log_);
    EXPECT_TRUE(log_.contains(LogLevel::Error, path.string()));
    EXPECT_TRUE(log_.contains(LogLevel::Error, "memory"));
    EXPECT_FALSE(store.isPersistent());

    EXPECT_EQ(store.getInt("cash", 8), 8);
    store.setInt("cash", 20);
    store.setFloat("volume", 0.5f);
    EXPECT_EQ(store.getInt("cash"), 20);
    EXPECT_EQ(store.getFloat("volume"), 0.5f);
    store.deleteAll();
    EXPECT_FALSE(store.hasKey("cash"));
    // Still one error after several writes and an erase: running in memory is not reported again
    // for each change.
    EXPECT_EQ(log_.count(LogLevel::Error), 1u) << dumpLog(log_);
    // Nothing was moved or created beside what blocked the store.
    EXPECT_FALSE(fs::exists(path.string() + ".broken-1"));
}

INSTANTIATE_TEST_SUITE_P(
    Paths, UnopenableStoreTest,
    ::testing::Values(UnopenableCase{"FolderIsAFile",
                                     [](const fs::path& dir) {
                                         writeFile(dir / "data", "a file where the folder should be");
                                         return dir / "data" / "preferences.sqlite";
                                     }},
                      UnopenableCase{"PathIsAFolder",
                                     [](const fs::path& dir) {
                                         // The folder inside keeps this one from being empty, so
                                         // it stands for something with contents that must stay
                                         // where it is.
                                         fs::create_directories(dir / "preferences.sqlite" / "inside");
                                         return dir / "preferences.sqlite";
                                     }}),
    [](const ::testing::TestParamInfo<UnopenableCase>& info) { return info.param.name; });

// Every file in the folder with its bytes; a -shm only by name, as SQLite rewrites its index when reading.
std::map<std::string, std::string> folderContents(const fs::path& dir) {
    // A sorted map, because directory iteration has no fixed order and two snapshots have to
    // compare equal when nothing changed. A -shm keeps its entry with no bytes, so one that
    // appears or vanishes is still noticed.
    std::map<std::string, std::string> contents;
    for (const fs::directory_entry& entry : fs::directory_iterator(dir)) {
        const std::string name = entry.path().filename().string();
        contents[name] = name.ends_with("-shm") ? "" : readFile(entry.path());
    }
    return contents;
}

// A store with values, as a cleanly closed session leaves it, or with its last commits still in the -wal
// as a session killed before its close leaves it.
void makeStoreWithValues(const fs::path& path, bool commitsInLog) {
    // Shared by both ways of ending the session, so the two kinds of file differ in how they were
    // left and not in what was saved.
    const auto fill = [&path] {
        Log log = quietLog();
        PreferenceStore store(path, log);
        store.setInt("cash", 900);
        store.setFloat("volume", 0.75f);
        store.setInt("level.3.unlocked", 1);
        return store;
    };
    if (!commitsInLog) {
        // The returned store is an unused temporary, destroyed at the end of this statement, so
        // the file is closed before the helper returns.
        fill();
        return;
    }
    // The open store has to vanish without its destructor, since a clean close would move the
    // commits from the -wal into the main file. Ending a child with _exit does that without
    // touching the test process.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        PreferenceStore store = fill();
        _exit(0);  // no close, no checkpoint
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    // Proves that the setup worked: with an empty -wal the case would quietly repeat the cleanly
    // closed one.
    ASSERT_GT(fs::file_size(path.string() + "-wal"), 0u);
}

// How writing is blocked, how the earlier session ended, and the file name. The name has a
// default, so most cases give just the first two.
struct UnwritableCase {
    WriteBlocker blocker;
    bool commitsInLog;
    // Characters that end or escape the file part of a SQLite URI, and one outside ASCII.
    const char* fileName = "preferences.sqlite";
};

// gtest finds this by argument-dependent lookup and uses it to describe the parameter in its
// output, in place of a dump of the struct's bytes. It has to stay in the struct's namespace for
// that.
void PrintTo(const UnwritableCase& c, std::ostream* out) {
    *out << toString(c.blocker) << (c.commitsInLog ? ", commits in the -wal" : "") << ", " << c.fileName;
}

class UnwritableStoreTest : public PreferenceStoreTest,
                            public ::testing::WithParamInterface<UnwritableCase> {};

// A good store that cannot be written must still be read. Its values are loaded, the session goes
// on in memory, and the disk stays as it was.
TEST_P(UnwritableStoreTest, RunsOnWhatItReadAndSavesNothing) {
    const fs::path path = dir_ / GetParam().fileName;
    makeStoreWithValues(path, GetParam().commitsInLog);
    // Taken after the store is built and before writing is blocked, so any later difference comes
    // from the store under test.
    const auto before = folderContents(dir_);
    {
        BlockedWrites block(GetParam().blocker, path);
        // Some blockers cannot be set up on some systems or for some users; the test is then
        // skipped with the reason given, not failed.
        if (!block.unavailable().empty()) {
            GTEST_SKIP() << block.unavailable();
        }
        // Declared after the block, so it is destroyed first and even its closing happens while
        // writes are still blocked.
        PreferenceStore store(path, log_);
        ASSERT_EQ(log_.lines().size(), 1u) << dumpLog(log_);
        EXPECT_EQ(log_.count(LogLevel::Error), 1u) << dumpLog(log_);
        EXPECT_TRUE(log_.contains(LogLevel::Error, path.string()));
        EXPECT_TRUE(log_.contains(LogLevel::Error, "cannot be written")) << dumpLog(log_);
        EXPECT_TRUE(log_.contains(LogLevel::Error, "memory")) << dumpLog(log_);
        EXPECT_FALSE(store.isPersistent());
        // In the cases with commits in the -wal these values were never moved to the main file, so
        // reading the main file alone would miss them.
        EXPECT_EQ(store.getInt("cash"), 900);
        EXPECT_EQ(store.getFloat("volume"), 0.75f);
        EXPECT_EQ(store.getInt("level.3.unlocked"), 1);

        // The session runs on in memory, and nothing more is said about it.
        int changes = 0;
        store.setObserver([&](const StoreChange&) { ++changes; });
        store.setInt("cash", 1200);
        store.setFloat("volume", 0.25f);
        store.setInt("bought", 1);
        EXPECT_EQ(store.getInt("cash"), 1200);
        EXPECT_EQ(store.getFloat("volume"), 0.25f);
        EXPECT_EQ(store.getInt("bought"), 1);
        store.deleteAll();
        EXPECT_FALSE(store.hasKey("cash"));
        // Three saves and one erase. The observer hears of changes made in memory just as it does
        // of saved ones.
        EXPECT_EQ(changes, 4);
        EXPECT_EQ(log_.lines().size(), 1u) << dumpLog(log_);
    }
    // Nothing was written, moved aside or left beside it.
    EXPECT_TRUE(folderContents(dir_) == before);
    // Opened once the block is gone. It must find 900 and not 1200, and its empty log shows that
    // the file works as a normal store again.
    Session next(path);
    EXPECT_EQ(next.store.getInt("cash"), 900);
    EXPECT_EQ(next.store.getFloat("volume"), 0.75f);
    EXPECT_FALSE(next.store.hasKey("bought"));
    EXPECT_TRUE(next.log.lines().empty()) << dumpLog(next.log);
}

// The odd name guards the path handling: placed unescaped in a SQLite URI, it would end at the
// question mark and point to a file called "pre".
INSTANTIATE_TEST_SUITE_P(
    Blockers, UnwritableStoreTest,
    ::testing::Values(UnwritableCase{WriteBlocker::ImmutableFile, false},
                      UnwritableCase{WriteBlocker::ImmutableFile, true},
                      UnwritableCase{WriteBlocker::ImmutableFile, false, "pre?fs#1%41 \xC3\xA9.sqlite"},
                      UnwritableCase{WriteBlocker::ReadOnlyMount, false},
                      UnwritableCase{WriteBlocker::ReadOnlyMount, true},
                      UnwritableCase{WriteBlocker::PermissionBits, false},
                      UnwritableCase{WriteBlocker::PermissionBits, true}),
    [](const ::testing::TestParamInfo<UnwritableCase>& info) {
        // Test names in a suite must be unique, so each difference adds its own suffix; without
        // "OddName" two ImmutableFile cases would share a name. The file name is compared as a
        // string_view because comparing the raw pointers would compare addresses.
        return std::string(toString(info.param.blocker)) + (info.param.commitsInLog ? "CommitsInLog" : "") +
               (std::string_view(info.param.fileName) != "preferences.sqlite" ? "OddName" : "");
    });

class UnmovableGarbageTest : public PreferenceStoreTest,
                             public ::testing::WithParamInterface<WriteBlocker> {};

// Combines two troubles: the file is no database, and the blocked writes keep it from being
// renamed. The store must not claim to have moved it, and has to run in memory.
TEST_P(UnmovableGarbageTest, IsReportedOnceAndTheSessionRunsInMemory) {
    writeFile(file(), "cash=5");
    BlockedWrites block(GetParam(), file());
    if (!block.unavailable().empty()) {
        GTEST_SKIP() << block.unavailable();
    }
    PreferenceStore store(file(), log_);
    ASSERT_EQ(log_.lines().size(), 1u) << dumpLog(log_);
    EXPECT_TRUE(log_.contains(LogLevel::Error, "could not be moved aside")) << dumpLog(log_);
    EXPECT_TRUE(log_.contains(LogLevel::Error, "memory")) << dumpLog(log_);
    EXPECT_FALSE(store.isPersistent());
    // The file's text looks like a saved value but must not be read as one.
    EXPECT_FALSE(store.hasKey("cash"));
    store.setInt("cash", 20);
    EXPECT_EQ(store.getInt("cash"), 20);
    EXPECT_EQ(log_.lines().size(), 1u) << dumpLog(log_);
    block.lift();
    // The store is still open with cash at 20 in memory, and the file must hold its original six
    // bytes.
    EXPECT_EQ(readFile(file()), "cash=5");
}

INSTANTIATE_TEST_SUITE_P(Blockers, UnmovableGarbageTest,
                         ::testing::Values(WriteBlocker::ImmutableFile, WriteBlocker::ReadOnlyMount,
                                           WriteBlocker::PermissionBits),
                         [](const ::testing::TestParamInfo<WriteBlocker>& info) {
                             return toString(info.param);
                         });

TEST(PreferenceStoreDefaultPath, FollowsXdgDataHome) {
    // An empty optional means the variable is not set at all, which is a different case from one
    // set to an empty string.
    struct Case {
        std::optional<std::string> xdg;
        std::optional<std::string> home;
        std::string expected;
    };
    // An absolute XDG_DATA_HOME wins, with or without a trailing slash and even when HOME is
    // unset. A relative one is ignored, as the XDG rules ask, and the path falls back to
    // .local/share under HOME. With no usable HOME it falls back to passwordHome().
    const std::vector<Case> cases = {
        {"/data/xdg", "/home/ann", "/data/xdg/salvo/preferences.sqlite"},
        {"/data/xdg/", "/home/ann", "/data/xdg/salvo/preferences.sqlite"},
        {std::nullopt, "/home/ann", "/home/ann/.local/share/salvo/preferences.sqlite"},
        {"", "/home/ann", "/home/ann/.local/share/salvo/preferences.sqlite"},
        {"relative/data", "/home/ann", "/home/ann/.local/share/salvo/preferences.sqlite"},
        {"./data", "/home/ann", "/home/ann/.local/share/salvo/preferences.sqlite"},
        {std::nullopt, std::nullopt, passwordHome() + "/.local/share/salvo/preferences.sqlite"},
        {std::nullopt, "", passwordHome() + "/.local/share/salvo/preferences.sqlite"},
        {"/data/xdg", std::nullopt, "/data/xdg/salvo/preferences.sqlite"},
    };
    ScopedEnv env;
    for (const Case& c : cases) {
        // Both variables are set for each row, unset ones included, so nothing carries over from
        // the row before.
        env.set("XDG_DATA_HOME", c.xdg);
        env.set("HOME", c.home);
        EXPECT_EQ(PreferenceStore::defaultPath(), fs::path(c.expected))
            << "XDG_DATA_HOME=" << c.xdg.value_or("(unset)") << " HOME=" << c.home.value_or("(unset)");
    }
}

// A read from a pipe may return fewer bytes than asked, say 3 of 4, so this goes on until the
// buffer is full. It returns false on an error or once all write ends are closed. The buffer may
// then be partly filled, so callers use it only after true.
bool readExactly(int fd, void* buffer, std::size_t size) {
    auto* bytes = static_cast<char*>(buffer);
    while (size > 0) {
        const ssize_t got = ::read(fd, bytes, size);
        if (got <= 0) {
            return false;
        }
        bytes += got;
        size -= static_cast<std::size_t>(got);
    }
    return true;
}

// Checks durability: once setInt has returned, its value must survive a SIGKILL of the process.
// The child counts upwards and reports each number after saving it, and the parent compares the
// last report with what the file holds.
TEST_F(PreferenceStoreTest, WriterKilledMidBurstLosesNoReturnedWrite) {
    // Kill after different numbers of writes so the kill lands at different points of a write.
    for (const int writesBeforeKill : {60, 97, 151}) {
        // Each round has its own pipe and child but the same store file, so later rounds also open
        // a store whose last writer was killed.
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // Only store work here, then _exit: the child must not run gtest's or the parent's teardown.
            ::close(fds[0]);
            Log log = quietLog();
            PreferenceStore store(file(), log);
            // Goes on from the stored value, so the numbers keep rising over the rounds; the first
            // round starts at 0 + 1 = 1.
            for (int32_t value = store.getInt("counter") + 1;; ++value) {
                store.setInt("counter", value);
                // Sent only after setInt has returned, so a number in the pipe stands for a
                // finished write. The order must not change, or the lower bound checked at the end
                // would no longer hold.
                if (::write(fds[1], &value, sizeof value) != sizeof value) {
                    _exit(2);
                }
            }
        }
        ::close(fds[1]);
        // The parent has closed its own write end just above. If it kept that open, the draining
        // loop after the kill would never see the end of the pipe and would hang.
        int32_t lastReturned = -1;
        int reported = 0;
        int32_t value = 0;
        // The count is tested first, so no further value is read once the target is reached.
        while (reported < writesBeforeKill && readExactly(fds[0], &value, sizeof value)) {
            lastReturned = value;
            ++reported;
        }
        ::kill(child, SIGKILL);
        // Values already in the pipe were returned before the kill too.
        while (readExactly(fds[0], &value, sizeof value)) {
            lastReturned = value;
        }
        ::close(fds[0]);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        // The child has to have died from the signal. An ordinary exit, such as status 2 after a
        // failed pipe write, would mean that no write was interrupted.
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
            << "writer ended early, status " << status;
        ASSERT_EQ(reported, writesBeforeKill);

        Session next(file());
        EXPECT_EQ(next.log.count(LogLevel::Error), 0u) << dumpLog(next.log);
        EXPECT_TRUE(next.store.isPersistent());
        EXPECT_EQ(integrityCheck(file()), "ok");
        // If the last number drained is 75, the file may hold 75 or 76. The kill can land after 76
        // was committed but before it was reported. Holding 74 would mean a lost write, and 77 is
        // out of reach because 76 has to be reported first.
        const int32_t stored = next.store.getInt("counter", -1);
        // At most the one write that was under way when the kill came is there beyond the last reported.
        EXPECT_GE(stored, lastReturned);
        EXPECT_LE(stored, lastReturned + 1);
    }
    EXPECT_FALSE(fs::exists(dir_ / "preferences.sqlite.broken-1"));
}

TEST_F(PreferenceStoreTest, CopiesOfTheGameStartingAtOnceAllOpenTheFreshStore) {
    // Each round the copies are let go at the same moment on a store that does not exist yet: one creates
    // it while the others are checking it or switching it to write-ahead logging.
    constexpr int Copies = 4;
    for (int round = 0; round < 20; ++round) {
        // Clears the whole folder, companion files included, so each round really starts without a
        // store.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        // Used as a starting signal and never written to. The children wait in read, which returns
        // for all of them when the last write end closes. Each child therefore closes its
        // inherited copy first, or it would keep itself and the others waiting for ever.
        int start[2];
        ASSERT_EQ(pipe(start), 0);
        std::vector<pid_t> copies;
        for (int copy = 0; copy < Copies; ++copy) {
            const pid_t child = fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                ::close(start[1]);
                char go = 0;
                (void)::read(start[0], &go, 1);  // returns when the parent closes its end
                Log log = quietLog();
                PreferenceStore store(file(), log);
                // One key per copy, so a write lost to another copy shows up as a missing key.
                store.setInt("copy." + std::to_string(copy), copy);
                // Any log line counts as a failure here, and so does falling back to memory:
                // losing the race must be invisible to the player. Failed checks in a child do not
                // reach the parent's results, so the exit status carries the answer and stderr the
                // details.
                if (!log.lines().empty() || !store.isPersistent()) {
                    std::fputs(dumpLog(log).c_str(), stderr);
                    _exit(1);
                }
                _exit(0);
            }
            copies.push_back(child);
        }
        ::close(start[0]);
        ::close(start[1]);
        // All copies have to finish before the file is opened again, since the checks below expect
        // each one's value.
        for (const pid_t child : copies) {
            int status = 0;
            ASSERT_EQ(waitpid(child, &status, 0), child);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
                << "round " << round << ": status " << status;
        }
        Session next(file());
        for (int copy = 0; copy < Copies; ++copy) {
            // The default of -1 matters for copy 0, whose saved value is 0 and would otherwise
            // look the same as a missing key.
            EXPECT_EQ(next.store.getInt("copy." + std::to_string(copy), -1), copy) << "round " << round;
        }
        EXPECT_FALSE(fs::exists(dir_ / "preferences.sqlite.broken-1")) << "round " << round;
        // Stops at the first bad round, so its messages are not buried under those of the rounds
        // after it.
        if (HasFailure()) {
            break;
        }
    }
}

TEST_F(PreferenceStoreTest, FailedWriteIsLoggedAndLeavesTheOldValue) {
    makeStoreWithCash(file());
    // 1 << 20 is 1,048,576 bytes, four times the 262,144 byte limit set below, so this key cannot
    // fit whatever the file already holds.
    const std::string bigKey(1 << 20, 'k');
    // The size limit and the signal setting apply to a whole process, so they are changed in a
    // child and the test process keeps its own.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // A file size limit stands in for a full disk: the 1 MiB key cannot reach the log file.
        signal(SIGXFSZ, SIG_IGN);
        Log log = quietLog();
        PreferenceStore store(file(), log);
        int changes = 0;
        store.setObserver([&](const StoreChange&) { ++changes; });
        rlimit limit{};
        getrlimit(RLIMIT_FSIZE, &limit);
        // Just the soft limit is lowered. The hard limit stays, which lets the child raise the
        // soft one again without special rights.
        const rlim_t unlimited = limit.rlim_cur;
        limit.rlim_cur = 256 * 1024;
        // Set after the store is open, so the limit hits the save and not the opening. With
        // SIGXFSZ ignored, a write past the limit fails with an error instead of ending the
        // process.
        setrlimit(RLIMIT_FSIZE, &limit);
        store.setInt(bigKey, 1);
        // The failed save must give one error, no observer call and no trace of the key, and the
        // older value must still be readable through the same store.
        bool ok = log.count(LogLevel::Error) == 1 && log.contains(LogLevel::Error, "could not save") &&
                  changes == 0 && store.getInt("cash") == 900 && !store.hasKey(bigKey);
        // Once there is room again the store takes writes again.
        limit.rlim_cur = unlimited;
        setrlimit(RLIMIT_FSIZE, &limit);
        store.setInt("cash", 950);
        // Still one error, and one change: the observer heard of the save that worked and not of
        // the one that failed.
        ok = ok && log.count(LogLevel::Error) == 1 && changes == 1;
        if (!ok) {
            std::fputs(dumpLog(log).c_str(), stderr);
        }
        _exit(ok ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // Tells a crash from a failed check: a child ended by a signal stops the test here, while a
    // check that failed in the child shows as exit status 1 below.
    ASSERT_TRUE(WIFEXITED(status)) << "writer crashed, status " << status;
    EXPECT_EQ(WEXITSTATUS(status), 0);

    // Looks at the file from a new session, to show that the later save reached the disk and that
    // the failed one left nothing behind, not even damage that would be logged on opening.
    Session next(file());
    EXPECT_TRUE(next.log.lines().empty()) << dumpLog(next.log);
    EXPECT_EQ(next.store.getInt("cash"), 950);
    EXPECT_FALSE(next.store.hasKey(bigKey));
    EXPECT_EQ(integrityCheck(file()), "ok");
}

}  // namespace
}  // namespace salvo
