/*
 * Reads the build list, scenes and templates from the content folder and collects faults as values
 * (file, JSON pointer, message) instead of stopping at the first. A scene name is checked in
 * loadScene and then goes to loadFile, which makes a fresh ContentLoad and takes both the
 * prototype and the errors from it. validateAll runs the same reading over the whole folder and
 * merges the faults into one list. The loader holds just the folder path and a reference to the
 * type registry, so its calls need no order, but the registry must outlive it.
 */
#include "engine/content/SceneLoader.h"

#include <algorithm>
#include <iterator>
#include <map>
#include <set>
#include <system_error>
#include <tuple>

#include <fmt/format.h>

#include "engine/content/ContentFile.h"
#include "engine/content/ContentLoad.h"
#include "engine/content/ContentName.h"
#include "engine/content/JsonPointer.h"

namespace salvo {

namespace {

// The JSON files directly in a folder, sorted so that reports come out the same on every machine. Entries
// that are not regular files are listed too: the reader refuses them, which a designer should hear of.
std::vector<std::filesystem::path> jsonFiles(const std::filesystem::path& dir) {
    std::vector<std::filesystem::path> files;
    // With an error_code the iterator does not throw: a missing folder leaves the list empty, and
    // a failure midway ends the loop with the files found so far.
    std::error_code error;
    for (auto it = std::filesystem::directory_iterator(dir, error);
         !error && it != std::filesystem::directory_iterator(); it.increment(error)) {
        if (it->path().extension() == ".json") {
            files.push_back(it->path());
        }
    }
    std::sort(files.begin(), files.end());
    return files;
}

}  // namespace

std::optional<int> BuildList::indexOf(std::string_view name) const {
    // Names are compared exactly, case included. With scenes {"Demo", "MainMenu"}, "MainMenu"
    // gives 1 and "mainmenu" gives nothing.
    const auto it = std::find(scenes.begin(), scenes.end(), name);
    if (it == scenes.end()) {
        return std::nullopt;
    }
    return static_cast<int>(it - scenes.begin());
}

SceneLoader::SceneLoader(std::filesystem::path contentDir, const TypeRegistry& types)
    : contentDir_(std::move(contentDir)), types_(types) {}

BuildList SceneLoader::readBuildList(std::vector<ContentError>& errors) const {
    const std::filesystem::path path = contentDir_ / "build.json";
    const std::string file = contentFileName(contentDir_, path);
    // The caller's list may already hold faults from elsewhere, so success is judged by growth
    // since this point, not by emptiness.
    const std::size_t before = errors.size();
    const auto report = [&](std::string pointer, std::string message) {
        errors.push_back({file, std::move(pointer), std::move(message)});
    };
    const std::optional<Json> document = readContentFile(path, file, errors);
    if (!document) {
        return {};
    }
    if (!document->is_object()) {
        report("", "expected an object: {\"scenes\": [names]}");
        return {};
    }
    for (auto it = document->begin(); it != document->end(); ++it) {
        if (it.key() != "scenes") {
            std::string pointer = "/";
            // A "/" inside a key would read as a separator in a JSON pointer, so the key is
            // escaped before it is joined on.
            pointer += escapePointerToken(it.key());
            report(std::move(pointer), "expected one of the keys of a build list (scenes)");
        }
    }
    const auto scenes = document->find("scenes");
    if (scenes == document->end()) {
        report("", "expected the key \"scenes\"");
        return {};
    }
    if (!scenes->is_array()) {
        report("/scenes", "expected a list of scene names");
        return {};
    }
    BuildList list;
    for (std::size_t i = 0; i < scenes->size(); ++i) {
        const Json& entry = (*scenes)[i];
        const std::string pointer = fmt::format("/scenes/{}", i);
        // The type test must come first: get_ref throws when the value is not a string.
        if (!entry.is_string() || !isContentName(entry.get_ref<const std::string&>())) {
            report(pointer, "expected " + std::string(SceneNameRule));
            continue;
        }
        const std::string& name = entry.get_ref<const std::string&>();
        if (const std::optional<int> earlier = list.indexOf(name)) {
            report(pointer, fmt::format("expected a scene not listed before ({} is also at /scenes/{})",
                                        Json(name).dump(), *earlier));
            continue;
        }
        std::error_code error;
        // If the file system cannot answer, exists returns false here, so the entry is reported
        // like a missing file.
        if (!std::filesystem::exists(contentDir_ / "scenes" / (name + ".json"), error)) {
            report(pointer, fmt::format("expected a scene with a file (there is no scenes/{}.json)", name));
        }
        // Kept even when its file is missing, so that a later entry of the same name is still
        // reported as a duplicate. The list is refused below in that case anyway.
        list.scenes.push_back(name);
    }
    // A build with a bad entry would shift every build index after it: refuse it whole.
    if (errors.size() != before) {
        return {};
    }
    return list;
}

SceneLoadResult SceneLoader::loadScene(std::string_view name) const {
    if (!isContentName(name)) {
        SceneLoadResult result;
        // There is no file to blame yet, so the refused name itself stands in the file field.
        result.errors.push_back({std::string(name), "", "expected " + std::string(SceneNameRule)});
        return result;
    }
    return loadFile(contentDir_ / "scenes" / (std::string(name) + ".json"));
}

SceneLoadResult SceneLoader::loadFile(const std::filesystem::path& file) const {
    ContentLoad load(contentDir_, types_);
    SceneLoadResult result;
    result.prototype = load.scene(file);
    // Taken after the read, which is what fills them.
    result.errors = load.takeErrors();
    return result;
}

std::vector<ContentError> SceneLoader::validateAll() const {
    std::vector<ContentError> errors;
    // The list itself is dropped; this call is made for the faults it adds.
    readBuildList(errors);
    const auto append = [&](std::vector<ContentError> more) {
        errors.insert(errors.end(), std::make_move_iterator(more.begin()),
                      std::make_move_iterator(more.end()));
    };
    for (const std::filesystem::path& file : jsonFiles(contentDir_ / "scenes")) {
        // loadFile does not check names, so a badly named file is reported here and its content is
        // not read.
        if (!isContentName(file.stem().string())) {
            errors.push_back({contentFileName(contentDir_, file), "",
                              "expected " + std::string(SceneNameRule) + " as the file name"});
            continue;
        }
        append(loadFile(file).errors);
    }
    for (const std::filesystem::path& file : jsonFiles(contentDir_ / "templates")) {
        if (!isContentName(file.stem().string())) {
            errors.push_back({contentFileName(contentDir_, file), "",
                              "expected " + std::string(TemplateNameRule) + " as the file name"});
            continue;
        }
        // Each template gets a load of its own, so the errors taken below come from checking this
        // one.
        ContentLoad load(contentDir_, types_);
        load.checkTemplate(file.stem().string());
        append(load.takeErrors());
    }
    // By file, each file's faults in the order found (grouped rather than stable-sorted: libstdc++ 12's
    // stable_sort uses what clang 19 warns about as deprecated).
    std::map<std::string, std::vector<ContentError>> byFile;
    for (ContentError& error : errors) {
        // The map copies the file name as its key before push_back moves the error away. Faults
        // found in the order scenes/A, templates/E, scenes/B come out as scenes/A, scenes/B,
        // templates/E.
        byFile[error.file].push_back(std::move(error));
    }
    // What is left here has been moved from, so it is cleared before the grouped faults are put
    // back.
    errors.clear();
    for (auto& [file, faults] : byFile) {
        std::move(faults.begin(), faults.end(), std::back_inserter(errors));
    }
    // A template used by several scenes is read once for each of them: report its faults once.
    std::set<std::tuple<std::string, std::string, std::string>> seen;
    // The test also records: emplace fails for a triple seen before, so the first of equal faults
    // stays and later ones go. Two messages at the same pointer are different triples and both
    // stay.
    std::erase_if(errors,
                  [&](const ContentError& e) { return !seen.emplace(e.file, e.pointer, e.message).second; });
    return errors;
}

}  // namespace salvo
