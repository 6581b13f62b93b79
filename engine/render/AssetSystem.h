#pragma once
// The engine's named assets: the sprites on-screen images show, the textures and the shared materials
// models are drawn with. Read once from the content folder when the system is made; the materials and
// the textures set on them last for the whole run. When a scene loads, every sprite, texture and material
// name its objects' fields hold is checked against what the content declares.

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "engine/content/ContentError.h"
#include "engine/core/EngineSystem.h"
#include "engine/render/MaterialTable.h"
#include "engine/render/SpriteLibrary.h"
#include "engine/render/TextureLibrary.h"

namespace salvo {

class Engine;
class EngineContext;

class AssetSystem : public EngineSystem {
  public:
    // Reads textures.json, sprites.json and materials.json of engine.settings().contentDir. Missing files
    // mean nothing of that kind is declared; each fault in a file is one error line.
    explicit AssetSystem(Engine& engine);
    AssetSystem(const AssetSystem&) = delete;
    AssetSystem& operator=(const AssetSystem&) = delete;

    // The engine's asset system, or null when it runs without one.
    static AssetSystem* of(const EngineContext& engine);

    const TextureLibrary& textures() const { return textures_; }
    TextureLibrary& textures() { return textures_; }
    const SpriteLibrary& sprites() const { return sprites_; }
    SpriteLibrary& sprites() { return sprites_; }
    const MaterialTable& materials() const { return materials_; }
    MaterialTable& materials() { return materials_; }

    void sceneLoaded() override;
    // Checks the sprite, texture and material fields of every scene object, active or not, and of every
    // component type (the fields of those types, and lists of them). Each unknown name is one error line
    // naming object, field and name, reported once for the run. Scene loads call it; so may tests.
    void checkSceneNames();

    // The faults of a content folder's asset files, for the content check of the command line.
    static std::vector<ContentError> validate(const std::filesystem::path& contentDir);

  private:
    Engine& engine_;
    TextureLibrary textures_;
    SpriteLibrary sprites_;
    MaterialTable materials_;
    std::set<std::string> reported_;
};

}  // namespace salvo
