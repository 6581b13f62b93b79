// The window's overlay draws the agents' sight lines: on "AgentsDemo", once the agents' own watch and
// patrol passes have looked for the player, the soldier in view's line is green and those of the soldiers
// behind the north wall red, seen from the player's eyes; without the overlay neither colour is drawn. Run on
// a virtual display (xvfb-run, Mesa's software OpenGL), as the other window runs.

#include <gtest/gtest.h>
#include <stb_image.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace salvo {
namespace {

namespace fs = std::filesystem;

class AgentOverlayRun : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "salvo-agent-overlay-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }
    void TearDown() override { fs::remove_all(dir_); }

    // The window on AgentsDemo for 150 frames, its last one saved; the exit code.
    int screenshot(const fs::path& file, bool overlay) const {
        const std::string command =
            std::string(
                "ASAN_OPTIONS=\"$ASAN_OPTIONS:detect_leaks=0\" xvfb-run -a -s '-screen 0 1280x720x24' ") +
            SALVO_BINARY + " window AgentsDemo --frames 150 --unpaced --silent --store '' --screenshot " +
            file.string() + (overlay ? " --overlay" : "") + " >" + (dir_ / "out").string() + " 2>" +
            (dir_ / "err").string();
        const int status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    fs::path dir_;
};

struct Counts {
    int green = 0;
    int red = 0;
};

Counts sightColours(const fs::path& file) {
    int width = 0;
    int height = 0;
    const std::unique_ptr<unsigned char, decltype(&stbi_image_free)> rgb(
        stbi_load(file.c_str(), &width, &height, nullptr, 3), stbi_image_free);
    Counts counts;
    if (!rgb) {
        return counts;
    }
    for (int i = 0; i < width * height; ++i) {
        const unsigned char* p = rgb.get() + static_cast<std::size_t>(i) * 3;
        counts.green += p[0] < 80 && p[1] > 200 && p[2] < 100 ? 1 : 0;
        counts.red += p[0] > 220 && p[1] < 60 && p[2] < 60 ? 1 : 0;
    }
    return counts;
}

TEST_F(AgentOverlayRun, SightLinesAreGreenWhenSeenAndRedWhenBlocked) {
    ASSERT_EQ(screenshot(dir_ / "plain.png", false), 0);
    ASSERT_EQ(screenshot(dir_ / "overlay.png", true), 0);
    const Counts plain = sightColours(dir_ / "plain.png");
    const Counts overlay = sightColours(dir_ / "overlay.png");
    EXPECT_EQ(plain.green, 0);
    EXPECT_EQ(plain.red, 0);
    // Each line runs from its soldier's eye down to the player's chest, below the view: a few hundred rows.
    EXPECT_GT(overlay.green, 100) << "the soldier in view";
    EXPECT_GT(overlay.red, 100) << "the soldier behind the north wall";
}

}  // namespace
}  // namespace salvo
