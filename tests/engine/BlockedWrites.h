#pragma once
// Stopping writes to a store file for one test by a means that holds against whoever runs the test: the
// immutable flag (which root cannot write through either), a read-only bind mount of its folder, or
// permission bits (which root ignores). Where the means is not available here, `unavailable()` says why and
// the test skips itself.

#include <fcntl.h>
#include <linux/fs.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <ostream>
#include <string>
#include <system_error>
#include <utility>

namespace salvo::testing {

enum class WriteBlocker {
    ImmutableFile,   // the file only: it cannot be written, renamed or removed; its folder stays writable
    ReadOnlyMount,   // the folder, mounted read-only over itself
    PermissionBits,  // file 0444 in a folder 0555
};

inline const char* toString(WriteBlocker blocker) {
    switch (blocker) {
        case WriteBlocker::ImmutableFile:
            return "ImmutableFile";
        case WriteBlocker::ReadOnlyMount:
            return "ReadOnlyMount";
        case WriteBlocker::PermissionBits:
            return "PermissionBits";
    }
    return "?";
}

inline void PrintTo(WriteBlocker blocker, std::ostream* out) {
    *out << toString(blocker);
}

class BlockedWrites {
  public:
    BlockedWrites(WriteBlocker blocker, std::filesystem::path file)
        : blocker_(blocker), file_(std::move(file)), folder_(file_.parent_path()) {
        switch (blocker_) {
            case WriteBlocker::ImmutableFile:
                unavailable_ = setImmutable(true);
                break;
            case WriteBlocker::ReadOnlyMount:
                unavailable_ = mountReadOnly();
                break;
            case WriteBlocker::PermissionBits:
                unavailable_ = setPermissions();
                break;
        }
        inForce_ = unavailable_.empty();
    }
    ~BlockedWrites() { lift(); }
    BlockedWrites(const BlockedWrites&) = delete;
    BlockedWrites& operator=(const BlockedWrites&) = delete;

    // Empty when the block is in force.
    const std::string& unavailable() const { return unavailable_; }

    void lift() {
        if (!inForce_) {
            return;
        }
        inForce_ = false;
        switch (blocker_) {
            case WriteBlocker::ImmutableFile:
                setImmutable(false);
                break;
            case WriteBlocker::ReadOnlyMount:
                ::umount2(folder_.c_str(), MNT_DETACH);
                break;
            case WriteBlocker::PermissionBits: {
                namespace fs = std::filesystem;
                std::error_code ignored;
                fs::permissions(folder_, fs::perms::owner_all, fs::perm_options::add, ignored);
                fs::permissions(file_, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::add,
                                ignored);
                break;
            }
        }
    }

  private:
    static std::string errnoText(const char* doing) {
        return std::string(doing) + ": " + std::generic_category().message(errno);
    }

    std::string setImmutable(bool on) const {
        const int fd = ::open(file_.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            return errnoText("open for the immutable flag");
        }
        int flags = 0;
        std::string problem;
        if (::ioctl(fd, FS_IOC_GETFLAGS, &flags) != 0) {
            problem = errnoText("the filesystem keeps no file flags");
        } else {
            flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
            if (::ioctl(fd, FS_IOC_SETFLAGS, &flags) != 0) {
                problem = errnoText("setting the immutable flag (needs CAP_LINUX_IMMUTABLE)");
            }
        }
        ::close(fd);
        return problem;
    }

    // The mount is made in a mount namespace of this process's own with private propagation, so no other
    // process sees it and it goes with the process even if the test crashes.
    std::string mountReadOnly() const {
        static const std::string ownNamespace = [] {
            if (::unshare(CLONE_NEWNS) != 0) {
                return errnoText("a mount namespace of its own (needs CAP_SYS_ADMIN, one thread)");
            }
            if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
                return errnoText("private mount propagation");
            }
            return std::string();
        }();
        if (!ownNamespace.empty()) {
            return ownNamespace;
        }
        if (::mount(folder_.c_str(), folder_.c_str(), nullptr, MS_BIND, nullptr) != 0) {
            return errnoText("bind mount");
        }
        if (::mount(nullptr, folder_.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0) {
            std::string problem = errnoText("read-only remount");
            ::umount2(folder_.c_str(), MNT_DETACH);
            return problem;
        }
        return {};
    }

    std::string setPermissions() const {
        namespace fs = std::filesystem;
        if (::geteuid() == 0) {
            return "root ignores permission bits";
        }
        std::error_code ec;
        fs::permissions(file_, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                        fs::perm_options::remove, ec);
        if (!ec) {
            fs::permissions(folder_,
                            fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                            fs::perm_options::remove, ec);
            if (ec) {
                std::error_code ignored;
                fs::permissions(file_, fs::perms::owner_write, fs::perm_options::add, ignored);
            }
        }
        return ec ? "permission bits: " + ec.message() : std::string();
    }

    WriteBlocker blocker_;
    std::filesystem::path file_;
    std::filesystem::path folder_;
    std::string unavailable_;
    bool inForce_ = false;
};

}  // namespace salvo::testing
