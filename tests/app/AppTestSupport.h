#pragma once
// What the command-line tests share: a temporary folder of their own, running a command in-process or the
// built program with its output captured, and reading a trace file back.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/CommandLine.h"

namespace salvo::testing {

// A fresh folder under the system's temporary folder, removed with everything in it at the end of the test.
class TempDir {
  public:
    TempDir() {
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        path_ = std::filesystem::temp_directory_path() /
                ("salvo-" + std::string(test != nullptr ? test->name() : "test") + "-" +
                 std::to_string(getpid()));
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }
    ~TempDir() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::string file(const std::string& name) const { return (path_ / name).string(); }
    std::string write(const std::string& name, const std::string& text) const {
        std::ofstream(path_ / name, std::ios::binary) << text;
        return file(name);
    }

  private:
    std::filesystem::path path_;
};

struct CommandResult {
    int exitCode = -1;
    std::string out;
    std::string err;
};

inline CommandResult runSalvo(const std::vector<std::string>& args) {
    std::ostringstream out;
    std::ostringstream err;
    CommandResult result;
    result.exitCode = runCommandLine(args, out, err);
    result.out = out.str();
    result.err = err.str();
    return result;
}

// The built program itself, run the way a person or CI runs it; its error output goes through a file in
// `dir`. Arguments are quoted for the shell and must not hold a single quote.
inline CommandResult runProgram(const std::vector<std::string>& args, const TempDir& dir) {
    const std::string errFile = dir.file("program-stderr.txt");
    std::string command = std::string("'") + SALVO_BINARY + "'";
    for (const std::string& arg : args) {
        EXPECT_EQ(arg.find('\''), std::string::npos) << arg;
        command += " '" + arg + "'";
    }
    command += " 2>'" + errFile + "'";
    CommandResult result;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        ADD_FAILURE() << "could not start " << command;
        return result;
    }
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) {
        result.out += buffer;
    }
    const int status = pclose(pipe);
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream err(errFile, std::ios::binary);
    std::ostringstream text;
    text << err.rdbuf();
    result.err = text.str();
    return result;
}

inline std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

inline std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Every line of a trace file, parsed; a line that is not JSON fails the test.
inline std::vector<nlohmann::ordered_json> readTrace(const std::string& path) {
    std::vector<nlohmann::ordered_json> events;
    for (const std::string& line : linesOf(readFile(path))) {
        try {
            events.push_back(nlohmann::ordered_json::parse(line));
        } catch (const nlohmann::json::parse_error& e) {
            ADD_FAILURE() << "not JSON: " << line << " (" << e.what() << ")";
        }
    }
    return events;
}

// The trace's events of one kind, in order.
inline std::vector<nlohmann::ordered_json> traceOfKind(const std::string& path, const std::string& kind) {
    std::vector<nlohmann::ordered_json> found;
    for (const nlohmann::ordered_json& event : readTrace(path)) {
        if (event["kind"] == kind) {
            found.push_back(event);
        }
    }
    return found;
}

}  // namespace salvo::testing
