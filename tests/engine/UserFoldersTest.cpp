/*
 * Checks where the user's data and cache folders land for different settings of three environment
 * variables. A table lists the variables and both expected paths, and one loop applies each row
 * and asks for both folders. The rows cover variables that are unset, empty, relative or absolute.
 */
#include "engine/core/UserFolders.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "tests/engine/ScopedEnv.h"

namespace salvo::testing {
namespace {

namespace fs = std::filesystem;

// An empty optional means the variable is unset, which is a different case from one set to an
// empty string.
struct FolderCase {
    std::optional<std::string> dataHome;   // XDG_DATA_HOME
    std::optional<std::string> cacheHome;  // XDG_CACHE_HOME
    std::optional<std::string> home;       // HOME
    std::string data;                      // userDataFolder()
    std::string cache;                     // userCacheFolder()
};

// Each folder reads its own variable only, and each falls back to the same home.
TEST(UserFoldersTest, FollowTheXdgRulesEachWithItsOwnVariable) {
    const std::string pw = passwordHome();
    // Empty and relative values count as unset. A missing or empty HOME falls back to the password
    // entry's home, and HOME is not needed when both folders are given.
    const FolderCase cases[] = {
        {"/srv/data", std::nullopt, "/home/ann", "/srv/data/salvo", "/home/ann/.cache/salvo"},
        {std::nullopt, "/srv/cache/", "/home/ann", "/home/ann/.local/share/salvo", "/srv/cache/salvo"},
        {"", "", "/home/ann", "/home/ann/.local/share/salvo", "/home/ann/.cache/salvo"},
        {"data", "./cache", "/home/ann", "/home/ann/.local/share/salvo", "/home/ann/.cache/salvo"},
        {std::nullopt, std::nullopt, std::nullopt, pw + "/.local/share/salvo", pw + "/.cache/salvo"},
        {std::nullopt, std::nullopt, "", pw + "/.local/share/salvo", pw + "/.cache/salvo"},
        {"/srv/data", "/srv/cache", std::nullopt, "/srv/data/salvo", "/srv/cache/salvo"},
    };
    ScopedEnv env;
    for (const FolderCase& c : cases) {
        // All three are set on each pass, so no value from the row before leaks into this one.
        env.set("XDG_DATA_HOME", c.dataHome);
        env.set("XDG_CACHE_HOME", c.cacheHome);
        env.set("HOME", c.home);
        SCOPED_TRACE("XDG_DATA_HOME=" + c.dataHome.value_or("(unset)") + " XDG_CACHE_HOME=" +
                     c.cacheHome.value_or("(unset)") + " HOME=" + c.home.value_or("(unset)"));
        // Paths compare part by part, so the trailing slash in one row makes no difference.
        EXPECT_EQ(userDataFolder(), fs::path(c.data));
        EXPECT_EQ(userCacheFolder(), fs::path(c.cache));
    }
}

}  // namespace
}  // namespace salvo::testing
