#pragma once
// The shared part of the salvo commands' argument handling: parsing with CLI11 into one clear line on a
// bad argument, usage on --help, and the exit codes every command uses.

#include <cstdint>
#include <filesystem>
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

// Numbers on the command line are plain decimal: an optional '-', digits, and for a real number an optional
// fraction (".5", "2.", "2.5") and exponent ("1e-3"). Nothing else is a number: no hex ("0x10"), no
// "inf" or "nan", no '+', no digit separators, no spaces, nothing after it, not the empty text.
// Each gives nothing for text that is not such a number or whose value does not fit (int64, double).
std::optional<std::int64_t> parseWholeNumber(std::string_view text);
std::optional<double> parseDecimalNumber(std::string_view text);

// Prints "salvo <command>: <problem>" on one line and gives ExitBadArguments.
int badArguments(std::ostream& err, std::string_view command, std::string_view problem);

// The content folder a command runs on: the value of its --content option when that was given, else the
// usual search (app/ContentFolder.h). A problem is one line on `err`, as badArguments, and no folder.
std::optional<std::filesystem::path> chosenContentFolder(const CLI::Option& contentOption,
                                                         const std::string& given, std::ostream& err,
                                                         std::string_view command);

}  // namespace salvo
