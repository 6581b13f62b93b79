// Building the navigation mesh, keeping it in the cache and loading it from there: unchanged geometry
// loads, changed geometry builds, and a cache file that is damaged or not ours is never trusted.

#include <DetourNavMesh.h>
#include <cstdlib>

#include <cstddef>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <ranges>
#include <vector>

#include <nlohmann/json.hpp>

#include "NavigationFixture.h"
#include "engine/content/SceneManager.h"
#include "engine/navigation/NavMeshBlob.h"
#include "engine/navigation/NavMeshBuilder.h"
#include "engine/navigation/NavMeshCache.h"
#include "engine/scene/Transform.h"

namespace salvo::testing {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<unsigned char>;
using ::testing::Values;

// A folder that does not exist gives an empty list, because the overload with an error code
// returns the end iterator instead of throwing. The order of the files is unspecified, so callers
// rely on the count or on there being just one.
std::vector<fs::path> cacheFiles(const fs::path& dir) {
    std::vector<fs::path> files;
    std::error_code ignored;
    for (const auto& entry : fs::directory_iterator(dir, ignored)) {
        files.push_back(entry.path());
    }
    return files;
}

// Stream buffer iterators copy each byte as it is, without skipping white space. A file that
// cannot be opened gives an empty result.
Bytes readFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

// Truncates first, so a shorter content leaves no tail of the old one. The stream is a temporary
// and closes at the end of the statement, so the bytes are in the file before the next rebuild
// reads it.
void writeFile(const fs::path& file, const Bytes& bytes) {
    std::ofstream(file, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

class NavigationCacheTest : public NavigationTest {
  protected:
    // The length of the way round the pillar, as an agent sees it: the same for a built and a loaded mesh.
    float wayRoundThePillar() {
        NavMeshAgent& agent = agentAt("Probe", {-7.f, 0.f, 0.f});
        EXPECT_TRUE(agent.setDestination({7.f, 0.f, 0.f}));
        // Read without a step in between: the path is there as soon as the destination is
        // accepted.
        const float length = agent.remainingDistance();
        world.destroy(agent.object());
        // Destruction takes effect at the end of the frame, so one step clears the probe away
        // before the next one is created at the same place.
        engine.step();
        return length;
    }
    // Looks from the newest line back and judges the first one about the mesh, so a match from an
    // earlier rebuild cannot pass for the latest. Without such a line the answer is false.
    bool lastBuildLine(std::string_view text) {
        const auto& lines = engine.log().lines();
        for (const auto& line : std::ranges::reverse_view(lines)) {
            if (line.text.starts_with("navigation mesh ")) {
                return line.level == LogLevel::Info && line.text.find(text) != std::string::npos;
            }
        }
        return false;
    }
};

TEST_F(NavigationCacheTest, UnchangedGeometryLoadsFromTheCacheAndChangedGeometryBuilds) {
    floorWithPillar();
    ASSERT_TRUE(nav->rebuild());
    EXPECT_EQ(nav->source(), NavMeshSource::Built);
    EXPECT_TRUE(lastBuildLine("navigation mesh built in "));
    ASSERT_EQ(cacheFiles(cacheDir).size(), 1u);
    const float built = wayRoundThePillar();

    // Nothing has changed since the first rebuild, so the key is the same and the file written
    // then is found.
    ASSERT_TRUE(nav->rebuild());
    EXPECT_EQ(nav->source(), NavMeshSource::Loaded);
    EXPECT_TRUE(lastBuildLine("navigation mesh loaded from cache in "));
    EXPECT_FLOAT_EQ(wayRoundThePillar(), built);

    // The pillar now covers z from 1 to 5, and the way past its south side has corners at z = 0.5.
    // That makes 4.53 + 5 + 4.53 = 14.1 m against 15.3 m before, so the two lengths tell the
    // meshes apart.
    pillar->transform().setPosition({0.f, 1.f, 3.f});
    ASSERT_TRUE(nav->rebuild());
    EXPECT_EQ(nav->source(), NavMeshSource::Built);
    // The file for the old geometry stays beside the new one.
    EXPECT_EQ(cacheFiles(cacheDir).size(), 2u);
    EXPECT_NE(wayRoundThePillar(), built);

    // The boxes are the same as at the last rebuild, so a changed setting is the only thing that
    // can make the cache miss.
    world.createObject("Navigation")->addComponent<NavigationSettings>()->agentRadius = 0.8f;
    ASSERT_TRUE(nav->rebuild());
    EXPECT_EQ(nav->source(), NavMeshSource::Built) << "settings are part of the key";
    EXPECT_EQ(errors(), 0u);
}

struct Damage {
    const char* name;
    // Compared right after the opening bracket in the warning, so it has to be the beginning of
    // the reason.
    const char* reported;  // what the warning says is wrong
    std::function<void(const fs::path& file)> apply;
    friend void PrintTo(const Damage& d, std::ostream* out) { *out << d.name; }
};

class NavigationCacheDamageTest : public NavigationCacheTest, public ::testing::WithParamInterface<Damage> {};

// A valid file for other bytes: the checksum matches, so only the checks of the mesh itself can catch it.
void restore(const fs::path& file, Bytes mesh) {
    // The file is named after its key in hexadecimal. Storing under the same key puts the altered
    // mesh where the next rebuild looks for it.
    const std::uint64_t hash = std::stoull(file.stem().string(), nullptr, 16);
    const NavMeshBlob blob = NavMeshBlob::copyOf(std::as_bytes(std::span(mesh)));
    // A fatal assertion here ends this helper, not the test that called it.
    ASSERT_EQ(NavMeshCache(file.parent_path()).store(hash, blob), "");
}

// Each kind of damage goes through the same course: build and measure, spoil the single cache
// file, rebuild with a warning, measure again, then rebuild once more to see the repaired file
// load. A bad cache costs a warning and a build, never an error.
TEST_P(NavigationCacheDamageTest, IsReportedAndTheMeshBuiltAnew) {
    floorWithPillar();
    ASSERT_TRUE(nav->rebuild());
    const float built = wayRoundThePillar();
    const std::vector<fs::path> files = cacheFiles(cacheDir);
    ASSERT_EQ(files.size(), 1u);
    GetParam().apply(files[0]);

    ASSERT_TRUE(nav->rebuild());
    EXPECT_EQ(nav->source(), NavMeshSource::Built);
    EXPECT_TRUE(logged(LogLevel::Warning, "is not usable (" + std::string(GetParam().reported)));
    EXPECT_FLOAT_EQ(wayRoundThePillar(), built);
    // The rebuilt mesh replaced the bad file.
    ASSERT_TRUE(nav->rebuild());
    EXPECT_EQ(nav->source(), NavMeshSource::Loaded);
    EXPECT_EQ(errors(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Files, NavigationCacheDamageTest,
                         Values(Damage{"Truncated", "says",
                                       [](const fs::path& f) {
                                           Bytes b = readFile(f);
                                           // Cut from the end, so the header at the front still
                                           // describes the full length.
                                           b.resize(b.size() - 100);
                                           writeFile(f, b);
                                       }},
                                Damage{"FlippedByte", "checksum does not match",
                                       [](const fs::path& f) {
                                           Bytes b = readFile(f);
                                           // Flips one bit in the middle of the file. The length
                                           // and the header stay as they were, which leaves the
                                           // checksum to notice it.
                                           b[b.size() / 2] ^= 0x40;
                                           writeFile(f, b);
                                       }},
                                Damage{"Foreign", "not a navigation cache file",
                                       [](const fs::path& f) {
                                           // Longer than the three bytes of the next case, so the
                                           // length check lets it pass and the content has to give
                                           // it away.
                                           const std::string text =
                                               "some other program's notes, long enough to hold a header";
                                           writeFile(f, Bytes(text.begin(), text.end()));
                                       }},
                                Damage{"TooShort", "3 bytes is no navigation cache file",
                                       [](const fs::path& f) {
                                           writeFile(f, {1, 2, 3});
                                       }},
                                Damage{"OtherFormat", "cache format 99",
                                       [](const fs::path& f) {
                                           Bytes b = readFile(f);
                                           const std::uint32_t format = 99;
                                           // The format number is 32 bits wide at offset 8. What
                                           // stands before it is untouched, so the reader gets as
                                           // far as comparing formats.
                                           std::memcpy(b.data() + 8, &format, sizeof format);
                                           writeFile(f, b);
                                       }},
                                Damage{"NotDetourInside", "not a Detour navigation mesh tile",
                                       [](const fs::path& f) {
                                           // As long as the real mesh, but one repeated byte
                                           // throughout, so the magic number that opens a Detour
                                           // tile is wrong.
                                           Bytes mesh(readFile(f).size() - NavMeshCache::HeaderSize, 0x5a);
                                           restore(f, mesh);
                                       }},
                                Damage{"IndexOutOfTheTile", "polygon 0 points outside the tile",
                                       [](const fs::path& f) {
                                           const Bytes b = readFile(f);
                                           // What follows the cache's own header is the Detour
                                           // tile.
                                           Bytes mesh(b.begin() + NavMeshCache::HeaderSize, b.end());
                                           dtMeshHeader header;
                                           // Copied out because the byte vector holds no
                                           // dtMeshHeader object that could be used in place.
                                           std::memcpy(&header, mesh.data(), sizeof header);
                                           // In a Detour tile the vertices follow the header and
                                           // the polygons follow the vertices, each part rounded
                                           // up to a multiple of 4 bytes. With a header of 100
                                           // bytes and 10 vertices of 12 bytes each, the polygons
                                           // start at 220.
                                           const std::size_t polys =
                                               ((sizeof(dtMeshHeader) + 3) & ~3u) +
                                               ((sizeof(float) * 3 * header.vertCount + 3) & ~3u);
                                           // 65520 as a vertex index, far more than the vertices
                                           // of this small floor. The type matches the entries of
                                           // dtPoly::verts, so exactly one entry is overwritten.
                                           const unsigned short beyond = 0xfff0;
                                           // This is the first vertex of the first polygon, hence
                                           // polygon 0 in the expected warning.
                                           std::memcpy(mesh.data() + polys + offsetof(dtPoly, verts), &beyond,
                                                       sizeof beyond);
                                           restore(f, mesh);
                                       }}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(NavMeshCacheTest, DefaultFolderFollowsXdgCacheHome) {
    const char* saved = std::getenv("XDG_CACHE_HOME");
    // Copied before the first setenv, which may invalidate the text that getenv pointed to.
    const std::string keep = saved != nullptr ? saved : "";
    setenv("XDG_CACHE_HOME", "/var/tmp/xdg", 1);
    EXPECT_EQ(NavMeshCache::defaultDirectory(), fs::path("/var/tmp/xdg/salvo/navmesh"));
    // The XDG rules call for absolute paths and have relative ones ignored, so the folder under
    // the home directory is used.
    setenv("XDG_CACHE_HOME", "relative/ignored", 1);
    EXPECT_EQ(NavMeshCache::defaultDirectory(), fs::path(std::getenv("HOME")) / ".cache/salvo/navmesh");
    // The environment belongs to the whole process, so later tests would see the change. A
    // variable that was not set is removed again, not left behind empty.
    if (saved != nullptr) {
        setenv("XDG_CACHE_HOME", keep.c_str(), 1);
    } else {
        unsetenv("XDG_CACHE_HOME");
    }
}

// Detail sampling below 0.9 cells (Recast's "none") crashes Debian's Recast: a designer's value there is
// refused with a warning, and the mesh builds with the default.
TEST(NavMeshBuildSettingsTest, DetailSamplingBelowItsFloorFallsBackToTheDefault) {
    NavMeshInput floor;
    std::array<Vector3, 8> corners;
    // The three bits of i pick the side in x, y and z: i = 5 is binary 101 and gives (10, -1, 10).
    // The eight corners form a 20 x 1 x 20 box with its top at y = 0.
    for (std::size_t i = 0; i < corners.size(); ++i) {
        corners[i] = {(i & 1) != 0 ? 10.f : -10.f, (i & 2) != 0 ? 0.f : -1.f, (i & 4) != 0 ? 10.f : -10.f};
    }
    floor.addBox(corners, true);
    for (const float distance : {0.f, 0.5f, 0.89f}) {
        // A new log for each distance, so the warning found below belongs to this value.
        Log log(nullptr);
        NavMeshBuildSettings settings;
        settings.detailSampleDistance = distance;
        const NavMeshBuildSettings checked = settings.checked(log);
        EXPECT_EQ(checked.detailSampleDistance, NavMeshBuildSettings{}.detailSampleDistance) << distance;
        EXPECT_TRUE(log.contains(LogLevel::Warning, "detailSampleDistance")) << distance;
        // Builds from the checked settings; the refused value itself never reaches Recast.
        EXPECT_GT(buildNavMesh(floor, checked).polygons, 0) << distance;
    }
    Log quiet(nullptr);
    NavMeshBuildSettings lowest;
    // The limit itself is allowed: it comes back unchanged and without a warning.
    lowest.detailSampleDistance = 0.9f;
    EXPECT_EQ(lowest.checked(quiet).detailSampleDistance, 0.9f);
    EXPECT_EQ(quiet.count(LogLevel::Warning), 0u);
}

// The scene file names the boxes and the settings; the mesh is there once the scene has loaded.
TEST(NavigationSceneTest, ASceneFileBuildsItsMeshWhenItLoads) {
    const fs::path content = freshFolder("content");
    const fs::path cache = freshFolder("scene-cache");
    fs::create_directories(content / "scenes");
    std::ofstream(content / "build.json") << R"({"scenes": ["Yard"]})";
    // Parsed and written out again, so a slip in the text throws here and not somewhere in the
    // scene's loading.
    std::ofstream(content / "scenes" / "Yard.json") << nlohmann::json::parse(R"({"objects": [
        {"id": "nav", "components": [{"type": "NavigationSettings",
                                      "fields": {"agentRadius": 0.3, "maxAgents": 8}}]},
        {"id": "floor", "position": [0, -0.5, 0], "rotation": [0, 45, 0],
         "components": [{"type": "NavigationGeometry", "fields": {"size": [20, 1, 20]}}]},
        {"id": "crate", "position": [0, 1, 0],
         "components": [{"type": "NavigationGeometry", "fields": {"walkable": false, "size": [2, 2, 2]}}]},
        {"id": "kerb", "position": [6, 0.15, 6],
         "components": [{"type": "NavigationGeometry", "fields": {"walkable": false, "size": [2, 0.3, 2]}}]},
        {"id": "guard", "position": [-5, 0, 0], "components": [{"type": "NavMeshAgent", "fields": {"speed": 5}}]}
    ]})")
                                                           .dump();
    {
        Engine engine(testSettings(content));
        // The scene file names its components by type, so the types have to be known before the
        // load.
        registerNavigationTypes(engine.types());
        auto& nav =
            engine.addSystem(std::make_unique<NavigationSystem>(engine, NavigationOptions{cache, true}));
        // No rebuild is asked for: the load alone has to make the mesh.
        ASSERT_TRUE(engine.scenes().loadSceneNow("Yard"));
        EXPECT_EQ(nav.source(), NavMeshSource::Built);
        EXPECT_EQ(nav.crowdSettings().maxAgents, 8);
        // The floor is turned 45 degrees: a corner of the unturned square is off it, its middle edge on it.
        EXPECT_FALSE(nav.nearestPoint({9.5f, 0.f, 9.5f}).has_value());
        // Turned by 45 degrees, the floor holds the points with |x| + |z| up to 14.14. Here the
        // sum is 12, while at (9.5, 9.5) it is 19.
        EXPECT_TRUE(nav.nearestPoint({0.f, 0.f, 12.f}).has_value());
        // Starts at the middle of the crate's top, which is at y = 2, so a walkable top would be
        // the nearest answer.
        const std::optional<Vector3> besideTheCrate = nav.nearestPoint({0.f, 2.f, 0.f});
        ASSERT_TRUE(besideTheCrate.has_value());
        EXPECT_NEAR(besideTheCrate->y, 0.f, 0.2f) << "the crate's top is no floor";
        // Half the crate is 1 m and the agent radius from the scene 0.3 m, which makes 1.3 m; the
        // bound gives away 5 cm for the mesh's cells.
        EXPECT_GE(std::max(std::abs(besideTheCrate->x), std::abs(besideTheCrate->z)), 1.25f)
            << "the agent radius is kept clear round the crate";
        // An obstacle lower than an agent climbs is cut out all the same.
        const std::optional<Vector3> besideTheKerb = nav.nearestPoint({6.f, 0.3f, 6.f});
        ASSERT_TRUE(besideTheKerb.has_value());
        EXPECT_GE(std::max(std::abs(besideTheKerb->x - 6.f), std::abs(besideTheKerb->z - 6.f)), 1.15f);
        const Ref<NavMeshAgent> guard = engine.world().find("guard")->getComponent<NavMeshAgent>();
        EXPECT_TRUE(guard->isOnNavMesh());
        EXPECT_TRUE(guard->setDestination({5.f, 0.f, 0.f}));
        // The boxes came live one by one as the scene was placed; the mesh made at the load holds them all.
        engine.step();
        EXPECT_FALSE(nav.rebuildPending());
        // Making the mesh a second time from the same boxes would have found the cached file and
        // shown Loaded.
        EXPECT_EQ(nav.source(), NavMeshSource::Built);
        EXPECT_EQ(engine.log().count(LogLevel::Error), 0u);
    }
    std::error_code ignored;
    // The inner block has ended by now, so the engine is gone before its folders are.
    fs::remove_all(content, ignored);
    fs::remove_all(cache, ignored);
}

}  // namespace
}  // namespace salvo::testing
