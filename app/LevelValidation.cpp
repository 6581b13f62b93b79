/*
 * Checks level scenes one after another, prints what is found and sums it up in the exit code. The
 * scenes come from the caller or, when none are named, from the checker's own list. Errors,
 * warnings and levels are added up over all scenes, and failed levels are drawn on request.
 * Findings go to out, while bad arguments and failed drawings go to err.
 */
#include "app/LevelValidation.h"

#include <fmt/format.h>

#include "app/CommandArguments.h"
#include "app/LevelPicture.h"
#include "game/levelcheck/LevelChecker.h"

namespace salvo {

namespace {

constexpr std::string_view Command = "salvo validate";

}  // namespace

int runLevelValidation(const std::filesystem::path& content, const std::vector<std::string>& scenes,
                       const std::optional<std::filesystem::path>& pictures, std::ostream& out,
                       std::ostream& err) {
    LevelChecker checker(content);
    std::vector<ContentError> errors;
    std::vector<std::string> chosen = scenes;
    if (chosen.empty()) {
        // Listing the scenes can itself find errors. They are printed before any scene is checked
        // and start the count: 2 here and 1 in a scene end as "3 error(s)".
        chosen = checker.levelScenes(errors);
    } else {
        for (const std::string& scene : chosen) {
            // All names are tested before the first check, so a mistyped last name stops the
            // command before it has printed any results.
            if (!checker.inBuild(scene)) {
                return badArguments(
                    err, Command,
                    fmt::format("{} is not a scene of the build list of {}", scene, content.string()));
            }
        }
    }
    std::size_t warnings = 0;
    int levels = 0;
    for (const ContentError& e : errors) {
        out << e.text() << '\n';
    }
    std::size_t errorCount = errors.size();
    for (const std::string& scene : chosen) {
        const LevelSceneCheck check = checker.check(scene);
        for (const ContentError& e : check.errors) {
            out << e.text() << '\n';
        }
        for (const ContentError& w : check.warnings) {
            // Prints a copy with the prefix in the message, so warnings share the layout of errors
            // and the checker's result stays as it was.
            out << ContentError{w.file, w.pointer, "warning: " + w.message}.text() << '\n';
        }
        if (pictures) {
            for (const CheckedLevel& level : check.checked) {
                if (!level.failed) {
                    continue;
                }
                std::string problem;
                const std::filesystem::path file =
                    drawLevelPicture(*pictures, scene, level, checker.mesh(), problem);
                if (file.empty()) {
                    // A picture that cannot be written is reported but not counted: the exit code
                    // speaks of the levels alone.
                    err << fmt::format("{}: no picture of level {} of {}: {}\n", Command, level.level, scene,
                                       problem);
                } else {
                    out << fmt::format("picture of level {} of {}: {}\n", level.level, scene, file.string());
                }
            }
        }
        errorCount += check.errors.size();
        warnings += check.warnings.size();
        levels += check.levels;
    }
    const std::string warned = warnings > 0 ? fmt::format(", {} warning(s)", warnings) : std::string();
    // Warnings appear in the line but do not change the result.
    if (errorCount == 0) {
        out << fmt::format("ok: {} level(s) of {} scene(s){}\n", levels, chosen.size(), warned);
        return ExitOk;
    }
    out << fmt::format("{} error(s) in {} level(s) of {} scene(s){}\n", errorCount, levels, chosen.size(),
                       warned);
    return ExitFailed;
}

}  // namespace salvo
