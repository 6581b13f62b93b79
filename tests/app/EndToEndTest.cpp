#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>

#include "AppTestSupport.h"

namespace salvo::testing {
namespace {

// The built program, run the way a person or CI runs it.
TEST(EndToEndTest, TheProgramPlaysTheDemoAndPrintsItsSummary) {
    TempDir dir;
    const std::string store = dir.file("store.sqlite");
    const std::string command = std::string("'") + SALVO_BINARY + "' play --frames 120 --store '" + store +
                                "' 2>'" + dir.file("err.txt") + "'";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string out;
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) {
        out += buffer;
    }
    const int status = pclose(pipe);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << readFile(dir.file("err.txt"));
    EXPECT_EQ(out, "scene Demo | scenes loaded 1 | frames 120 | simulated 2.000 s | errors 0\n");
    EXPECT_THAT(readFile(dir.file("err.txt")), ::testing::HasSubstr("[info] Range: demo run 1"));
    EXPECT_TRUE(std::filesystem::exists(store));
}

}  // namespace
}  // namespace salvo::testing
