// `salvo window` run for real on a virtual display (xvfb-run, Mesa's software OpenGL): the pictures it
// draws, the clicks it takes, and its recording replayed headless.

#include <gtest/gtest.h>
#include <stb_image.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

namespace salvo {
namespace {

namespace fs = std::filesystem;

struct RunResult {
    int code = -1;
    std::string out;
    std::string err;
};

std::string slurp(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class WindowRun : public ::testing::Test {
  protected:
    void SetUp() override {
        // A folder of this run's own: another build's suite may run the same test at the same time.
        std::string pattern = (fs::temp_directory_path() / "salvo-window-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }
    void TearDown() override { fs::remove_all(dir_); }

    fs::path file(const std::string& name) const { return dir_ / name; }

    // The program with these arguments; `display` runs it on a virtual screen of 1280 x 720.
    RunResult salvo(const std::string& args, bool display = true) const {
        // On the display, the leak checker of a sanitized build is off for the program: the system's GL
        // driver and D-Bus keep allocations to the end, in libraries unloaded by then, so that it cannot
        // tell them apart. The runs without a display keep it.
        const std::string command =
            std::string(display ? "ASAN_OPTIONS=\"$ASAN_OPTIONS:detect_leaks=0\" xvfb-run -a "
                                  "-s '-screen 0 1280x720x24' "
                                : "env -u DISPLAY -u WAYLAND_DISPLAY ") +
            SALVO_BINARY + " " + args + " >" + file("out").string() + " 2>" + file("err").string();
        const int status = std::system(command.c_str());
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, slurp(file("out")), slurp(file("err"))};
    }

    fs::path dir_;
};

struct Image {
    int width = 0;
    int height = 0;
    std::unique_ptr<unsigned char, decltype(&stbi_image_free)> rgb{nullptr, stbi_image_free};

    explicit Image(const fs::path& file) { rgb.reset(stbi_load(file.c_str(), &width, &height, nullptr, 3)); }
    const unsigned char* at(int x, int y) const {
        return rgb.get() + (static_cast<std::size_t>(y) * width + x) * 3;
    }
    // Pixels of the rectangle brighter than `level` in every channel.
    int brightIn(int x0, int y0, int w, int h, int level) const {
        int count = 0;
        for (int y = y0; y < y0 + h; ++y) {
            for (int x = x0; x < x0 + w; ++x) {
                const unsigned char* p = at(x, y);
                count += p[0] > level && p[1] > level && p[2] > level ? 1 : 0;
            }
        }
        return count;
    }
};

bool isSky(const unsigned char* p) {
    return std::abs(p[0] - 135) < 8 && std::abs(p[1] - 173) < 8 && std::abs(p[2] - 214) < 8;
}

nlohmann::json layout(const fs::path& file) {
    return nlohmann::json::parse(slurp(file));
}

TEST_F(WindowRun, WithoutADisplayItSaysSoInOneLineAndExitsOne) {
    const RunResult run = salvo("window Demo --frames 1", false);
    EXPECT_EQ(run.code, 1);
    EXPECT_EQ(run.err, "salvo window: cannot open a display: neither DISPLAY nor WAYLAND_DISPLAY is set\n");
    EXPECT_EQ(salvo("window Demo --click 3:x,4", false).code, 2) << "bad arguments come first";
    const RunResult bad = salvo("window --frames x", false);
    EXPECT_EQ(bad.code, 2);
    EXPECT_EQ(bad.err.rfind("salvo window: --frames expects a whole number", 0), 0u) << bad.err;
}

TEST_F(WindowRun, TheMenuTextIsDrawnWhereTheLayoutPutsIt) {
    const RunResult run = salvo("window --frames 3 --unpaced --silent --store '' --screenshot " +
                                file("menu.png").string() + " --layout " + file("menu.json").string());
    ASSERT_EQ(run.code, 0) << run.err;
    EXPECT_NE(run.out.find("scene MainMenu |"), std::string::npos) << run.out;
    const Image picture(file("menu.png"));
    ASSERT_EQ(picture.width, 1280);
    ASSERT_EQ(picture.height, 720);
    const nlohmann::json rects = layout(file("menu.json"));
    ASSERT_TRUE(rects.contains("/Canvas/Main Menu/Title")) << rects.dump();
    const auto& rect = rects["/Canvas/Main Menu/Title"];
    const int x = rect[0].get<int>(), y = rect[1].get<int>(), w = rect[2].get<int>(), h = rect[3].get<int>();
    ASSERT_GT(w, 20);
    ASSERT_GT(h, 5);
    // White letters on the dark panel where the title is, and none beside it on the same row.
    EXPECT_GT(picture.brightIn(x, y, w, h, 200), w * h / 50);
    EXPECT_EQ(picture.brightIn(x + w + 20, y, w, h, 200), 0);
}

TEST_F(WindowRun, TheFloorIsSeenFromTheLevelsStartPose) {
    const RunResult run = salvo(
        "window GamePlay_1 --mode 1 --level 0 --frames 2 --unpaced --silent --store '' "
        "--screenshot " +
        file("level.png").string());
    ASSERT_EQ(run.code, 0) << run.err;
    const Image picture(file("level.png"));
    ASSERT_EQ(picture.width, 1280);
    // Sky above the horizon, ground below it, in the middle of the view, away from the widgets.
    EXPECT_TRUE(isSky(picture.at(900, 200)));
    for (const int y : {500, 600, 700}) {
        EXPECT_FALSE(isSky(picture.at(640, y))) << y;
        EXPECT_GT(picture.at(640, y)[0], 40) << "lit ground, not black, at " << y;
    }
}

TEST_F(WindowRun, TheOverlayShowsTheNavigationMesh) {
    const std::string common = "window PlatformDemo --frames 20 --unpaced --silent --store '' --screenshot ";
    ASSERT_EQ(salvo(common + file("plain.png").string()).code, 0);
    ASSERT_EQ(salvo(common + file("overlay.png").string() + " --overlay").code, 0);
    // The mesh's edges are the only pure blue, the agents' ways the only yellow.
    const auto count = [](const Image& picture, auto match) {
        int n = 0;
        for (int y = 0; y < picture.height; ++y) {
            for (int x = 0; x < picture.width; ++x) {
                n += match(picture.at(x, y)) ? 1 : 0;
            }
        }
        return n;
    };
    const auto blue = [](const unsigned char* p) {
        return p[0] < 40 && p[1] > 80 && p[1] < 120 && p[2] > 240;
    };
    const auto yellow = [](const unsigned char* p) { return p[0] > 240 && p[1] > 210 && p[2] < 60; };
    const Image plain(file("plain.png"));
    const Image overlay(file("overlay.png"));
    EXPECT_EQ(count(plain, blue), 0);
    EXPECT_GT(count(overlay, blue), 500);
    EXPECT_EQ(count(plain, yellow), 0);
    EXPECT_GT(count(overlay, yellow), 20) << "three walkers on their way";
}

TEST_F(WindowRun, ClickedWidgetsActAndTheRecordingReplaysHeadless) {
    // Where the objective dialog's start button is drawn.
    const std::string common = "window GamePlay_1 --mode 1 --level 0 --unpaced --silent --store '' ";
    ASSERT_EQ(salvo(common + "--frames 2 --layout " + file("before.json").string() + " --screenshot " +
                    file("before.png").string())
                  .code,
              0);
    const nlohmann::json before = layout(file("before.json"));
    const std::string button = "/Canvas/ObjectiveDG/Start Button";
    ASSERT_TRUE(before.contains(button)) << before.dump();
    const auto& rect = before[button];
    const int x = static_cast<int>(rect[0].get<float>() + rect[2].get<float>() / 2);
    const int y = static_cast<int>(rect[1].get<float>() + rect[3].get<float>() / 2);
    const fs::path picture = file("after.png");
    // And near the left end of the look-sensitivity slider, which stands at 5.
    const std::string slider = "/Canvas/Sensitivity";
    ASSERT_TRUE(before.contains(slider));
    const int sliderX = static_cast<int>(before[slider][0].get<float>()) + 12;
    const int sliderY = static_cast<int>(before[slider][1].get<float>() + before[slider][3].get<float>() / 2);

    const RunResult run =
        salvo(common + "--frames 20 --click 3:" + std::to_string(x) + "," + std::to_string(y) +
              " --click 12:" + std::to_string(sliderX) + "," + std::to_string(sliderY) +
              " --key 6:W --key 8:Escape --trace " + file("trace").string() + " --record " +
              file("replay").string() + " --screenshot " + picture.string() + " --layout " +
              file("after.json").string());
    ASSERT_EQ(run.code, 0) << run.err;
    // The dialog has gone: its button is neither laid out nor drawn where it was.
    EXPECT_FALSE(layout(file("after.json")).contains(button));
    // The tutorial comes up in the dialog's place with its own, shorter button: look at the start button's
    // far end, which the new one does not reach.
    const Image shown(file("before.png"));
    const int end = static_cast<int>(rect[0].get<float>() + rect[2].get<float>()) - 6;
    const Image after(picture);
    const unsigned char* was = shown.at(end, y);
    const unsigned char* now = after.at(end, y);
    EXPECT_GT(was[2], was[0] + 60) << "the button's blue";
    EXPECT_GT(std::abs(was[0] - now[0]) + std::abs(was[1] - now[1]) + std::abs(was[2] - now[2]), 60)
        << "the button is still drawn there";
    const std::string trace = slurp(file("trace"));
    EXPECT_NE(trace.find(R"("kind":"sound.play")"), std::string::npos) << "the start cue";

    // What was played there is in the recording's timeline, and it runs again headless frame by frame.
    std::ifstream recorded(file("replay"));
    std::string header;
    std::getline(recorded, header);
    nlohmann::json events = nlohmann::json::parse(header)["timeline"]["events"];
    // The slider took the value under the mouse: low in its range.
    ASSERT_EQ(events.size(), 8u) << events.dump();
    nlohmann::json& drag = events[7]["call"];
    ASSERT_TRUE(drag["argument"].is_number()) << events.dump();
    EXPECT_LT(drag["argument"].get<float>(), 5.f);
    drag.erase("argument");
    const nlohmann::json expected = nlohmann::json::parse(R"([
        {"frame": 5, "call": {"object": "/Canvas/ObjectiveDG/Start Button", "component": "Button",
                              "operation": "Click"}},
        {"frame": 7, "key": "W", "action": "hold"}, {"frame": 7, "axis": "Vertical", "value": 1.0},
        {"frame": 8, "key": "W", "action": "release"}, {"frame": 8, "axis": "Vertical", "value": 0.0},
        {"frame": 9, "key": "Escape", "action": "hold"}, {"frame": 10, "key": "Escape", "action": "release"},
        {"frame": 13, "call": {"object": "/Canvas/Sensitivity", "component": "Slider", "operation": "SetValue"}}])");
    EXPECT_EQ(events, expected);
    const RunResult replay = salvo("replay " + file("replay").string(), false);
    EXPECT_EQ(replay.code, 0) << replay.out << replay.err;
    EXPECT_NE(replay.out.find("replay: every frame matched (21 frames)"), std::string::npos) << replay.out;
}

TEST_F(WindowRun, TheWindowRunsTheSameSimulationAsThePlayCommand) {
    // Sounds, widgets, scene changes and fades: the whole trace of the level opening, byte for byte.
    ASSERT_EQ(
        salvo("play LevelOpening --frames 300 --store '' --trace " + file("headless").string(), false).code,
        0);
    const RunResult run = salvo("window LevelOpening --frames 300 --unpaced --silent --store '' --trace " +
                                file("window").string());
    ASSERT_EQ(run.code, 0) << run.err;
    const std::string headless = slurp(file("headless"));
    EXPECT_NE(headless.find(R"("kind":"sound.play")"), std::string::npos);
    EXPECT_EQ(slurp(file("window")), headless);
}

}  // namespace
}  // namespace salvo
