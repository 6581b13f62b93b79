#include "engine/core/UserFolders.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <vector>

namespace salvo {

namespace {

std::optional<std::filesystem::path> homeFolder() {
    if (const char* home = std::getenv("HOME"); home && *home) {
        return home;
    }
    // 16 KiB holds any real password entry; a larger one is treated as no entry.
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir &&
        *found->pw_dir) {
        return found->pw_dir;
    }
    return std::nullopt;
}

// The XDG base folder named by `variable`, else `belowHome` under the home, or under the stand-in home
// `homeless` gives when there is none.
std::filesystem::path baseFolder(const char* variable, const std::filesystem::path& belowHome,
                                 std::filesystem::path (*homeless)()) {
    if (const char* xdg = std::getenv(variable); xdg && *xdg && std::filesystem::path(xdg).is_absolute()) {
        return xdg;
    }
    // The stand-in is asked for only when needed: the working folder cannot be named once it is deleted.
    const std::optional<std::filesystem::path> home = homeFolder();
    return (home ? *home : homeless()) / belowHome;
}

}  // namespace

std::filesystem::path userDataFolder() {
    return baseFolder("XDG_DATA_HOME", std::filesystem::path(".local") / "share",
                      [] { return std::filesystem::current_path(); }) /
           "salvo";
}

std::filesystem::path userCacheFolder() {
    return baseFolder("XDG_CACHE_HOME", ".cache", [] { return std::filesystem::temp_directory_path(); }) /
           "salvo";
}

}  // namespace salvo
