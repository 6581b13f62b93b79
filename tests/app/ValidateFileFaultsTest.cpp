#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "AppTestSupport.h"

namespace salvo::testing {
namespace {

using namespace std::string_literals;

// A content folder named "content" with a build list of the scenes given, in a fresh temp folder.
class BadContent {
  public:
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
    const std::string error =
        "(root): expected valid JSON; at byte 16: parse error at line 1, column 16: " + NulByte;

    const CommandResult all = runSalvo({"validate", "--content", folder.content().string()});
    EXPECT_EQ(all.exitCode, 1);
    EXPECT_EQ(all.out, "content/scenes/Trailing.json: " + error + "\n1 error(s) in 2 file(s)\n");

    const CommandResult named = runSalvo({"validate", scene});
    EXPECT_EQ(named.exitCode, 1);
    EXPECT_EQ(named.out, scene + ": " + error + "\n1 error(s) in 1 file(s)\n");
}

}  // namespace
}  // namespace salvo::testing
