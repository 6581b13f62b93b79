#pragma once
// Reads the designer's scene and template files and checks everything in them before anything runs:
// unknown component types and fields, wrong value types, references that point nowhere, operations that
// do not exist. A file with any error yields no prototype; every error found is listed.
//
// Layout of the content folder:
//   build.json            {"scenes": ["Demo", "MainMenu", ...]}  the build list; position = build index
//   scenes/<Name>.json    one scene; its name is its file name without ".json"
//   templates/<Name>.json one template: {"object": <object>}
//
// A scene file:  {"objects": [<object>, ...]}
// An object:
//   {"id": "door1",                 optional, unique in its file; how references name the object
//    "name": "Door",                default: the id, or "GameObject"
//    "tag": "Untagged", "layer": 0 (0..31), "active": true,
//    "position": [0,0,0], "rotation": [0,0,0] (Euler degrees), "scale": [1,1,1],
//    "components": [{"type": "Door", "enabled": true, "fields": {"speed": 2.5, "target": "door2"}}],
//    "children": [<object>, ...]}
// A template instance, in place of an object:
//   {"template": "Enemy", "id": "e1", "name": ..., "tag": ..., "layer": ..., "active": ..., "position": ...,
//    "rotation": ..., "scale": ...,     (each optional; they replace the template root's values)
//    "overrides": {"": {"Health": {"hp": 50}}, "gun": {"Weapon": {"ammo": 5}}}}
//   "overrides" maps an object id inside the template ("" for its root) to component types on that object
//   and the field values to set there.
// References (object and component fields, event targets, object arguments):
//   "door1"             the object with that id in this file
//   "e1/gun"            the object with id "gun" inside the template instance "e1"
//   "template:Enemy"    the template itself, kept hidden for copies made at run time
//   null                no object
// Component fields name an object; the reference is to the first component of the field's type there.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/content/ContentError.h"
#include "engine/scene/Prototype.h"

namespace salvo {

class TypeRegistry;

struct BuildList {
    std::vector<std::string> scenes;

    // The build index of a scene, if the build has it.
    std::optional<int> indexOf(std::string_view name) const;
};

struct SceneLoadResult {
    std::optional<Prototype> prototype;  // set only when there were no errors
    std::vector<ContentError> errors;
};

class SceneLoader {
  public:
    SceneLoader(std::filesystem::path contentDir, const TypeRegistry& types);

    const std::filesystem::path& contentDir() const { return contentDir_; }

    // Reads build.json; a missing or bad build list is reported and yields an empty list.
    BuildList readBuildList(std::vector<ContentError>& errors) const;
    // Loads scenes/<name>.json. The name must be one of the build list (which also keeps it inside the
    // content folder); the caller checks that.
    SceneLoadResult loadScene(std::string_view name) const;
    // Loads a scene file at any path (for validation of a file named on the command line, and tests).
    SceneLoadResult loadFile(const std::filesystem::path& file) const;
    // Checks build.json, every scene file in scenes/ and every template in templates/.
    std::vector<ContentError> validateAll() const;

  private:
    std::filesystem::path contentDir_;
    const TypeRegistry& types_;
};

}  // namespace salvo
