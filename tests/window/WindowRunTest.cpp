// `salvo window` run for real on a virtual display (xvfb-run, Mesa's software OpenGL): the pictures it
// draws, the clicks it takes, and its recording replayed headless.

#include <gtest/gtest.h>
#include <stb_image.h>
#include <stb_image_write.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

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

    // A scene of the test's own in a copy of the shipped content (made the first time), named in its
    // build list; returns the option that runs the copy.
    std::string addScene(const std::string& scene, const std::string& objects) const {
        const fs::path content = file("content");
        if (!fs::exists(content)) {
            fs::copy(fs::path(SALVO_TEST_DIR) / ".." / "content", content, fs::copy_options::recursive);
        }
        std::ofstream(content / "scenes" / (scene + ".json")) << R"({"objects": [)" << objects << "]}";
        nlohmann::json build = nlohmann::json::parse(slurp(content / "build.json"));
        build["scenes"].push_back(scene);
        std::ofstream(content / "build.json") << build.dump();
        return "--content " + content.string() + " ";
    }
    // Adds a texture (and a material wearing it as its main texture) to the copy's lists: after addScene.
    void declareTexture(const std::string& texture, const std::string& picture,
                        const std::string& material) const {
        const fs::path content = file("content");
        nlohmann::json textures = nlohmann::json::parse(slurp(content / "textures.json"));
        textures["textures"].push_back({{"name", texture}, {"file", picture}});
        std::ofstream(content / "textures.json") << textures.dump();
        nlohmann::json materials = nlohmann::json::parse(slurp(content / "materials.json"));
        materials["materials"].push_back({{"name", material}, {"textures", {{"_MainTex", texture}}}});
        std::ofstream(content / "materials.json") << materials.dump();
    }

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

// A camera at eye height 5 m before the origin, looking along +Z, with a lens of that field of view.
std::string cameraObject(int fieldOfView) {
    return R"({"id": "camera", "name": "Main Camera", "tag": "MainCamera", "position": [0, 1, -5],
               "components": [{"type": "CameraLens", "fields": {"fieldOfView": )" +
           std::to_string(fieldOfView) + "}}]}";
}

// A square picture red on one half and blue on the other: left and right, or top and bottom.
void writeHalves(const fs::path& picture, int side, bool sideBySide) {
    std::vector<unsigned char> rgb(static_cast<std::size_t>(side) * side * 3);
    for (int i = 0; i < side * side; ++i) {
        const bool red = sideBySide ? i % side < side / 2 : i / side < side / 2;
        rgb[static_cast<std::size_t>(i) * 3] = red ? 255 : 0;
        rgb[static_cast<std::size_t>(i) * 3 + 2] = red ? 0 : 255;
    }
    fs::create_directories(picture.parent_path());
    ASSERT_NE(stbi_write_png(picture.c_str(), side, side, 3, rgb.data(), side * 3), 0);
}

bool reddish(const unsigned char* p) {
    return p[0] > 110 && p[1] < 60 && p[2] < 60;
}
bool bluish(const unsigned char* p) {
    return p[2] > 110 && p[0] < 60 && p[1] < 60;
}
bool greenish(const unsigned char* p) {
    return p[1] > p[0] + 60 && p[1] > p[2] + 60;
}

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
    const std::string button = "/Level Frame/Canvas/ObjectiveDG/Start Button";
    ASSERT_TRUE(before.contains(button)) << before.dump();
    const auto& rect = before[button];
    const int x = static_cast<int>(rect[0].get<float>() + rect[2].get<float>() / 2);
    const int y = static_cast<int>(rect[1].get<float>() + rect[3].get<float>() / 2);
    const fs::path picture = file("after.png");
    // And near the left end of the look-sensitivity slider, which stands at 5.
    const std::string slider = "/Level Frame/Canvas/Sensitivity";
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
        {"frame": 5, "call": {"object": "/Level Frame/Canvas/ObjectiveDG/Start Button", "component": "Button",
                              "operation": "Click"}},
        {"frame": 7, "key": "W", "action": "hold"}, {"frame": 7, "axis": "Vertical", "value": 1.0},
        {"frame": 8, "key": "W", "action": "release"}, {"frame": 8, "axis": "Vertical", "value": 0.0},
        {"frame": 9, "key": "Escape", "action": "hold"}, {"frame": 10, "key": "Escape", "action": "release"},
        {"frame": 13, "call": {"object": "/Level Frame/Canvas/Sensitivity", "component": "Slider", "operation": "SetValue"}}])");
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

