/*
 * Settles on one content folder by trying the candidate places in falling priority, and reports a
 * failure as a message line instead of throwing. contentSearchHere gathers what depends on the
 * running process into a ContentSearch, and findContentFolder works from that struct and the file
 * system, so a search can also be filled in by hand. Whichever candidate is picked goes through
 * checked before it is returned. The help text runs the same search, so it names the folder a run
 * would get.
 */
#include "app/ContentFolder.h"

#include <cstdlib>
#include <fstream>
#include <system_error>

#include <fmt/format.h>

#include "engine/core/LogText.h"

#ifndef SALVO_INSTALLED_CONTENT
// Joined to the program's folder with path's operator/, so an absolute path defined here would
// replace that folder instead of extending it.
#define SALVO_INSTALLED_CONTENT "../share/salvo/content"
#endif

namespace salvo {

namespace {

std::string_view originName(ContentOrigin origin) {
    switch (origin) {
        case ContentOrigin::Option:
            return "from --content";
        case ContentOrigin::Environment:
            return "from SALVO_CONTENT";
        case ContentOrigin::Installed:
            return "installed";
        case ContentOrigin::BuildTree:
            return "the build tree's";
    }
    return "";
}

// The folder named by the build tree's file beside the program, when there is one with a name in it.
std::optional<std::filesystem::path> buildTreeFolder(const std::filesystem::path& programFolder) {
    std::ifstream file(programFolder / BuildTreeContentFile);
    std::string line;
    if (!file || !std::getline(file, line)) {
        return std::nullopt;
    }
    // getline removes the '\n' only, so a file with CRLF line ends leaves a '\r' that would become
    // part of the folder's name.
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t')) {
        line.pop_back();
    }
    if (line.empty()) {
        return std::nullopt;
    }
    // A relative line is resolved against the program's folder, while an absolute one replaces it.
    return programFolder / std::filesystem::path(line);
}

std::variant<ContentFolder, std::string> checked(ContentFolder found) {
    std::error_code ec;
    // An empty path is shown as a pair of quotes, so the message does not have a gap where the
    // folder belongs.
    const std::string shown = found.folder.empty() ? "\"\"" : printableLine(found.folder.string());
    if (!std::filesystem::is_directory(found.folder, ec)) {
        return fmt::format("the content folder {} ({}) does not exist", shown, originName(found.origin));
    }
    if (!std::filesystem::exists(found.folder / "build.json", ec)) {
        return fmt::format("the content folder {} ({}) holds no build list (build.json)", shown,
                           originName(found.origin));
    }
    return found;
}

}  // namespace

ContentSearch contentSearchHere(std::optional<std::string> option) {
    ContentSearch search;
    search.option = std::move(option);
    // Read once, before any thread of the run starts.
    if (const char* value = std::getenv("SALVO_CONTENT"); value != nullptr) {
        search.environment = value;
    }
    std::error_code ec;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", ec);
    // When the link cannot be read the folder stays empty, which findContentFolder takes as not
    // known.
    if (!ec) {
        search.programFolder = program.parent_path();
    }
    return search;
}

std::variant<ContentFolder, std::string> findContentFolder(const ContentSearch& search) {
    // A given option is final: a bad one, even an empty one, is an error and does not fall through
    // to the later places.
    if (search.option) {
        return checked({*search.option, ContentOrigin::Option});
    }
    if (search.environment && !search.environment->empty()) {
        return checked({*search.environment, ContentOrigin::Environment});
    }
    if (search.programFolder.empty()) {
        return std::string(
            "cannot tell where the program is, so found no content folder: name one with "
            "--content DIR or SALVO_CONTENT");
    }
    // The ".." is folded by text alone: /opt/bin with ../share/salvo/content becomes
    // /opt/share/salvo/content.
    const std::filesystem::path installed =
        (search.programFolder / SALVO_INSTALLED_CONTENT).lexically_normal();
    // Being a folder is enough to choose the installed place. If it lacks build.json the search
    // ends in an error and the build tree is not tried.
    if (std::error_code ec; std::filesystem::is_directory(installed, ec)) {
        return checked({installed, ContentOrigin::Installed});
    }
    if (std::optional<std::filesystem::path> tree = buildTreeFolder(search.programFolder)) {
        return checked({tree->lexically_normal(), ContentOrigin::BuildTree});
    }
    return fmt::format(
        "found no content folder: none installed at {} and no build tree's named by {}; name "
        "one with --content DIR or SALVO_CONTENT",
        printableLine(installed.string()),
        printableLine((search.programFolder / BuildTreeContentFile).string()));
}

std::string describeContentFolder(const std::variant<ContentFolder, std::string>& found) {
    if (const ContentFolder* folder = std::get_if<ContentFolder>(&found)) {
        return fmt::format("{} ({})", printableLine(folder->folder.string()), originName(folder->origin));
    }
    return "none: " + std::get<std::string>(found);
}

std::string contentOptionHelp() {
    return "the content folder (default: SALVO_CONTENT, else the installed one beside the program, else the "
           "build tree's; here: " +
           describeContentFolder(findContentFolder(contentSearchHere())) + ")";
}

}  // namespace salvo
