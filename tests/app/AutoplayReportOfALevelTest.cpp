// The autoplay report of a real level: level 0 of GamePlay_1 won through the controls (the fight fixture,
// seed 0) in a play session whose every frame is sampled into a journey, then written out. The picture is
// read back element by element: the player's path from the level's start pose, a cross where each of the
// four riflemen fell (as the game placed them when it reported the death), and a dot for each hurt.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <regex>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "AppTestSupport.h"
#include "app/PlaySession.h"
#include "autoplay/report/AutoplayReport.h"
#include "autoplay/report/JourneyPicture.h"
#include "autoplay/report/LevelJourney.h"
#include "engine/runtime/Engine.h"
#include "engine/scene/World.h"
#include "game/level/GamePlay.h"

namespace salvo::testing {
namespace {

using ::testing::HasSubstr;

// One <path> of Cairo's SVG: its colours (channels in percent, as Cairo writes them) and the points of its
// outline in pixels, curves' control points included.
struct SvgPath {
    std::optional<Rgba> stroke;
    std::optional<Rgba> fill;
    std::vector<PixelPoint> points;
};

std::optional<Rgba> colourOf(const std::string& style, const std::string& property) {
    const std::regex pattern("(?:^|;) ?" + property + R"re(:rgb\(([0-9.]+)%,([0-9.]+)%,([0-9.]+)%\))re");
    std::smatch m;
    if (!std::regex_search(style, m, pattern)) {
        return std::nullopt;
    }
    return Rgba{std::stod(m[1]) / 100.0, std::stod(m[2]) / 100.0, std::stod(m[3]) / 100.0, 1.0};
}

std::vector<SvgPath> svgPaths(const std::string& svg) {
    std::vector<SvgPath> paths;
    const std::regex element(R"re(<path style="([^"]*)" d="([^"]*)")re");
    for (auto it = std::sregex_iterator(svg.begin(), svg.end(), element); it != std::sregex_iterator();
         ++it) {
        SvgPath path;
        const std::string style = (*it)[1];
        path.stroke = colourOf(style, "stroke");
        path.fill = colourOf(style, "fill");
        std::istringstream d((*it)[2]);
        std::vector<double> numbers;
        for (std::string token; d >> token;) {
            if (token != "M" && token != "L" && token != "C" && token != "Z") {
                numbers.push_back(std::stod(token));
            }
        }
        for (std::size_t i = 0; i + 1 < numbers.size(); i += 2) {
            path.points.push_back({numbers[i], numbers[i + 1]});
        }
        paths.push_back(std::move(path));
    }
    return paths;
}

bool sameColour(const std::optional<Rgba>& drawn, const Rgba& wanted) {
    return drawn && std::abs(drawn->r - wanted.r) < 0.01 && std::abs(drawn->g - wanted.g) < 0.01 &&
           std::abs(drawn->b - wanted.b) < 0.01;
}

double apart(PixelPoint a, PixelPoint b) {
    return std::hypot(a.x - b.x, a.y - b.y);
}

double apartOnGround(Vector3 a, Vector3 b) {
    return std::hypot(a.x - b.x, a.z - b.z);
}

TEST(AutoplayReportOfALevelTest, ThePictureHoldsThePlayersPathTheFourDeathsAndTheHurts) {
    const TempDir dir;
    LevelJourney journey;
    Engine* running = nullptr;
    std::optional<Vector3> startPose;
    std::map<std::string, Vector3> fellAt;  // by name, where the game had each rifleman when he died
    float hurtInTrace = 0.f;
    int shots = 0;
    constexpr std::int64_t RestartAt = 40 * 60;
    std::size_t pathAtRestart = 0;
    std::string levelAtRestart;

    PlayOptions options;
    options.scene = "GamePlay_1";
    options.mode = 1;
    options.chapter = 1;
    options.level = 0;
    options.seed = 0;
    options.frames = RestartAt + 5 * 60;
    options.content = SALVO_CONTENT_DIR;
    options.input = SALVO_TEST_DIR "/app/fixtures/fight/win-level-0.json";
    // The look sensitivity the main menu stores on a first launch (an empty store leaves the view unable
    // to turn).
    options.presetStore = Json{{"Sensitivity", 2.0}};
    options.setUp = [&](Engine& engine) { running = &engine; };
    options.traceListener = [&](const TraceEvent& event) {
        if (event.kind == "npc.died") {
            const std::string name = event.fields["object"].get<std::string>();
            fellAt[name] = running->world().find(name)->transform().position();
        } else if (event.kind == "player.damage") {
            hurtInTrace += event.fields["amount"].get<float>();
        } else if (event.kind == "player.shot") {
            ++shots;
        }
    };
    options.afterFrame = [&](Engine& engine, std::int64_t frame) {
        if (frame == 0) {
            const Ref<GamePlay> controller = engine.world().findObjectOfType<GamePlay>();
            startPose = controller->PlayerPos[controller->selectedLevel()]->transform().position();
        }
        // Long after the level was won: its restart replaces the scene, and the journey ends with it.
        if (frame == RestartAt) {
            const Ref<GamePlay> controller = engine.world().findObjectOfType<GamePlay>();
            levelAtRestart = fmt::format("{} | kills {} / {}", toString(controller->outcome()),
                                         controller->killedzombie, controller->totalEnemies());
            controller->Restart();
            pathAtRestart = journey.playerPath().size();
        }
        journey.sample(engine);
        return true;
    };
    std::ostringstream out;
    std::ostringstream err;
    ASSERT_EQ(play(options, out, err), 0) << err.str();
    ASSERT_EQ(levelAtRestart, "completed | kills 4 / 4");
    ASSERT_THAT(out.str(), HasSubstr("| scenes loaded 2 |")) << out.str();
    ASSERT_TRUE(startPose);
    ASSERT_EQ(fellAt.size(), 4u);
    EXPECT_TRUE(journey.ended());
    EXPECT_EQ(journey.playerPath().size(), pathAtRestart) << "the restarted level's player is not followed";

    // What the journey kept: the path from the start pose, a point every quarter second at most; each
    // rifleman's death where he fell; every hit point the player lost.
    ASSERT_FALSE(journey.playerPath().empty());
    EXPECT_LT(apartOnGround(journey.playerPath().front(), *startPose), 0.1);
    EXPECT_LE(journey.playerPath().size(), 40u * 4u + 1u);
    std::vector<Vector3> deaths;
    for (const EnemyJourney& enemy : journey.enemies()) {
        if (enemy.diedAt) {
            deaths.push_back(*enemy.diedAt);
            const std::string name = enemy.name.substr(enemy.name.rfind('/') + 1);
            ASSERT_TRUE(fellAt.contains(name)) << enemy.name;
            EXPECT_LT(apartOnGround(*enemy.diedAt, fellAt[name]), 0.05) << enemy.name;
        }
    }
    EXPECT_EQ(deaths.size(), 4u);
    ASSERT_FALSE(journey.hurts().empty());
    float hurt = 0.f;
    for (const PlayerHurt& h : journey.hurts()) {
        hurt += h.amount;
    }
    EXPECT_FLOAT_EQ(hurt, hurtInTrace);

    const LevelRow row{1, 1, 0, "completed", 40.0, 4, 4, shots, 0, 0, 500, 500};
    std::string problem;
    const std::filesystem::path report = dir.path() / "report";
    ASSERT_TRUE(writeAutoplayReport(report, std::span(&row, 1), std::span(&journey, 1), problem)) << problem;
    EXPECT_THAT(readFile((report / "index.md").string()),
                HasSubstr(fmt::format("\n| 1 | 1 | 0 | completed | 40.0 | 4 | 4 | {} | 0 | 0 | 500 | 500 |\n",
                                      shots)));

    // The picture as written, read against the same picture's scale.
    const std::vector<SvgPath> paths = svgPaths(readFile((report / "1-1-level0.svg").string()));
    const std::optional<TopDownPicture> picture = drawJourney(journey, "");
    ASSERT_TRUE(picture);
    const auto at = [&](Vector3 p) { return picture->toPixels({p.x, p.z}); };
    const double metre = picture->pixelsPerMetre();

    const bool pathFromStart = std::any_of(paths.begin(), paths.end(), [&](const SvgPath& p) {
        return sameColour(p.stroke, journey_colours::PlayerPath) && !p.points.empty() &&
               apart(p.points.front(), at(*startPose)) < 0.1 * metre;
    });
    EXPECT_TRUE(pathFromStart) << "no line of the player's colour begins at the start pose";

    for (const auto& [name, fell] : fellAt) {
        int strokes = 0;
        for (const SvgPath& p : paths) {
            if (sameColour(p.stroke, journey_colours::Death) && p.points.size() == 2 &&
                apart({(p.points[0].x + p.points[1].x) / 2, (p.points[0].y + p.points[1].y) / 2}, at(fell)) <
                    0.1 * metre &&
                std::abs(apart(p.points[0], p.points[1]) - 2.0 * std::sqrt(2.0) * DeathCrossArm * metre) <
                    1.0) {
                ++strokes;
            }
        }
        EXPECT_EQ(strokes, 2) << "the cross where " << name << " fell";
    }

    // One dot for each hurt, and the legend's.
    const auto dots = std::count_if(paths.begin(), paths.end(), [](const SvgPath& p) {
        return sameColour(p.fill, journey_colours::Hurt);
    });
    EXPECT_EQ(dots, static_cast<std::ptrdiff_t>(journey.hurts().size()) + 1);
}

}  // namespace
}  // namespace salvo::testing