TEST_F(WindowRun, AMaterialsTextureIsItsPictureOnTheShapeAndTheLensSetsHowWideTheViewIs) {
    // A picture red on its left half, blue on its right, on a 2 m board 4.9 m before the camera; beside it
    // a box whose texture names a file that is not there.
    const std::string board = R"(
        {"id": "board", "name": "Board", "position": [0, 1, 0],
         "components": [{"type": "BoxCollider", "fields": {"size": [2, 2, 0.2]}},
                        {"type": "Renderer", "fields": {"sharedMaterial": "Test_Halves"}}]},
        {"id": "lost", "name": "Lost", "position": [-3, 0.5, 0],
         "components": [{"type": "BoxCollider", "fields": {"size": [1, 1, 1]}},
                        {"type": "Renderer", "fields": {"sharedMaterial": "Test_Lost"}}]})";
    const std::string content = addScene("Wide", cameraObject(60) + "," + board);
    addScene("Narrow", cameraObject(30) + "," + board);
    declareTexture("Test_Halves", "images/test/halves.png", "Test_Halves");
    declareTexture("Test_Lost", "images/test/lost.png", "Test_Lost");
    writeHalves(file("content/images/test/halves.png"), 8, true);

    const std::string common = "--frames 2 --unpaced --silent --store '' " + content;
    const RunResult wide = salvo("window Wide " + common + "--screenshot " + file("wide.png").string());
    ASSERT_EQ(wide.code, 0) << wide.err;
    const RunResult narrow = salvo("window Narrow " + common + "--screenshot " + file("narrow.png").string());
    ASSERT_EQ(narrow.code, 0) << narrow.err;
    // The unreadable picture is said once, and its box is drawn in a colour all the same.
    const std::string lost = "cannot read the picture images/test/lost.png: no such file";
    const std::size_t said = wide.err.find(lost);
    EXPECT_NE(said, std::string::npos) << wide.err;
    EXPECT_EQ(wide.err.find(lost, said + 1), std::string::npos) << wide.err;

    const Image picture(file("wide.png"));
    // The picture's left half on the board's left, seen from the front.
    EXPECT_TRUE(reddish(picture.at(600, 360)));
    EXPECT_TRUE(bluish(picture.at(680, 360)));
    const auto boardHeight = [](const Image& shown) {
        int rows = 0;
        for (int y = 0; y < shown.height; ++y) {
            rows += reddish(shown.at(600, y)) ? 1 : 0;
        }
        return rows;
    };
    // 2 m at 4.9 m: 720 pixels x (1 / 4.9) / tan(half the field of view).
    EXPECT_NEAR(boardHeight(picture), 720.0 / 4.9 / std::tan(30.0 * M_PI / 180.0), 8.0);
    EXPECT_NEAR(boardHeight(Image(file("narrow.png"))), 720.0 / 4.9 / std::tan(15.0 * M_PI / 180.0), 12.0);
    const unsigned char* box = picture.at(290, 390);
    EXPECT_FALSE(isSky(box) || reddish(box) || bluish(box)) << "the lost texture's box";
}

TEST_F(WindowRun, ABlastIsAFireballThatGrowsAndFades) {
    const std::string content =
        addScene("Blast", cameraObject(60) +
                              R"(, {"template": "GrenadeBlast", "id": "blast", "position": [0, 1, 0]})");
    const std::string common = "window Blast --unpaced --silent --store '' " + content;
    for (const int frames : {3, 18, 60}) {
        const RunResult run = salvo(common + "--frames " + std::to_string(frames) + " --screenshot " +
                                    file(std::to_string(frames) + ".png").string());
        ASSERT_EQ(run.code, 0) << run.err;
    }
    const Image early(file("3.png")), later(file("18.png")), gone(file("60.png"));
    // 0.6 s after it went off it has gone: the sky is seen where it was.
    EXPECT_TRUE(isSky(gone.at(640, 300)));
    const unsigned char* flash = early.at(640, 300);
    EXPECT_GT(flash[0], 200);
    EXPECT_GT(flash[0], flash[2] + 60) << "a warm flash";
    // How far the fireball reaches from its middle along a row above the horizon, and how strongly it
    // shows in its middle, against the sky behind it.
    const auto difference = [&](const Image& shown, int x, int y) {
        const unsigned char* a = shown.at(x, y);
        const unsigned char* b = gone.at(x, y);
        return std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]);
    };
    const auto reach = [&](const Image& shown) {
        int x = 640;
        while (x < shown.width - 1 && difference(shown, x, 300) > 40) {
            ++x;
        }
        return x - 640;
    };
    EXPECT_GT(reach(early), 60);
    EXPECT_GT(reach(later), reach(early) * 1.15) << "it grows";
    EXPECT_LT(difference(later, 640, 300), difference(early, 640, 300)) << "it fades";
}

