#pragma once
// Where the program's content folder is, found the same way by every command so that an installed, copied
// or packaged program works wherever it is put, and a developer's build finds the source tree's folder.
//
// In order, the first that is given or exists is used:
//   1. --content DIR
//   2. the environment variable SALVO_CONTENT (empty counts as unset)
//   3. the installed place, relative to the running program: <program's folder>/../share/salvo/content
//      (the relative path is the install layout's, SALVO_INSTALLED_CONTENT)
//   4. the build tree's: the folder named by <program's folder>/salvo-content.txt, which the build writes
//      beside the program it builds (one line, the source tree's content folder); it is not installed.
// The folder used must be a folder holding a build list (build.json); otherwise the command stops with one
// line before anything runs.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace salvo {

enum class ContentOrigin { Option, Environment, Installed, BuildTree };

struct ContentFolder {
    std::filesystem::path folder;
    ContentOrigin origin = ContentOrigin::Option;
};

struct ContentSearch {
    std::optional<std::string> option;       // --content, when given
    std::optional<std::string> environment;  // SALVO_CONTENT, when set
    std::filesystem::path programFolder;     // the folder of the running program; empty: not known
};

// The beside-the-program file a build tree points to its content folder with.
inline constexpr std::string_view BuildTreeContentFile = "salvo-content.txt";

// The search this process makes: SALVO_CONTENT from the environment and the folder of the running program
// (from /proc/self/exe, links resolved, so a program run through a link still finds its own content).
ContentSearch contentSearchHere(std::optional<std::string> option = std::nullopt);

// The folder the search settles on, checked; or the problem line (without the command's name) when it
// does not exist, holds no build list, or no place was found.
std::variant<ContentFolder, std::string> findContentFolder(const ContentSearch& search);

// The folder as the help text shows it, e.g. "/usr/share/salvo/content (installed)"; or the problem.
std::string describeContentFolder(const std::variant<ContentFolder, std::string>& found);

// The --content option's help text, naming the folder a run without it would use.
std::string contentOptionHelp();

}  // namespace salvo
