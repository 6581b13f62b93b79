#pragma once
// The shared part of the salvo commands' argument handling: parsing with CLI11 into one clear line on a
// bad argument, usage on --help, and the exit codes every command uses.

#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include <CLI/CLI.hpp>

namespace salvo {

inline constexpr int ExitOk = 0;
inline constexpr int ExitFailed = 1;        // the command ran and found errors
inline constexpr int ExitBadArguments = 2;  // nothing was run

// Parses the arguments that follow the command's name. Returns an exit code when the command must stop
// here: ExitOk after printing usage for --help, ExitBadArguments after one line on `err`.
std::optional<int> parseCommandArguments(CLI::App& app, const std::vector<std::string>& args,
                                         std::ostream& out, std::ostream& err);

// Prints "salvo <command>: <problem>" on one line and gives ExitBadArguments.
int badArguments(std::ostream& err, std::string_view command, std::string_view problem);

}  // namespace salvo
