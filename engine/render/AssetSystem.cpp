/*
 * Loads the declared textures, sprites and materials at construction, then checks the asset names
 * in scene fields against them on each scene load. The check walks the object tree from the
 * world's roots, picks out fields by their type name and reads them through their JSON form, so it
 * needs no knowledge of the component classes. validate runs the same loading for a folder without
 * an engine.
 */
#include "engine/render/AssetSystem.h"

#include <string_view>

#include <fmt/format.h>

#include "engine/reflect/TypeInfo.h"
#include "engine/render/AssetName.h"
#include "engine/runtime/Engine.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"

namespace salvo {

namespace {

// A field holds names of one kind when its type is that kind or a list of it.
bool holds(const FieldInfo& field, std::string_view kind) {
    // For the kind "sprite" this matches the type names "sprite" and "list of sprite".
    return field.typeName == kind || field.typeName == fmt::format("list of {}", kind);
}

// A single name is written as a string and a list as an array; anything else, such as null, yields
// no names.
std::vector<std::string> namesIn(const Json& written) {
    std::vector<std::string> names;
    if (written.is_string()) {
        names.push_back(written.get<std::string>());
    } else if (written.is_array()) {
        for (const Json& item : written) {
            if (item.is_string()) {
                names.push_back(item.get<std::string>());
            }
        }
    }
    return names;
}

// Lists a parent before its children. A child id that no longer resolves is skipped along with
// everything below it.
void collect(const World& world, const GameObject& object, std::vector<const GameObject*>& out) {
    out.push_back(&object);
    for (ObjectId child : object.childIds()) {
        if (const GameObject* c = world.object(child)) {
            collect(world, *c, out);
        }
    }
}

}  // namespace

// materials_ keeps the address of textures_, so the load below assigns into that same member.
// Textures must be loaded before materials, whose default textures are checked against them.
AssetSystem::AssetSystem(Engine& engine) : engine_(engine), materials_(&engine, &textures_) {
    std::vector<ContentError> errors;
    const std::filesystem::path& content = engine.settings().contentDir;
    textures_ = TextureLibrary::load(content, errors);
    sprites_ = SpriteLibrary::load(content, errors);
    materials_.load(content, errors);
    for (const ContentError& error : errors) {
        engine_.log().error(error.text());
    }
}

AssetSystem* AssetSystem::of(const EngineContext& engine) {
    return engine.system<AssetSystem>();
}

void AssetSystem::sceneLoaded() {
    checkSceneNames();
}

void AssetSystem::checkSceneNames() {
    struct Kind {
        std::string_view name;
        std::string_view file;
        bool (*known)(const AssetSystem&, std::string_view);
    };
    // Lambdas without captures convert to plain function pointers, which lets the table be
    // constexpr; written inside a member function, they can reach the private libraries.
    static constexpr Kind Kinds[] = {
        {SpriteAsset::Kind, SpriteLibrary::FileName,
         [](const AssetSystem& a, std::string_view n) { return a.sprites_.contains(n); }},
        {TextureAsset::Kind, TextureLibrary::FileName,
         [](const AssetSystem& a, std::string_view n) { return a.textures_.contains(n); }},
        {MaterialAsset::Kind, MaterialTable::FileName,
         [](const AssetSystem& a, std::string_view n) { return a.materials_.contains(n); }},
    };
    const World& world = engine_.world();
    std::vector<const GameObject*> objects;
    for (const ObjectRef& root : world.roots()) {
        if (const GameObject* object = root.get()) {
            collect(world, *object, objects);
        }
    }
    for (const GameObject* object : objects) {
        for (ComponentId id : object->componentIds()) {
            const Component* component = world.component(id);
            if (component == nullptr) {
                continue;
            }
            for (const FieldInfo* field : component->typeInfo().allFields()) {
                for (const Kind& kind : Kinds) {
                    if (!holds(*field, kind.name)) {
                        continue;
                    }
                    for (const std::string& name : namesIn(field->write(component))) {
                        // An empty name means no asset was chosen, so it is not a fault.
                        if (name.empty() || kind.known(*this, name)) {
                            continue;
                        }
                        const std::string where = fmt::format("{}.{} on '{}'", component->typeInfo().name(),
                                                              field->name, object->name());
                        // reported_ is not cleared between scenes, so a fault met again after a
                        // reload stays silent. Objects that share a name, component type, field
                        // and unknown asset also share one line.
                        if (reported_.insert(fmt::format("{}\n{}", where, name)).second) {
                            engine_.log().error(fmt::format("{}: unknown {} '{}' (not declared in {})", where,
                                                            kind.name, name, kind.file));
                        }
                    }
                }
            }
        }
    }
}

std::vector<ContentError> AssetSystem::validate(const std::filesystem::path& contentDir) {
    std::vector<ContentError> errors;
    const TextureLibrary textures = TextureLibrary::load(contentDir, errors);
    // Only the errors matter here, so the library is dropped; the textures are kept because the
    // materials are checked against them.
    SpriteLibrary::load(contentDir, errors);
    MaterialTable materials(nullptr, &textures);
    materials.load(contentDir, errors);
    return errors;
}

}  // namespace salvo
