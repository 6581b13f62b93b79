#include "app/BuildInfo.h"

#include <string_view>

#include <LinearMath/btScalar.h>
#include <curl/curlver.h>
#include <fmt/format.h>
#include <sqlite3.h>

#include "SalvoCommit.h"

// Set by the build (CMakeLists.txt): the project's version, and Detour's as its Debian package gives it.
#ifndef SALVO_VERSION
#define SALVO_VERSION "unknown"
#endif
#ifndef SALVO_DETOUR_VERSION
#define SALVO_DETOUR_VERSION ""
#endif

namespace salvo {

std::string versionText() {
    const std::string_view commit = SALVO_GIT_COMMIT;
    std::string text = fmt::format("salvo {}{}\n", SALVO_VERSION,
                                   commit.empty() ? std::string() : fmt::format(" (git {})", commit));
    text += "built with:\n";
    // BT_BULLET_VERSION is major * 100 + minor: 324 is 3.24.
    text += fmt::format("  Bullet {}.{:02}\n", BT_BULLET_VERSION / 100, BT_BULLET_VERSION % 100);
    const std::string_view detour = SALVO_DETOUR_VERSION;
    // Detour's headers carry no version: the one shown is the package's the build found it in.
    text += detour.empty() ? std::string("  Detour (version unknown: its headers carry none)\n")
                           : fmt::format("  Detour {} (the librecast-dev package)\n", detour);
    const std::string_view running = sqlite3_libversion();
    text += fmt::format("  SQLite {}{}\n", SQLITE_VERSION,
                        running == SQLITE_VERSION ? std::string() : fmt::format(" (running {})", running));
    text += fmt::format("  libcurl {}\n", LIBCURL_VERSION);
    return text;
}

}  // namespace salvo
