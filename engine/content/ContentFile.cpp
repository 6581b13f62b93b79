#include "engine/content/ContentFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>
#include <system_error>

#include <fmt/format.h>

#include "engine/content/JsonReader.h"

namespace salvo {

namespace {

std::filesystem::path canonicalOrNormal(const std::filesystem::path& path) {
    std::error_code error;
    std::filesystem::path canonical = std::filesystem::weakly_canonical(path, error);
    return error ? path.lexically_normal() : canonical;
}

std::string tooLargeMessage() {
    return fmt::format("expected a file of at most {} MiB", MaxContentFileBytes / (1024u * 1024u));
}

const std::string Unreadable = "expected a readable file: it is missing or cannot be opened";

// "expected a regular file, not a named pipe", for what stat() says the path is.
std::string notRegular(mode_t mode) {
    std::string_view kind = "a special file";
    if (S_ISDIR(mode)) {
        kind = "a folder";
    } else if (S_ISFIFO(mode)) {
        kind = "a named pipe";
    } else if (S_ISSOCK(mode)) {
        kind = "a socket";
    } else if (S_ISCHR(mode) || S_ISBLK(mode)) {
        kind = "a device";
    }
    return fmt::format("expected a regular file, not {}", kind);
}

// Closes the file descriptor it holds (none when negative).
class OpenFile {
  public:
    explicit OpenFile(int descriptor) : descriptor_(descriptor) {}
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;
    ~OpenFile() {
        if (descriptor_ >= 0) {
            ::close(descriptor_);
        }
    }
    int descriptor() const { return descriptor_; }

  private:
    int descriptor_;
};

// The bytes of a regular file of at most MaxContentFileBytes, or nothing with the reason in errors.
std::optional<std::string> readRegularFile(const std::filesystem::path& file, const std::string& name,
                                           std::vector<ContentError>& errors) {
    const auto refuse = [&](std::string message) -> std::optional<std::string> {
        errors.push_back({name, "", std::move(message)});
        return std::nullopt;
    };
    // Anything but a regular file is refused before it is opened: opening a named pipe for reading waits
    // for a writer, perhaps forever; a device may never end, and opening one may act on it.
    struct stat info {};
    if (::stat(file.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
        return refuse(notRegular(info.st_mode));
    }
    // Should the path have become a pipe since, O_NONBLOCK keeps the open from waiting, and what was opened
    // is checked again.
    const OpenFile in(::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (in.descriptor() < 0 || ::fstat(in.descriptor(), &info) != 0) {
        return refuse(Unreadable);
    }
    if (!S_ISREG(info.st_mode)) {
        return refuse(notRegular(info.st_mode));
    }
    const std::string tooLarge = tooLargeMessage();
    const auto size = static_cast<std::uintmax_t>(info.st_size);
    if (size > MaxContentFileBytes) {
        return refuse(fmt::format("{}; this one has {} bytes", tooLarge, size));
    }
    // Read to the end and stop past the limit: the file may grow while it is read.
    std::string text;
    text.reserve(static_cast<std::size_t>(size));
    char chunk[64 * 1024];
    for (;;) {
        const ssize_t got = ::read(in.descriptor(), chunk, sizeof chunk);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            return refuse("expected a readable file: reading it failed");
        }
        if (got == 0) {
            return text;
        }
        text.append(chunk, static_cast<std::size_t>(got));
        if (text.size() > MaxContentFileBytes) {
            return refuse(tooLarge);
        }
    }
}

}  // namespace

std::string withoutId(const Json::exception& error) {
    std::string what = error.what();
    if (const std::size_t end = what.find("] ");
        what.starts_with("[json.exception") && end != std::string::npos) {
        what.erase(0, end + 2);
    }
    return what;
}

std::string contentFileName(const std::filesystem::path& contentDir, const std::filesystem::path& file) {
    std::filesystem::path dir = canonicalOrNormal(contentDir);
    if (!dir.has_filename()) {
        dir = dir.parent_path();  // "content/" names the same folder as "content"
    }
    const std::filesystem::path relative = canonicalOrNormal(file).lexically_relative(dir);
    if (relative.empty() || *relative.begin() == "..") {
        return file.generic_string();
    }
    return (dir.filename() / relative).generic_string();
}

std::optional<Json> readContentFile(const std::filesystem::path& file, const std::string& name,
                                    std::vector<ContentError>& errors) {
    const std::optional<std::string> text = readRegularFile(file, name, errors);
    if (!text) {
        return std::nullopt;
    }
    return parseContentText(*text, name, errors);
}

std::optional<Json> parseContentText(std::string_view text, const std::string& name,
                                     std::vector<ContentError>& errors) {
    if (text.size() > MaxContentFileBytes) {
        errors.push_back({name, "", tooLargeMessage()});
        return std::nullopt;
    }
    try {
        std::vector<std::string> duplicates;
        Json document = readJson(text, duplicates);
        for (const std::string& pointer : duplicates) {
            errors.push_back({name, pointer, "expected each key once in an object"});
        }
        return document;
    } catch (const Json::parse_error& error) {
        errors.push_back(
            {name, "", fmt::format("expected valid JSON; at byte {}: {}", error.byte, withoutId(error))});
    } catch (const Json::exception& error) {
        // Numbers too large for a double ("1e400") are refused after parsing, without a position.
        errors.push_back({name, "", "expected valid JSON; " + withoutId(error)});
    }
    return std::nullopt;
}

}  // namespace salvo
