/*
 * Checks that readContentFile reads a regular file through a link and turns down pipes, folders,
 * devices, sockets and missing paths with an exact message. Each case makes its path inside one
 * scratch folder that lasts as long as the test, and then the read goes through
 * expectWithinDeadline, since opening a pipe can block. The document and its errors are flattened
 * into one string, so a case is a single text comparison.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "engine/content/ContentFile.h"
#include "tests/engine/WithinDeadline.h"

namespace salvo::testing {
namespace {

// A fresh folder of the test's own under the system's temporary folder.
class Scratch {
  public:
    Scratch() {
        // The process id keeps test processes running side by side out of each other's folders.
        // There is no current test info outside a running test, so a Scratch has to be made in a
        // test's body.
        path_ = std::filesystem::path(::testing::TempDir()) /
                ("salvo-content-file-" + std::to_string(getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Process ids come round again, and mkfifo or create_symlink would fail on a name left
        // from an earlier run.
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }
    ~Scratch() {
        // The overload with an error code reports failure instead of throwing; an exception
        // leaving a destructor would end the whole test program.
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    // A copy would remove the folder while the other one still used it.
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;

    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

  private:
    std::filesystem::path path_;
};

// What readContentFile gave, as one line per error, or "read" when it gave a document.
std::string outcome(const std::filesystem::path& file) {
    std::vector<ContentError> errors;
    const std::optional<Json> document = readContentFile(file, "f.json", errors);
    // Errors are added even when there is a document, so a bare "read" also proves that no error
    // was reported.
    std::string lines = document ? "read\n" : "";
    for (const ContentError& e : errors) {
        lines += e.text() + "\n";
    }
    return lines;
}

struct KindCase {
    std::string what;
    std::function<std::filesystem::path(const Scratch&)> make;
    std::string expected;
};

TEST(ContentFileTest, AnythingButARegularFileIsRefusedWithoutBlocking) {
    const Scratch scratch;
    // Nobody opens the pipe for writing, so a plain blocking open for reading would wait for ever.
    // The check is an EXPECT because ASSERT needs a function that returns void.
    const auto fifo = [](const Scratch& s, const std::string& name) {
        const std::filesystem::path path = s / name;
        EXPECT_EQ(mkfifo(path.c_str(), 0600), 0) << std::strerror(errno);
        return path;
    };
    const std::vector<KindCase> cases = {
        {"a named pipe", [&](const Scratch& s) { return fifo(s, "pipe.json"); },
         "f.json: (root): expected a regular file, not a named pipe\n"},
        {"a link to a named pipe",
         [&](const Scratch& s) {
             const std::filesystem::path link = s / "link.json";
             std::filesystem::create_symlink(fifo(s, "linked-pipe.json"), link);
             return link;
         },
         "f.json: (root): expected a regular file, not a named pipe\n"},
        {"a folder",
         [](const Scratch& s) {
             std::filesystem::create_directory(s / "folder.json");
             return s / "folder.json";
         },
         "f.json: (root): expected a regular file, not a folder\n"},
        {"a device", [](const Scratch&) { return std::filesystem::path("/dev/null"); },
         "f.json: (root): expected a regular file, not a device\n"},
        {"a socket",
         [](const Scratch& s) {
             const std::filesystem::path path = s / "socket.json";
             const int listener = socket(AF_UNIX, SOCK_STREAM, 0);
             sockaddr_un address{};
             address.sun_family = AF_UNIX;
             // The address starts zeroed and the copy leaves the last byte alone, so the path
             // stays terminated. It has to fit in sun_path for the bound name to be the one
             // returned.
             std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
             EXPECT_EQ(bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0)
                 << std::strerror(errno);
             close(listener);  // the socket file stays
             return path;
         },
         "f.json: (root): expected a regular file, not a socket\n"},
        {"a link to a regular file",
         [](const Scratch& s) {
             // The unnamed stream closes at the end of this statement, so the text is in the file
             // before anyone reads it.
             std::ofstream(s / "plain.json") << R"({"objects": []})";
             std::filesystem::create_symlink(s / "plain.json", s / "plain-link.json");
             return s / "plain-link.json";
         },
         "read\n"},
        {"nothing there", [](const Scratch& s) { return s / "missing.json"; },
         "f.json: (root): expected a readable file: it is missing or cannot be opened\n"},
    };
    for (const KindCase& c : cases) {
        SCOPED_TRACE(c.what);
        const std::filesystem::path path = c.make(scratch);
        expectWithinDeadline([&]() -> std::string {
            const std::string found = outcome(path);
            return found == c.expected ? "" : "gave:\n" + found;
        });
    }
}

}  // namespace
}  // namespace salvo::testing
