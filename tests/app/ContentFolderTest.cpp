/*
 * Checks how the program settles on its content folder: --content first, then SALVO_CONTENT, then
 * the installed folder, then the folder named by a text file in the build tree. The first place
 * that is named or present decides; if it turns out to be unusable, the answer is a problem line
 * and no later place is tried. Most tests call the search directly on a temporary tree, and a
 * later one goes through the commands themselves with the environment variable set. That variable
 * belongs to the whole process, so it has to be put back afterwards.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "AppTestSupport.h"
#include "app/ContentFolder.h"

namespace salvo::testing {
namespace {

using ::testing::ContainsRegex;
using ::testing::HasSubstr;
using ::testing::StartsWith;

// An installed tree (PREFIX/bin beside PREFIX/share/salvo/content), a build tree's folder and two folders
// a person might name, each with a build list unless the case says otherwise.
class Places {
  public:
    // Makes just the two folders a program could sit in. The installed content folder is left out
    // on purpose, as the tests need to see the search both without it and with it.
    Places() {
        std::filesystem::create_directories(dir_.path() / "prefix" / "bin");
        std::filesystem::create_directories(dir_.path() / "build");
    }
    // This and the three functions after it only build paths; nothing exists there until content()
    // is called.
    std::filesystem::path bin() const { return dir_.path() / "prefix" / "bin"; }
    std::filesystem::path build() const { return dir_.path() / "build"; }
    std::filesystem::path installed() const { return dir_.path() / "prefix" / "share" / "salvo" / "content"; }
    std::filesystem::path folder(const std::string& name) const { return dir_.path() / name; }

    // Makes a content folder and returns its path, so a call can stand inside an expression.
    // Passing false leaves out build.json, which gives a folder that exists but cannot be used.
    std::filesystem::path content(const std::filesystem::path& at, bool buildList = true) const {
        // Creates missing parents as well, which the installed path needs because nothing has made
        // its share/salvo part, and accepts a folder that is already there.
        std::filesystem::create_directories(at);
        if (buildList) {
            // The stream is a temporary, closed at the end of this statement, so the file is
            // complete before any search reads it.
            std::ofstream(at / "build.json") << R"({"scenes": []})";
        }
        return at;
    }
    // Writes the file that names the content folder for a program in the given folder. Opening it
    // truncates it, so a second call replaces the earlier name.
    void pointBuildTree(const std::filesystem::path& from, const std::string& line) const {
        std::ofstream(from / std::string(BuildTreeContentFile)) << line << '\n';
    }

  private:
    TempDir dir_;
};

// Turns either outcome into one string: the folder followed by its origin in brackets, or "none: "
// and the problem. Comparing it checks which folder was chosen and also why.
std::string found(const ContentSearch& search) {
    return describeContentFolder(findContentFolder(search));
}

// Adds the places from the weakest to the strongest, so each check shows the new one winning while
// the weaker ones are still there. The three values of a search are the --content option, the
// SALVO_CONTENT value and the program's folder.
TEST(ContentFolderTest, TheFirstPlaceGivenOrPresentIsUsedInOrder) {
    const Places at;
    const std::filesystem::path option = at.content(at.folder("option"));
    const std::filesystem::path environment = at.content(at.folder("environment"));
    const std::filesystem::path source = at.content(at.folder("source"));
    // Both program folders name the same source, so bin has a fallback that the installed folder
    // must beat later.
    at.pointBuildTree(at.bin(), source.string());
    at.pointBuildTree(at.build(), source.string());

    // Nothing installed yet: the build tree's file is all there is.
    EXPECT_EQ(found({std::nullopt, std::nullopt, at.build()}), source.string() + " (the build tree's)");
    EXPECT_EQ(found({std::nullopt, std::nullopt, at.bin()}), source.string() + " (the build tree's)");
    at.content(at.installed());
    // The same search as two lines up; only the installed folder is new, so it must come before
    // the build tree's.
    EXPECT_EQ(found({std::nullopt, std::nullopt, at.bin()}), at.installed().string() + " (installed)");
    // An empty SALVO_CONTENT is taken as unset, as a shell's `SALVO_CONTENT= salvo` means.
    EXPECT_EQ(found({std::nullopt, "", at.bin()}), at.installed().string() + " (installed)");
    EXPECT_EQ(found({std::nullopt, environment.string(), at.bin()}),
              environment.string() + " (from SALVO_CONTENT)");
    EXPECT_EQ(found({option.string(), environment.string(), at.bin()}),
              option.string() + " (from --content)");
    // A relative name in the build tree's file is taken from the program's folder.
    at.pointBuildTree(at.build(), "../source");
    // From the build folder, "../source" leads to its sibling. The expected text has no "..", so
    // the path must come back normalised.
    EXPECT_EQ(found({std::nullopt, std::nullopt, at.build()}), source.string() + " (the build tree's)");
}

// Every problem names the folder and where its name came from. An empty --content is an error,
// unlike an empty SALVO_CONTENT, because the option was given explicitly.
TEST(ContentFolderTest, AFolderThatIsMissingOrHasNoBuildListIsOneProblemLine) {
    const Places at;
    const std::filesystem::path empty = at.content(at.folder("empty"), false);
    const std::string missing = at.folder("missing").string();
    at.pointBuildTree(at.build(), missing);  // the source tree moved after the build
    struct Case {
        ContentSearch search;
        std::string problem;
    };
    // Several rows share the missing path, so the origin in brackets is what tells them apart. The
    // row for bin has neither an installed folder nor a build tree file, so its message lists both
    // places looked at and the two ways to name one.
    const std::vector<Case> cases = {
        {{missing, std::nullopt, at.build()},
         "the content folder " + missing + " (from --content) does not exist"},
        {{"", std::nullopt, at.build()}, "the content folder \"\" (from --content) does not exist"},
        {{std::nullopt, missing, at.build()},
         "the content folder " + missing + " (from SALVO_CONTENT) does not exist"},
        {{empty.string(), std::nullopt, at.build()},
         "the content folder " + empty.string() + " (from --content) holds no build list (build.json)"},
        {{std::nullopt, std::nullopt, at.build()},
         "the content folder " + missing + " (the build tree's) does not exist"},
        {{std::nullopt, std::nullopt, at.bin()},
         "found no content folder: none installed at " + at.installed().string() +
             " and no build tree's named by " + (at.bin() / "salvo-content.txt").string() +
             "; name one with --content DIR or SALVO_CONTENT"},
        {{std::nullopt, std::nullopt, ""}, "cannot tell where the program is"},
    };
    for (const Case& each : cases) {
        const std::variant<ContentFolder, std::string> result = findContentFolder(each.search);
        // Has to stop the test on failure, since std::get on the next line throws if a folder was
        // found.
        ASSERT_TRUE(std::holds_alternative<std::string>(result)) << describeContentFolder(result);
        EXPECT_THAT(std::get<std::string>(result), StartsWith(each.problem));
    }
    // An installed folder without its build list is a broken install, not a reason to look further.
    at.content(at.installed(), false);
    // Gives bin a usable build tree folder, so the result below can only be a refusal to fall
    // back, not a lack of alternatives.
    at.pointBuildTree(at.bin(), at.content(at.folder("source")).string());
    EXPECT_EQ(found({std::nullopt, std::nullopt, at.bin()}),
              "none: the content folder " + at.installed().string() +
                  " (installed) holds no build list (build.json)");
}

// SALVO_CONTENT set for one test, restored after it.
class ContentVariable {
  public:
    // The old value is copied into a string before the variable is changed, because setenv may
    // invalidate the pointer that getenv returned.
    explicit ContentVariable(const std::string& value) {
        if (const char* old = std::getenv("SALVO_CONTENT"); old != nullptr) {
            old_ = old;
        }
        setenv("SALVO_CONTENT", value.c_str(), 1);
    }
    // A variable that was not set before is removed rather than left empty, so the tests that
    // follow see the same environment as before.
    ~ContentVariable() {
        if (old_) {
            setenv("SALVO_CONTENT", old_->c_str(), 1);
        } else {
            unsetenv("SALVO_CONTENT");
        }
    }
    // A copy would restore the variable a second time, possibly over a value set in between.
    ContentVariable(const ContentVariable&) = delete;
    ContentVariable& operator=(const ContentVariable&) = delete;

  private:
    // Empty means the variable was not set at all, which differs from being set to an empty
    // string.
    std::optional<std::string> old_;
};

// The first half expects the build tree's folder, so it needs SALVO_CONTENT unset or empty where
// the tests are run; a value there would win.
TEST(ContentFolderTest, EveryCommandUsesTheFolderFoundAndShowsItInItsHelp) {
    // The program built here finds the source tree's content through the file the build puts beside it.
    const std::string source = std::filesystem::path(SALVO_CONTENT_DIR).lexically_normal().string();
    for (const char* command : {"play", "validate", "replay"}) {
        const CommandResult help = runSalvo({command, "--help"});
        EXPECT_EQ(help.exitCode, 0);
        EXPECT_THAT(help.out, HasSubstr("here: " + source + " (the build tree's)")) << command;
    }
    TempDir dir;
    // In force from here to the end of the test. Help must still work with an unusable folder and
    // show the problem in the folder's place.
    const ContentVariable variable(dir.file("nowhere"));
    EXPECT_THAT(runSalvo({"play", "--help"}).out,
                HasSubstr("here: none: the content folder " + dir.file("nowhere") + " (from SALVO_CONTENT)"));
    // The file "x" given to `replay` is never mentioned in the error, so the content folder is
    // checked first.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"play", "--frames", "1", "--store", ""}, {"validate"}, {"replay", "x"}}) {
        const CommandResult result = runSalvo(args);
        EXPECT_EQ(result.exitCode, 2) << args.front();
        EXPECT_EQ(result.err, "salvo " + args.front() + ": the content folder " + dir.file("nowhere") +
                                  " (from SALVO_CONTENT) does not exist\n");
        EXPECT_EQ(result.out, "");
    }
    // --content is before SALVO_CONTENT.
    EXPECT_EQ(runSalvo({"validate", "--content", SALVO_CONTENT_DIR}).exitCode, 0);
}

TEST(ContentFolderTest, VersionNamesTheProgramAndTheLibrariesItWasBuiltWith) {
    TempDir dir;
    const CommandResult version = runProgram({"--version"}, dir);
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_THAT(version.out, ContainsRegex("^salvo [0-9]+\\.[0-9]+\\.[0-9]+"));
    // The line break and two spaces tie each name to the start of its own line. Bullet and SQLite
    // are held to major version 3, while Detour and libcurl may show any version.
    for (const char* library : {"\n  Bullet 3.", "\n  Detour ", "\n  SQLite 3.", "\n  libcurl "}) {
        EXPECT_THAT(version.out, HasSubstr(library));
    }
}

}  // namespace
}  // namespace salvo::testing
