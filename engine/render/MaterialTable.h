#pragma once
// The game's materials by name, declared with their default textures in content/materials.json:
//   {"materials": ["Crate", {"name": "Gun_AK", "textures": {"_MainTex": "AK_Default"}}]}
// A name stands for ONE material for the whole run: renderers that name it share it.

#include <cstddef>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/content/ContentError.h"
#include "engine/render/Material.h"
#include "engine/render/TextureLibrary.h"

namespace salvo {

class Engine;

class MaterialTable {
  public:
    static constexpr std::string_view FileName = "materials.json";

    // Materials made here report to the engine and check texture names against the library (either may be
    // null); both must outlive the table.
    explicit MaterialTable(Engine* engine = nullptr, const TextureLibrary* textures = nullptr);

    // Adds the content folder's materials; a missing file adds none. Default textures must be declared in
    // the library; a fault is a content error and leaves that texture out.
    void load(const std::filesystem::path& contentDir, std::vector<ContentError>& errors);

    // Declares a material; nothing when the name is empty or taken.
    Material* add(std::string name, Material::Textures textures = {});
    Material* find(std::string_view name) const;
    bool contains(std::string_view name) const { return find(name) != nullptr; }
    std::size_t size() const { return materials_.size(); }

  private:
    Engine* engine_;
    const TextureLibrary* textures_;
    // Held by pointer: renderers and scripts keep references to materials while others are added.
    std::map<std::string, std::unique_ptr<Material>, std::less<>> materials_;
};

}  // namespace salvo
