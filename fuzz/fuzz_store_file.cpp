// A preference store file as found on disk (damaged, foreign, truncated): opened, read, written.

#include <filesystem>

#include "engine/core/Log.h"
#include "engine/store/PreferenceStore.h"
#include "fuzz/FuzzSupport.h"

using namespace salvo;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto& folder = fuzz::scratchFolder(false);
    const std::filesystem::path store = folder / "store" / "preferences.sqlite";
    // The whole folder goes, not just the database, so a journal SQLite kept beside it for the
    // previous input cannot affect this one.
    std::filesystem::remove_all(store.parent_path());
    fuzz::writeFile("store/preferences.sqlite", fuzz::asText(data, size));
    {
        // Declared before the store that is given it, so the store is destroyed first at the end
        // of the block.
        Log log(nullptr);
        PreferenceStore preferences(store, log);
        (void)preferences.getInt("demo.runs");
        (void)preferences.getFloat("Sensitivity", 1.f);
        (void)preferences.hasKey("levels");
        // Writes follow the reads, which thus meet the input's own contents.
        preferences.setInt("demo.runs", preferences.getInt("demo.runs") + 1);
        preferences.setFloat("Sensitivity", 0.5f);
    }
    return 0;
}
