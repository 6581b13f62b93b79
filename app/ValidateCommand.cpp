/*
 * Reads the arguments of the validate command and runs one of three checks: the levels' geometry,
 * the whole content folder, or just the scene files named. The level check is handed over entirely
 * to runLevelValidation(), with its own output and exit code. The other two gather their errors in
 * one list, which is printed at the end with a count of files and decides the exit code.
 */
#include "app/ValidateCommand.h"

#include <filesystem>
#include <variant>

#include <fmt/format.h>

#include "app/CommandArguments.h"
#include "app/ContentFolder.h"
#include "app/LevelValidation.h"
#include "engine/audio/AudioClips.h"
#include "engine/content/SceneLoader.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/render/AssetSystem.h"
#include "game/GameSetup.h"

namespace salvo {

namespace {

constexpr std::string_view Command = "salvo validate";

// The files a check of the whole folder reads: the build list, the asset lists there are and every .json
// entry of scenes/ and templates/ (one that is not a regular file is read only to be refused).
std::size_t contentFileCount(const std::filesystem::path& content) {
    // Starts at 1 for the build list, which is counted without looking for it. With three asset
    // lists, four scenes and two templates the result is 1 + 3 + 4 + 2 = 10.
    std::size_t count = 1;
    for (const char* list : {"sprites.json", "textures.json", "materials.json", "audio/clips.json"}) {
        std::error_code ec;
        count += std::filesystem::exists(content / list, ec) ? 1 : 0;
    }
    for (const char* folder : {"scenes", "templates"}) {
        std::error_code ec;
        // With an error code passed in, a missing folder gives an empty walk instead of an
        // exception and adds nothing. Subfolders are not entered.
        for (const auto& entry : std::filesystem::directory_iterator(content / folder, ec)) {
            if (entry.path().extension() == ".json") {
                ++count;
            }
        }
    }
    return count;
}

}  // namespace

int runValidate(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    std::vector<std::string> files;
    std::string contentText;
    CLI::App app{"Checks scene and template files without running them.", std::string(Command)};
    bool levels = false;
    std::string pictureText;
    app.add_option(
        "FILE", files,
        "scene files to check (default: the whole content folder); with --levels, scene names of the "
        "build list (default: every level scene)");
    CLI::Option* contentOption =
        app.add_option("--content", contentText, contentOptionHelp())->type_name("DIR");
    app.add_flag("--levels", levels,
                 "prove the level scenes playable in their geometry: start poses, spawn points, agents, "
                 "waypoints, triggers and hostages on the navigation mesh and reached by a walk");
    CLI::Option* pictureOption =
        app.add_option("--picture", pictureText, "with --levels: draw each failing level from above into DIR")
            ->type_name("DIR");
    if (std::optional<int> exit = parseCommandArguments(app, args, out, err)) {
        return *exit;
    }
    // Asks whether the option was given, not whether its text is filled, so that --picture with an
    // empty text reaches the message of its own below.
    if (pictureOption->count() > 0 && !levels) {
        return badArguments(err, Command, "--picture needs --levels");
    }
    if (pictureOption->count() > 0 && pictureText.empty()) {
        return badArguments(err, Command, "--picture: expected a folder, not the empty text");
    }
    // With --levels the same arguments are scene names from the build list, not paths, so looking
    // for them on disk would refuse valid names. CLI::ExistingFile returns an empty text when the
    // file is there.
    if (!levels) {
        for (const std::string& file : files) {
            if (const std::string problem = CLI::ExistingFile(file); !problem.empty()) {
                return badArguments(err, Command, fmt::format("FILE: {} (see {} --help)", problem, Command));
            }
        }
    }
    const std::optional<std::filesystem::path> chosen =
        chosenContentFolder(*contentOption, contentText, err, Command);
    if (!chosen) {
        return ExitBadArguments;
    }
    const std::filesystem::path& content = *chosen;
    if (levels) {
        // Stays empty without --picture, which tells the level check that no drawings are wanted.
        std::optional<std::filesystem::path> pictures;
        if (pictureOption->count() > 0) {
            pictures = pictureText;
        }
        return runLevelValidation(content, files, pictures, out, err);
    }

    TypeRegistry types;
    // The registry is filled before the loader that works with it is put to use.
    registerAllTypes(types);
    const SceneLoader loader(content, types);
    std::vector<ContentError> errors;
    std::size_t checked = 0;
    // Without named files the whole folder is checked, asset lists included; with named files the
    // asset lists are left alone.
    if (files.empty()) {
        errors = loader.validateAll();
        checked = contentFileCount(content);
        // The asset lists the scenes name things from: sprites, textures, materials and audio clips.
        const std::vector<ContentError> assets = AssetSystem::validate(content);
        errors.insert(errors.end(), assets.begin(), assets.end());
        // Called for the errors it reports into the list; what it loads is not used here.
        AudioClips::load(content, errors);
    } else {
        for (const std::string& file : files) {
            // Just the errors of the result are kept. One bad file does not stop the loop, so a
            // single run reports on every file named.
            SceneLoadResult result = loader.loadFile(file);
            errors.insert(errors.end(), result.errors.begin(), result.errors.end());
        }
        // Counts the arguments, so a file named twice is checked and counted twice.
        checked = files.size();
    }
    for (const ContentError& e : errors) {
        out << e.text() << '\n';
    }
    if (errors.empty()) {
        out << fmt::format("ok: {} file(s)\n", checked);
        return ExitOk;
    }
    out << fmt::format("{} error(s) in {} file(s)\n", errors.size(), checked);
    return ExitFailed;
}

}  // namespace salvo
