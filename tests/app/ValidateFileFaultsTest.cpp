/*
 * Runs the validate command on things it must refuse: JSON text with a NUL byte in it, a named
 * pipe, and a folder whose name ends in .json. Each test lays out a small content folder and
 * checks it two ways, as a whole through --content and by the bad file's own path, because the two
 * reports name the file differently and count different numbers of files.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "AppTestSupport.h"
#include "tests/engine/WithinDeadline.h"

namespace salvo::testing {
namespace {

using namespace std::string_literals;

// A content folder named "content" with a build list of the scenes given, in a fresh temp folder.
class BadContent {
  public:
    // The text goes into the JSON array as it is, so the caller supplies the quotes: "\"Pipe\""
    // gives {"scenes": ["Pipe"]}.
    explicit BadContent(const std::string& scenes) {
        std::filesystem::create_directories(content() / "scenes");
        dir_.write("content/build.json", "{\"scenes\": [" + scenes + "]}");
    }
    std::filesystem::path content() const { return dir_.path() / "content"; }
    std::string write(const std::string& relative, const std::string& text) const {
        return dir_.write("content/" + relative, text);
    }

  private:
    TempDir dir_;
};

const std::string NulByte =
    "invalid character: a NUL byte (JSON text holds none; a string writes it as \\u0000)";

TEST(ValidateCommandTest, ANulByteRefusesTheFileAtItsPlace) {
    const BadContent folder("\"Trailing\"");
    // The library would stop at the NUL and find a whole, valid scene before it.
    const std::string scene = folder.write("scenes/Trailing.json", "{\"objects\": []}\0garbage"s);
    // The text before the NUL is 15 bytes long, so the NUL is byte 16, counted from one. The s
    // suffix on the scene's literal matters: without it the string would end at the NUL and the
    // file would be valid.
    const std::string error =
        "(root): expected valid JSON; at byte 16: parse error at line 1, column 16: " + NulByte;

    // The build list is counted as well: build.json and the scene make two files.
    const CommandResult all = runSalvo({"validate", "--content", folder.content().string()});
    EXPECT_EQ(all.exitCode, 1);
    EXPECT_EQ(all.out, "content/scenes/Trailing.json: " + error + "\n1 error(s) in 2 file(s)\n");

    const CommandResult named = runSalvo({"validate", scene});
    EXPECT_EQ(named.exitCode, 1);
    EXPECT_EQ(named.out, scene + ": " + error + "\n1 error(s) in 1 file(s)\n");
}

// A named pipe would block the reader until something wrote to it: forever, in a check.
TEST(ValidateCommandTest, WhatIsNotARegularFileIsRefusedWithOneLine) {
    const BadContent folder("\"Pipe\"");
    const std::string pipe = (folder.content() / "scenes" / "Pipe.json").string();
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    std::filesystem::create_directories(folder.content() / "templates" / "Folder.json");
    const std::string notRegular = ": (root): expected a regular file, not a ";

    // The callback returns an empty string when the report is right and otherwise the text to
    // show. The three files are build.json, the pipe and the folder.
    expectWithinDeadline([&]() -> std::string {
        const CommandResult all = runSalvo({"validate", "--content", folder.content().string()});
        const std::string expected = "content/scenes/Pipe.json" + notRegular + "named pipe\n" +
                                     "content/templates/Folder.json" + notRegular + "folder\n" +
                                     "2 error(s) in 3 file(s)\n";
        return all.exitCode == 1 && all.out == expected ? "" : "the folder gave:\n" + all.out;
    });
    expectWithinDeadline([&]() -> std::string {
        const CommandResult named = runSalvo({"validate", pipe});
        const std::string expected = pipe + notRegular + "named pipe\n1 error(s) in 1 file(s)\n";
        return named.exitCode == 1 && named.out == expected ? "" : "the named file gave:\n" + named.out;
    });
}

}  // namespace
}  // namespace salvo::testing
