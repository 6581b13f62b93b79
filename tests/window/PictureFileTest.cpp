// Reading the pictures the content names: every texture and sprite the shipped content gives a file has a
// picture that reads, and a file that is missing, damaged or absurdly large says why instead.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/render/SpriteLibrary.h"
#include "engine/render/TextureLibrary.h"
#include "window/PictureFile.h"

namespace salvo {
namespace {

namespace fs = std::filesystem;

// SALVO_TEST_DIR comes from the build and must be a string literal; the shipped content is found
// beside the tests' folder.
const fs::path Content = fs::path(SALVO_TEST_DIR) / ".." / "content";

// Gathers the file of each listed texture and sprite from the loaded libraries, then reads them
// all in one loop. A gun, skin or sprite added to the content is checked only once its name is
// added to the lists here.
TEST(PictureFile, EveryShippedTextureAndSpriteHasAPictureThatReads) {
    std::vector<ContentError> errors;
    const TextureLibrary textures = TextureLibrary::load(Content, errors);
    const SpriteLibrary sprites = SpriteLibrary::load(Content, errors);
    // Both loads append to the same list. The message is evaluated only on failure, so front() is
    // not called on an empty list.
    ASSERT_TRUE(errors.empty()) << errors.front().message;
    std::vector<std::string> files;
    for (const std::string_view gun : {"Pistol", "SMG", "AK", "M4", "Shotgun", "Sniper", "LMG"}) {
        for (const std::string_view skin : {"Default", "Desert", "Arctic"}) {
            // Texture names are gun and skin joined by an underscore, such as "Pistol_Default"; 7
            // guns with 3 skins make 21 textures.
            const Texture* texture = textures.find(std::string(gun) + "_" + std::string(skin));
            ASSERT_NE(texture, nullptr) << gun << "_" << skin;
            files.push_back(texture->file);
        }
    }
    for (const std::string_view name : {"Sound_On", "Sound_Off", "Cash", "Play", "Settings", "RateUs",
                                        "MoreGames", "FreeCash", "Exit", "Close", "LoadingCircle"}) {
        const Sprite* sprite = sprites.find(name);
        ASSERT_NE(sprite, nullptr) << name;
        files.push_back(sprite->file);
    }
    for (const std::string& file : files) {
        // An empty name would make the path below the content folder itself, so it is caught
        // first.
        ASSERT_FALSE(file.empty());
        std::string problem;
        const std::optional<Picture> picture = readPictureFile(Content / file, problem);
        ASSERT_TRUE(picture.has_value()) << file << ": " << problem;
        EXPECT_GT(picture->width, 0);
        // Four bytes a pixel, with no padding between rows: 64 x 32 needs 8192. The cast comes
        // first so that the whole product is computed as std::size_t.
        EXPECT_EQ(picture->rgba.size(), static_cast<std::size_t>(picture->width) * picture->height * 4)
            << file;
    }
}

TEST(PictureFile, AFileThatIsNoUsablePictureSaysWhy) {
    std::string pattern = (fs::temp_directory_path() / "salvo-pictures-XXXXXX").string();
    // mkdtemp writes the folder's real name over the X's in the string, so the path may be taken
    // from it only afterwards.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    const fs::path dir = pattern;
    // The temporary stream closes at the end of the statement, so the text is on disk before it is
    // read back.
    std::ofstream(dir / "text.png") << "not a picture at all";
    // A PNG header claiming 9000 x 9000 pixels (300 MiB of them), and nothing after it.
    const unsigned char huge[] = {0x89, 'P',  'N', 'G', '\r', '\n', 0x1a, '\n', 0,    0, 0,
                                  13,   'I',  'H', 'D', 'R',  0,    0,    0x23, 0x28, 0, 0,
                                  0x23, 0x28, 8,   6,   0,    0,    0,    0,    0,    0, 0};
    std::ofstream(dir / "huge.png", std::ios::binary).write(reinterpret_cast<const char*>(huge), sizeof huge);
    struct Case {
        const char* file;
        const char* problem;  // how the reason starts
    };
    // The last case names the folder itself: it exists but is not a file, and gets the same reason
    // as a missing one.
    for (const Case& c : {Case{"missing.png", "no such file"}, Case{"text.png", "not a picture: "},
                          Case{"huge.png", "a picture of 9000 x 9000 pixels"}, Case{".", "no such file"}}) {
        std::string problem;
        EXPECT_FALSE(readPictureFile(dir / c.file, problem).has_value()) << c.file;
        // rfind from position 0 can match only at the start, so this tests the prefix and leaves
        // the rest of the reason free.
        EXPECT_EQ(problem.rfind(c.problem, 0), 0u) << c.file << ": " << problem;
    }
    fs::remove_all(dir);
}

}  // namespace
}  // namespace salvo
