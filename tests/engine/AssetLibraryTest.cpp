/*
 * Checks how the sprite and texture lists are read from a content folder. Each test writes its
 * list into a temporary folder, loads it, and compares the reported faults with the entries that
 * were kept. A fault in one field costs that field, not the whole entry.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/render/SpriteLibrary.h"
#include "engine/render/TextureLibrary.h"

namespace salvo::testing {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;

// A content folder holding one list file, removed afterwards.
class AssetLibraryTest : public ::testing::Test {
  protected:
    // A folder left by an earlier process with the same id is cleared first, so a test starts
    // without any list.
    AssetLibraryTest() : dir_(fs::temp_directory_path() / ("salvo-assets-" + std::to_string(getpid()))) {
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    ~AssetLibraryTest() override { fs::remove_all(dir_); }

    // The temporary stream closes at the end of the statement, so the text is on disk before a
    // load reads it.
    void write(std::string_view file, std::string_view text) { std::ofstream(dir_ / file) << text; }
    // Each fault as "pointer: message".
    std::vector<std::string> faults() const {
        std::vector<std::string> found;
        found.reserve(errors.size());
        for (const ContentError& error : errors) {
            found.push_back(error.pointer + ": " + error.message);
        }
        return found;
    }

    fs::path dir_;
    std::vector<ContentError> errors;
};

// A bare string is an entry with a name only. Unknown keys and repeated names are reported for the
// whole list before files and rectangles, so entries 3 and 4 come ahead of entry 2.
TEST_F(AssetLibraryTest, SpritesKeepTheirRectangleOrTheWholeImageWhenItIsBad) {
    write("sprites.json", R"({"sprites": [
        "Lock",
        {"name": "Sound_On", "file": "ui/menu.png", "rect": [0, 64, 32, 16]},
        {"name": "Badge", "file": "/etc/badge.png", "rect": [1, 2, -3, 4]},
        {"name": "Star", "rect": [1, 2, 3], "shader": "glow"},
        "Lock"]})");
    const SpriteLibrary sprites = SpriteLibrary::load(dir_, errors);
    // A bad file is reported before a bad rectangle of the same entry.
    EXPECT_THAT(
        faults(),
        ElementsAre("/sprites/3/shader: expected only the keys name, file, rect",
                    "/sprites/4: expected each name once; 'Lock' is declared before",
                    "/sprites/2/file: expected a relative path inside the content folder",
                    "/sprites/2/rect: expected [x, y, width, height]: 4 finite numbers, sizes not negative",
                    "/sprites/3/rect: expected [x, y, width, height]: 4 finite numbers, sizes not negative"));
    // Five entries with one repeated name leave four sprites; Badge and Star stay in spite of
    // their faults.
    EXPECT_EQ(sprites.size(), 4u);
    const Sprite* sound = sprites.find("Sound_On");
    ASSERT_NE(sound, nullptr);
    EXPECT_EQ(sound->file, "ui/menu.png");
    EXPECT_EQ(sound->rect, (SpriteRect{0.f, 64.f, 32.f, 16.f}));
    ASSERT_TRUE(sprites.contains("Badge"));
    EXPECT_EQ(sprites.find("Badge")->file, "");
    EXPECT_EQ(sprites.find("Badge")->rect, std::nullopt);
    EXPECT_EQ(sprites.find("Lock")->rect, std::nullopt);
}

// A rectangle is an unknown key for a texture, but the entry itself stays. add() refuses a taken
// or empty name and keeps what was there; an empty file is accepted.
TEST_F(AssetLibraryTest, TexturesAllowOnlyAFileAndANameIsDeclaredOnce) {
    write("textures.json",
          R"({"textures": [{"name": "Skin_Snow", "file": "skins/snow.png", "rect": [0, 0, 1, 1]}]})");
    TextureLibrary textures = TextureLibrary::load(dir_, errors);
    EXPECT_THAT(faults(), ElementsAre("/textures/0/rect: expected only the keys name, file"));
    ASSERT_TRUE(textures.contains("Skin_Snow"));
    EXPECT_EQ(textures.find("Skin_Snow")->file, "skins/snow.png");

    EXPECT_FALSE(textures.add({"Skin_Snow", "other.png"}));
    EXPECT_FALSE(textures.add({"", "nameless.png"}));
    EXPECT_TRUE(textures.add({"Skin_Gold", ""}));
    EXPECT_EQ(textures.find("Skin_Snow")->file, "skins/snow.png");
    EXPECT_EQ(textures.size(), 2u);
    EXPECT_EQ(textures.find("Skin_Bronze"), nullptr);
}

// Nothing is written here: a list that does not exist counts as an empty one, not as a fault.
TEST_F(AssetLibraryTest, AMissingListDeclaresNothing) {
    EXPECT_EQ(SpriteLibrary::load(dir_, errors).size(), 0u);
    EXPECT_EQ(TextureLibrary::load(dir_, errors).size(), 0u);
    EXPECT_TRUE(errors.empty());
}

}  // namespace
}  // namespace salvo::testing