TEST_F(WindowRun, ImagesShowTheirSpritesPartOfThePictureFilledAndTurned) {
    const std::string content = addScene("Bar", R"(
        {"id": "canvas", "name": "Canvas", "children": [
          {"id": "bar", "name": "Bar", "position": [300, -200, 0],
           "components": [{"type": "Image", "fields": {"sprite": "Play", "fillAmount": 0.5}}]},
          {"id": "turned", "name": "Turned", "position": [-300, 0, 0], "rotation": [0, 0, 90],
           "components": [{"type": "Image", "fields": {"sprite": "Play"}}]},
          {"id": "blank", "name": "Blank Button", "position": [0, 200, 0],
           "components": [{"type": "Image"}, {"type": "Button"}]},
          {"id": "top", "name": "Top", "position": [300, 200, 0],
           "components": [{"type": "Image", "fields": {"sprite": "Test_Top"}}]}]})");
    // The top half of a picture red above and blue below, as its own sprite.
    writeHalves(file("content/images/test/stack.png"), 64, false);
    nlohmann::json sprites = nlohmann::json::parse(slurp(file("content/sprites.json")));
    sprites["sprites"].push_back(
        {{"name", "Test_Top"}, {"file", "images/test/stack.png"}, {"rect", {0, 0, 64, 32}}});
    std::ofstream(file("content/sprites.json")) << sprites.dump();
    const RunResult run =
        salvo("window Bar --frames 2 --unpaced --silent --store '' " + content + "--layout " +
              file("bar.json").string() + " --screenshot " + file("bar.png").string());
    ASSERT_EQ(run.code, 0) << run.err;
    const nlohmann::json rects = layout(file("bar.json"));
    ASSERT_TRUE(rects.contains("/Canvas/Bar")) << rects.dump();
    const nlohmann::json& rect = rects["/Canvas/Bar"];
    const int x = rect[0].get<int>(), y = rect[1].get<int>(), w = rect[2].get<int>(), h = rect[3].get<int>();
    EXPECT_EQ(w, 192) << "the picture's own size";
    const Image picture(file("bar.png"));
    const auto greenIn = [&](int from, int to) {
        int n = 0;
        for (int row = y + 8; row < y + h - 8; ++row) {
            for (int column = from; column < to; ++column) {
                n += greenish(picture.at(column, row)) ? 1 : 0;
            }
        }
        return n;
    };
    EXPECT_GT(greenIn(x + 8, x + w / 2 - 8), (w / 2 - 16) * (h - 16) / 2) << "the filled half";
    EXPECT_EQ(greenIn(x + w / 2 + 4, x + w - 8), 0) << "the empty half";

    // An image turned a quarter in the canvas stands on end about its middle: 192 pixels high, 56 wide.
    ASSERT_TRUE(rects.contains("/Canvas/Turned"));
    const nlohmann::json& turned = rects["/Canvas/Turned"];
    const int middleX = static_cast<int>(turned[0].get<float>() + turned[2].get<float>() / 2);
    const int middleY = static_cast<int>(turned[1].get<float>() + turned[3].get<float>() / 2);
    int high = 0, wide = 0;
    for (int along = -150; along < 150; ++along) {
        high += greenish(picture.at(middleX, middleY + along)) ? 1 : 0;
        wide += greenish(picture.at(middleX + along, middleY)) ? 1 : 0;
    }
    EXPECT_GT(high, 150);
    EXPECT_LT(wide, 60);

    // A button whose image shows no picture is its white face with its name in dark letters on it.
    ASSERT_TRUE(rects.contains("/Canvas/Blank Button"));
    const nlohmann::json& blank = rects["/Canvas/Blank Button"];
    int light = 0, dark = 0;
    for (int row = blank[1].get<int>() + 2; row < blank[1].get<int>() + blank[3].get<int>() - 2; ++row) {
        for (int column = blank[0].get<int>() + 2; column < blank[0].get<int>() + blank[2].get<int>() - 2;
             ++column) {
            const unsigned char* p = picture.at(column, row);
            light += p[0] > 230 && p[1] > 230 && p[2] > 230 ? 1 : 0;
            dark += p[0] < 60 && p[1] < 60 && p[2] < 60 ? 1 : 0;
        }
    }
    EXPECT_GT(light, dark * 2);
    EXPECT_GT(dark, 100) << "the name's letters";

    // The sprite's part of its picture, as big as the part: the red top, counted from the picture's top.
    ASSERT_TRUE(rects.contains("/Canvas/Top"));
    const nlohmann::json& top = rects["/Canvas/Top"];
    EXPECT_EQ(top[2].get<int>(), 64);
    EXPECT_EQ(top[3].get<int>(), 32);
    int red = 0, blue = 0;
    for (int row = top[1].get<int>() + 1; row < top[1].get<int>() + 31; ++row) {
        for (int column = top[0].get<int>() + 1; column < top[0].get<int>() + 63; ++column) {
            red += picture.at(column, row)[0] > 200 && picture.at(column, row)[2] < 40 ? 1 : 0;
            blue += picture.at(column, row)[2] > 200 ? 1 : 0;
        }
    }
    EXPECT_EQ(red, 62 * 30);
    EXPECT_EQ(blue, 0);
}

