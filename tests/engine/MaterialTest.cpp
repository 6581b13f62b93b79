/*
 * Checks that materials are shared objects: a texture set through one renderer shows on the others
 * using the same material and outlives a scene reload. The fixture registers the UI and render
 * types, adds an AssetSystem for the content folder, then records material.texture trace events in
 * order of arrival. A second fixture points the same setup at a folder of faulty files and
 * compares the log with the expected faults. Refused changes are seen through return values and
 * the error count.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "EngineFixture.h"
#include "engine/content/SceneManager.h"
#include "engine/render/AssetSystem.h"
#include "engine/render/Material.h"
#include "engine/render/RenderTypes.h"
#include "engine/render/Renderer.h"
#include "engine/ui/UiTypes.h"

namespace salvo::testing {
namespace {

class MaterialTest : public EngineTest {
  protected:
    explicit MaterialTest(const char* content = SALVO_TEST_DIR "/engine/fixtures/ui") : EngineTest(content) {
        registerUiTypes(engine.types());
        registerRenderTypes(engine.types());
        assets = &engine.addSystem(std::make_unique<AssetSystem>(engine));
        // Attached after the asset system is added, so traced holds no events from that step.
        engine.setTraceObserver([this](const TraceEvent& event) {
            if (event.kind == "material.texture") {
                traced.push_back(event.fields);
            }
        });
    }

    // The named object must exist and carry a Renderer, since both lookups are dereferenced
    // directly.
    Renderer& renderer(const std::string& name) { return *world.find(name)->getComponent<Renderer>(); }

    AssetSystem* assets = nullptr;
    std::vector<Json> traced;
};

TEST_F(MaterialTest, ATextureSetOnASharedMaterialShowsOnEveryRendererSharingItAndOnNoOther) {
    ASSERT_TRUE(engine.scenes().loadSceneNow("Armory"));
    Material& gun = renderer("GunA").sharedMaterial();
    // Addresses are compared, because two separate materials could hold equal textures.
    EXPECT_EQ(&gun, &renderer("GunB").sharedMaterial());
    EXPECT_NE(&gun, &renderer("Crate").sharedMaterial());
    EXPECT_EQ(gun.texture("_MainTex"), "Skin_Default");

    EXPECT_TRUE(gun.setTexture("_MainTex", "Skin_Snow"));
    EXPECT_TRUE(gun.setTexture("_MainTex", "Skin_Snow"));   // same: not traced
    EXPECT_FALSE(gun.setTexture("_MainTex", "Skin_Gold"));  // not declared
    EXPECT_FALSE(gun.setTexture("", "Skin_Default"));       // no property
    EXPECT_EQ(renderer("GunB").sharedMaterial().texture("_MainTex"), "Skin_Snow");
    EXPECT_EQ(renderer("Crate").sharedMaterial().texture("_MainTex"), "Wood");
    // One error for the undeclared texture and one for the empty property name; neither call
    // changes the material. Setting the current texture again succeeds without an error.
    EXPECT_EQ(errors(), 2u);
    const std::vector<Json> expected = {
        {{"material", "Gun"}, {"property", "_MainTex"}, {"texture", "Skin_Snow"}}};
    EXPECT_EQ(traced, expected);

    // The material is the run's, not the scene's: a model in the next scene wears the chosen skin.
    ASSERT_TRUE(engine.scenes().loadSceneNow("Armory"));
    EXPECT_EQ(renderer("GunA").sharedMaterial().texture("_MainTex"), "Skin_Snow");
}

TEST_F(MaterialTest, ARendererWithoutADeclaredMaterialFailsAsAMissingReference) {
    ObjectRef object = world.createObject("Ghost");
    Renderer& ghost = *object->addComponent<Renderer>();
    EXPECT_THROW(ghost.sharedMaterial(), MissingReference);
    // The refused name leaves the renderer without a material, not with a name that leads nowhere.
    ghost.setSharedMaterial("Gold");
    EXPECT_EQ(errors(), 1u);
    EXPECT_TRUE(ghost.sharedMaterialName().empty());
    ghost.setSharedMaterial("Crate");
    EXPECT_EQ(ghost.sharedMaterial().name(), "Crate");
    ghost.setSharedMaterial({});
    EXPECT_EQ(ghost.findSharedMaterial(), nullptr);
}

class BadAssetFilesTest : public MaterialTest {
  protected:
    // The base constructor adds the asset system, so the faults are already in the log when the
    // test body starts.
    BadAssetFilesTest() : MaterialTest(SALVO_TEST_DIR "/engine/fixtures/ui-bad") {}
};

TEST_F(BadAssetFilesTest, EachFaultIsOneErrorLineAndTheGoodEntriesStillCount) {
    std::vector<std::string> lines;
    for (const LogLine& line : engine.log().lines()) {
        lines.push_back(line.text);
    }
    using ::testing::HasSubstr;
    // Order does not matter, but the number does: one extra or repeated line fails the match.
    EXPECT_THAT(lines,
                ::testing::UnorderedElementsAre(
                    HasSubstr("sprites.json: (root): expected valid JSON"),
                    HasSubstr("textures.json: /textures/1: expected each name once"),
                    HasSubstr("textures.json: /textures/2/file: expected a relative path"),
                    HasSubstr("textures.json: /textures/3: expected a name that is not empty"),
                    HasSubstr("textures.json: /textures/4: expected a name or an object"),
                    HasSubstr("materials.json: /materials/0/textures/_MainTex: expected a texture declared"),
                    HasSubstr("materials.json: /materials/1/shader: expected only the keys name, textures")));
    EXPECT_EQ(assets->sprites().size(), 0u);
    EXPECT_TRUE(assets->textures().contains("Escape"));  // declared, without its bad file
    EXPECT_EQ(assets->textures().size(), 2u);
    const Material* gun = assets->materials().find("Gun");
    // Asserted, because the lines below dereference gun.
    ASSERT_NE(gun, nullptr);
    // Only the faulty property is dropped; the material keeps its other one.
    EXPECT_FALSE(gun->hasTexture("_MainTex"));
    EXPECT_EQ(gun->texture("_DetailTex"), "Skin_Default");
    EXPECT_TRUE(assets->materials().contains("Crate"));
    // validate needs just the folder, not an engine, and must find as many faults as loading
    // logged.
    EXPECT_EQ(AssetSystem::validate(engine.settings().contentDir).size(), lines.size());
}

// Absent files count as empty, not as faults, so the log stays empty too. Sizes cannot be
// negative, so a zero sum means that each is zero.
TEST(AssetFiles, AContentFolderWithoutAssetFilesDeclaresNothing) {
    Engine engine(testSettings(SALVO_TEST_DIR "/engine/fixtures/manager"));
    const AssetSystem& assets = engine.addSystem(std::make_unique<AssetSystem>(engine));
    EXPECT_EQ(assets.sprites().size() + assets.textures().size() + assets.materials().size(), 0u);
    EXPECT_EQ(engine.log().lines().size(), 0u);
}

}  // namespace
}  // namespace salvo::testing
