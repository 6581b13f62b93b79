/*
 * Reads the declared sound clips from the content folder and keeps them for lookup by name. load
 * checks the entries one at a time, collects faults in the caller's error list and carries on, so
 * one bad entry does not cost the others. Accepted clips go through add, which keeps the list and
 * the name index in step; find goes from name to index to clip.
 */
#include "engine/audio/AudioClips.h"

#include <cmath>

#include <fmt/format.h>

#include "engine/content/ContentFile.h"
#include "engine/content/JsonPointer.h"

namespace salvo {

namespace {

// A relative path that stays inside the content folder.
bool isContentPath(const std::string& text) {
    if (text.empty()) {
        return false;
    }
    const std::filesystem::path path(text);
    // On Windows a path such as "C:click.wav" or "/click.wav" has a root without being absolute,
    // so all three tests are needed.
    if (path.is_absolute() || path.has_root_name() || path.has_root_directory()) {
        return false;
    }
    // Whole path parts are compared: "ui/../click.wav" is refused although it would end up inside,
    // while "a..b.wav" passes.
    for (const std::filesystem::path& part : path) {
        if (part == "..") {
            return false;
        }
    }
    return true;
}

}  // namespace

AudioClips AudioClips::load(const std::filesystem::path& contentDir, std::vector<ContentError>& errors) {
    AudioClips clips;
    const std::filesystem::path file = contentDir / FileName;
    std::error_code error;
    // With the error code given, a failed check does not throw; it counts as no file, so the
    // result is empty and nothing is reported.
    if (!std::filesystem::exists(file, error)) {
        return clips;
    }
    const std::string fileName = contentFileName(contentDir, file);
    const std::optional<Json> data = readContentFile(file, fileName, errors);
    if (!data) {
        return clips;
    }
    const auto report = [&](std::string pointer, std::string message) {
        errors.push_back({fileName, std::move(pointer), std::move(message)});
    };
    if (!data->is_object() || !data->contains("clips") || !(*data)["clips"].is_array()) {
        report("", "expected an object with a list \"clips\"");
        return clips;
    }
    // An unknown key is reported, but the clips are still read.
    for (const auto& [key, value] : data->items()) {
        if (key != "clips") {
            report("/" + escapePointerToken(key), "unknown key (expected only \"clips\")");
        }
    }
    const Json& list = (*data)["clips"];
    for (std::size_t i = 0; i < list.size(); ++i) {
        const Json& entry = list[i];
        JsonPointer at;
        at.push("clips");
        at.push(i);
        if (!entry.is_object()) {
            report(at.text(), "expected a clip: {\"name\": ..., \"length\": ...}");
            continue;
        }
        const auto where = [&](std::string_view key) { return at.text() + "/" + escapePointerToken(key); };
        bool ok = true;
        for (const auto& [key, value] : entry.items()) {
            if (key != "name" && key != "length" && key != "file") {
                report(where(key), "unknown key (expected \"name\", \"length\" or \"file\")");
            }
        }
        AudioClip clip;
        // The type is tested before get, which throws on a mismatch. A missing name is reported at
        // the entry, a wrong one at its value.
        if (!entry.contains("name") || !entry["name"].is_string() ||
            entry["name"].get<std::string>().empty()) {
            report(entry.contains("name") ? where("name") : at.text(), "expected a clip name (a string)");
            ok = false;
        } else {
            clip.name = entry["name"].get<std::string>();
            // Only accepted clips count as declared, so a name whose first entry was refused can
            // still be used by a later one.
            if (clips.contains(clip.name)) {
                report(where("name"), fmt::format("the clip '{}' is declared before", clip.name));
                ok = false;
            }
        }
        if (!entry.contains("length") || !entry["length"].is_number() ||
            !std::isfinite(entry["length"].get<double>()) || !(entry["length"].get<double>() > 0.0)) {
            report(entry.contains("length") ? where("length") : at.text(),
                   "expected the clip's length in seconds (a number > 0)");
            ok = false;
        } else {
            clip.length = entry["length"].get<double>();
        }
        // A bad path does not clear ok: the clip is still declared, with an empty file.
        if (entry.contains("file")) {
            if (!entry["file"].is_string() || !isContentPath(entry["file"].get<std::string>())) {
                report(where("file"), "expected a path inside the content folder (relative, without \"..\")");
            } else {
                clip.file = entry["file"].get<std::string>();
            }
        }
        if (ok) {
            clips.add(std::move(clip));
        }
    }
    return clips;
}

bool AudioClips::add(AudioClip clip) {
    if (clip.name.empty() || byName_.contains(clip.name) || !std::isfinite(clip.length) ||
        !(clip.length > 0.0)) {
        return false;
    }
    // The index is the size before the push (0 for the first clip), and the name is copied before
    // the clip is moved from.
    byName_.emplace(clip.name, clips_.size());
    clips_.push_back(std::make_shared<const AudioClip>(std::move(clip)));
    return true;
}

std::shared_ptr<const AudioClip> AudioClips::find(std::string_view name) const {
    const auto it = byName_.find(name);
    return it != byName_.end() ? clips_[it->second] : nullptr;
}

}  // namespace salvo
