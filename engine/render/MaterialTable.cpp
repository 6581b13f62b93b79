/*
 * Builds the shared materials from the content list and owns them by name. load gathers the valid
 * default textures of each entry and hands them to add, which passes the table's engine and
 * library on to the new material. A faulty texture does not cost the material itself.
 */
#include "engine/render/MaterialTable.h"

#include <array>

#include <fmt/format.h>

#include "engine/render/AssetList.h"
#include "engine/render/TextureLibrary.h"

namespace salvo {

MaterialTable::MaterialTable(Engine* engine, const TextureLibrary* textures)
    : engine_(engine), textures_(textures) {}

void MaterialTable::load(const std::filesystem::path& contentDir, std::vector<ContentError>& errors) {
    static constexpr std::array<std::string_view, 1> Keys = {"textures"};
    const AssetList list = readAssetList(contentDir, FileName, "materials", Keys, errors);
    for (const AssetEntry& entry : list.entries) {
        Material::Textures defaults;
        if (entry.data.contains("textures")) {
            const Json& given = entry.data["textures"];
            if (!given.is_object()) {
                list.report(errors, entry, "textures",
                            "expected an object of texture properties, e.g. {\"_MainTex\": \"Skin_Desert\"}");
            } else {
                for (const auto& [property, texture] : given.items()) {
                    const AssetEntry at{entry.name, {}, entry.pointer + "/textures"};
                    if (!texture.is_string() || texture.get<std::string>().empty()) {
                        list.report(errors, at, property, "expected the name of a texture");
                    } else if (textures_ != nullptr && !textures_->contains(texture.get<std::string>())) {
                        // Without a library this test is skipped and any non-empty name is taken.
                        list.report(errors, at, property,
                                    fmt::format("expected a texture declared in {}; '{}' is not",
                                                TextureLibrary::FileName, texture.get<std::string>()));
                    } else {
                        defaults.emplace(property, texture.get<std::string>());
                    }
                }
            }
        }
        // The result is ignored: a name already in the table keeps its existing material, textures
        // included.
        add(entry.name, std::move(defaults));
    }
}

Material* MaterialTable::add(std::string name, Material::Textures textures) {
    if (name.empty() || materials_.contains(name)) {
        return nullptr;
    }
    // The name is copied here because it is moved into the map key below.
    auto material = std::make_unique<Material>(name, std::move(textures), engine_, textures_);
    // Taken before the unique_ptr is moved from; the material itself stays where it is, so the
    // pointer remains valid.
    Material* added = material.get();
    materials_.emplace(std::move(name), std::move(material));
    return added;
}

Material* MaterialTable::find(std::string_view name) const {
    const auto it = materials_.find(name);
    return it != materials_.end() ? it->second.get() : nullptr;
}

}  // namespace salvo
