#include "engine/store/StoreFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <system_error>
#include <vector>

namespace salvo {

namespace {

constexpr std::string_view SqliteHeader{"SQLite format 3\0", 16};
// Copies kept beside a store (moved aside as broken, or kept before an erase), per kind.
constexpr int MaxCopiesBeside = 1000;

std::string errnoText(int error) {
    return std::generic_category().message(error);
}

std::filesystem::path withSuffix(const std::filesystem::path& path, std::string_view suffix) {
    std::filesystem::path result = path;
    result += std::string(suffix);
    return result;
}

bool anythingAt(const std::filesystem::path& path) {
    std::error_code ec;
    return std::filesystem::symlink_status(path, ec).type() != std::filesystem::file_type::not_found;
}

// 0 on success, else errno. Refuses to replace an existing target, also against a racing writer, where the
// filesystem allows it.
int renameNoReplace(const std::filesystem::path& from, const std::filesystem::path& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
        return 0;
    }
    const int error = errno;
    if (error != EINVAL && error != ENOSYS) {
        return error;
    }
    // Filesystems without the no-replace flag: checking first is the best that is left.
    if (anythingAt(to)) {
        return EEXIST;
    }
    return std::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

}  // namespace

std::optional<StoreFileProblem> storeFileProblem(const std::filesystem::path& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
        return std::nullopt;
    }
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return StoreFileProblem{"the file cannot be opened for reading: " + errnoText(errno)};
    }
    std::array<char, SqliteHeader.size()> header{};
    const ssize_t got = ::read(fd, header.data(), header.size());
    const int readError = errno;
    ::close(fd);
    if (got < 0) {
        return StoreFileProblem{"the file cannot be read: " + errnoText(readError)};
    }
    if (got > 0 && std::string_view(header.data(), static_cast<std::size_t>(got)) != SqliteHeader) {
        return StoreFileProblem{"the file is not a SQLite database"};
    }
    // Asked of the file itself rather than of its permission bits: root passes those, but not an immutable
    // flag or a read-only mount.
    const int writable = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (writable < 0) {
        return StoreFileProblem{"the file cannot be written: " + errnoText(errno), true};
    }
    ::close(writable);
    return std::nullopt;
}

std::optional<std::filesystem::path> freeNameBeside(const std::filesystem::path& path,
                                                    std::string_view label) {
    const std::string prefix = "." + std::string(label) + "-";
    for (int n = 1; n <= MaxCopiesBeside; ++n) {
        std::filesystem::path target = withSuffix(path, prefix + std::to_string(n));
        if (!anythingAt(target) && !anythingAt(withSuffix(target, "-journal")) &&
            !anythingAt(withSuffix(target, "-wal")) && !anythingAt(withSuffix(target, "-shm"))) {
            return target;
        }
    }
    return std::nullopt;
}

MoveAsideResult moveAside(const std::filesystem::path& path) {
    for (int n = 1; n <= MaxCopiesBeside; ++n) {
        const std::filesystem::path target = withSuffix(path, ".broken-" + std::to_string(n));
        if (anythingAt(target) || anythingAt(withSuffix(target, "-wal")) ||
            anythingAt(withSuffix(target, "-shm"))) {
            continue;
        }
        // Companions first: a stray -wal left beside a fresh store of the same name would be taken as its
        // own.
        std::vector<std::string_view> movedCompanions;
        const auto putCompanionsBack = [&] {
            for (const std::string_view companion : movedCompanions) {
                renameNoReplace(withSuffix(target, companion), withSuffix(path, companion));
            }
        };
        for (const std::string_view companion : {std::string_view("-wal"), std::string_view("-shm")}) {
            const std::filesystem::path from = withSuffix(path, companion);
            if (!anythingAt(from)) {
                continue;
            }
            if (const int error = renameNoReplace(from, withSuffix(target, companion)); error != 0) {
                putCompanionsBack();
                return {{}, "could not move " + from.string() + ": " + errnoText(error)};
            }
            movedCompanions.push_back(companion);
        }
        const int error = renameNoReplace(path, target);
        if (error == 0) {
            return {target, {}};
        }
        putCompanionsBack();
        if (error != EEXIST) {
            return {{}, errnoText(error)};
        }
    }
    return {{}, "no free name for a copy beside it"};
}

}  // namespace salvo
