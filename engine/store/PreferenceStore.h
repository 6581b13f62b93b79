#pragma once
// The game's saved progress and settings (cash, unlocked levels, options): named 32-bit ints and floats kept
// in a SQLite file that survives a kill at any moment. A store that cannot be read is moved aside and
// replaced; a store that cannot be opened at all turns into an in-memory one so the game keeps running.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/Log.h"
#include "engine/store/SqliteHandle.h"
#include "engine/store/StoreChange.h"

namespace salvo {

// Where a copy of the store was kept, or why none could be.
struct KeptCopy {
    std::filesystem::path path;  // set when the copy was kept
    std::string error;           // set when it was not
    bool kept() const { return error.empty(); }
};

// One stored value with its key.
struct StoreEntry {
    std::string key;
    bool isFloat = false;
    int32_t intValue = 0;
    float floatValue = 0.f;
};

class PreferenceStore {
  public:
    using Observer = std::function<void(const StoreChange&)>;

    // Opens (or creates, with its folder) the store at `path`; an empty path keeps it in memory only. Never
    // throws for a bad or unopenable file: those are reported in `log`, which must outlive the store.
    PreferenceStore(std::filesystem::path path, Log& log);
    ~PreferenceStore();

    PreferenceStore(const PreferenceStore&) = delete;
    PreferenceStore& operator=(const PreferenceStore&) = delete;
    // A moved-from store may only be destroyed or assigned to.
    PreferenceStore(PreferenceStore&&) noexcept;
    PreferenceStore& operator=(PreferenceStore&&) noexcept;

    // preferences.sqlite in the user's data folder (userDataFolder: `$XDG_DATA_HOME/salvo`, or
    // `~/.local/share/salvo` when XDG_DATA_HOME is unset, empty or relative).
    static std::filesystem::path defaultPath();

    // A key saved with the other type reads as the default, as does a missing key.
    int32_t getInt(std::string_view key, int32_t defaultValue = 0) const;
    float getFloat(std::string_view key, float defaultValue = 0.f) const;
    bool hasKey(std::string_view key) const;
    // Every stored value, in key order (for snapshots and replays of a run).
    std::vector<StoreEntry> entries() const;

    // Each write is on disk when it returns. A failed write is logged and leaves the old value.
    void setInt(std::string_view key, int32_t value);
    void setFloat(std::string_view key, float value);
    void deleteAll();

    // Keeps a copy of every stored value beside the store's file, as the first free `<file>.<label>-<n>`
    // (n from 1), on disk when this returns; an existing file is never replaced. The copy is a store file,
    // so moving it in place of the store's file restores it. A store in memory has no file to keep a copy
    // beside: that is an error like any other, and the caller decides whether to go on.
    KeptCopy keepCopy(std::string_view label) const;

    // Sees every change that took effect, after it did.
    void setObserver(Observer observer) { observer_ = std::move(observer); }

    const std::filesystem::path& path() const { return path_; }
    // False when the store fell back to memory: changes are then lost at exit.
    bool isPersistent() const { return persistent_; }

  private:
    // The kind and raw value saved under the key, if any.
    std::optional<std::pair<int, int64_t>> read(std::string_view key) const;
    bool write(std::string_view key, int kind, int64_t value);
    void notify(StoreChangeKind kind, std::string_view key, int32_t intValue, float floatValue) const;
    void logFailure(std::string_view what) const;

    std::filesystem::path path_;
    Log* log_;
    Observer observer_;
    bool persistent_ = false;
    // The connection is declared first so it is closed after its statements are finalized.
    SqliteConnection db_;
    SqliteStatement select_;
    SqliteStatement upsert_;
    SqliteStatement eraseAll_;
};

}  // namespace salvo
