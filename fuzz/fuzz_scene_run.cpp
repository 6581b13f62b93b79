// A scene that passes its checks, placed and run for a hundred frames with every system of the game.

#include <cstdlib>

#include "engine/content/SceneManager.h"
#include "fuzz/FuzzSupport.h"
#include "game/GameSetup.h"

using namespace salvo;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    constexpr int Frames = 100;
    // Navigation meshes built here are cached in the scratch folder, not the user's.
    static const bool cacheHere = [] {
        return ::setenv("XDG_CACHE_HOME", (fuzz::scratchFolder(true) / "cache").c_str(), 1) == 0;
    }();
    (void)cacheHere;
    fuzz::writeFile("build.json", R"({"scenes": ["Fuzzed", "MainMenu"]})");
    fuzz::writeFile("scenes/Fuzzed.json", fuzz::asText(data, size));
    Engine engine(fuzz::quietSettings());
    setUpEngine(engine);
    if (engine.scenes().loadSceneNow("Fuzzed")) {
        engine.run(Frames);
    }
    return 0;
}