TEST_F(WindowRun, ButtonsShowTheirSpritesPicturesAndTheOverrideSpriteWhileSet) {
    // Settings opens the panel with the sound button; a click on that button sets its override sprite.
    const std::string common = "window --unpaced --silent --store '' ";
    ASSERT_EQ(salvo(common + "--frames 8 --click 3:100,150 --layout " + file("open.json").string() +
                    " --screenshot " + file("open.png").string())
                  .code,
              0);
    const nlohmann::json rects = layout(file("open.json"));
    const std::string play = "/Canvas/Main Menu/Play Button";
    const std::string sound = "/Canvas/Main Menu/Settings Panel/Sound Button";
    ASSERT_TRUE(rects.contains(play) && rects.contains(sound)) << rects.dump();
    const auto share = [](const Image& shown, const nlohmann::json& rect, auto match) {
        const int x0 = rect[0].get<int>(), y0 = rect[1].get<int>(), w = rect[2].get<int>(),
                  h = rect[3].get<int>();
        int n = 0;
        for (int y = y0; y < y0 + h; ++y) {
            for (int x = x0; x < x0 + w; ++x) {
                n += match(shown.at(x, y)) ? 1 : 0;
            }
        }
        return static_cast<double>(n) / (w * h);
    };
    const auto white = [](const unsigned char* p) { return p[0] > 230 && p[1] > 230 && p[2] > 230; };
    const auto grey = [](const unsigned char* p) {
        return std::abs(p[0] - 96) < 6 && std::abs(p[1] - 102) < 6 && std::abs(p[2] - 110) < 6;
    };
    const Image open(file("open.png"));
    // The play picture: a green face with white letters, as big as the picture is.
    EXPECT_GT(share(open, rects[play], greenish), 0.5);
    EXPECT_GT(share(open, rects[play], white), 0.03);
    EXPECT_EQ(rects[play][2].get<int>(), 192);
    EXPECT_EQ(rects[play][3].get<int>(), 56);
    EXPECT_GT(share(open, rects[sound], greenish), 0.5) << "sound on";

    const int x = static_cast<int>(rects[sound][0].get<float>() + rects[sound][2].get<float>() / 2);
    const int y = static_cast<int>(rects[sound][1].get<float>() + rects[sound][3].get<float>() / 2);
    ASSERT_EQ(salvo(common + "--frames 12 --click 3:100,150 --click 8:" + std::to_string(x) + "," +
                    std::to_string(y) + " --screenshot " + file("off.png").string())
                  .code,
              0);
    const Image off(file("off.png"));
    EXPECT_LT(share(off, rects[sound], greenish), 0.05);
    EXPECT_GT(share(off, rects[sound], grey), 0.5) << "the sound-off picture";
}

}  // namespace
}  // namespace salvo
