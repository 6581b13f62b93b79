/*
 * Sets up the engine, the navigation system and a cache folder of its own for each test, and
 * offers helpers to place boxes and agents and to run frames. Placing boxes makes no mesh: a test
 * calls floorWithPillar() and then nav->rebuild(), while an agent may be created before or after
 * that. Time passes only when frames are stepped.
 */
#pragma once
// A small level for the navigation tests: an engine with the navigation system (its cache in a fresh
// folder, the path search budget a test asks for), a 20 x 20 m floor whose top is at y = 0, and a 4 x 4 m
// pillar in its middle.

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

#include "EngineFixture.h"
#include "engine/navigation/NavMeshAgent.h"
#include "engine/navigation/NavigationGeometry.h"
#include "engine/navigation/NavigationSettings.h"
#include "engine/navigation/NavigationSystem.h"
#include "engine/navigation/NavigationTypes.h"

namespace salvo::testing {

// Returns a path that does not exist yet; whoever writes there creates it. The process id keeps
// parallel runs apart and the counter separates calls within one, while leftovers under the same
// name are deleted.
inline std::filesystem::path freshFolder(const std::string& label) {
    static int counter = 0;
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() /
        ("salvo-nav-" + label + "-" + std::to_string(getpid()) + "-" + std::to_string(++counter));
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
    return dir;
}

class NavigationTest : public EngineTest {
  protected:
    explicit NavigationTest(int pathSearchBudget = NavigationOptions{}.pathSearchBudget)
        : cacheDir(freshFolder("cache")) {
        registerNavigationTypes(engine.types());
        NavigationOptions options{cacheDir, true};
        options.pathSearchBudget = pathSearchBudget;
        nav = &engine.addSystem(std::make_unique<NavigationSystem>(engine, std::move(options)));
    }
    ~NavigationTest() override {
        std::error_code ignored;
        std::filesystem::remove_all(cacheDir, ignored);
    }

    ObjectRef box(const std::string& name, Vector3 position, Vector3 size, bool walkable) {
        ObjectRef object = world.createObject(name);
        // The position is the box's centre: the floor at y = -0.5 with a height of 1 has its top
        // at 0.
        object->transform().setPosition(position);
        Ref<NavigationGeometry> geometry = object->addComponent<NavigationGeometry>();
        geometry->size = size;
        geometry->walkable = walkable;
        return object;
    }
    void floorWithPillar() {
        box("Floor", {0.f, -0.5f, 0.f}, {20.f, 1.f, 20.f}, true);
        pillar = box("Pillar", {0.f, 1.f, 0.f}, {4.f, 2.f, 4.f}, false);
    }
    static bool insidePillar(Vector3 p) { return std::abs(p.x) < 2.f && std::abs(p.z) < 2.f; }

    NavMeshAgent& agentAt(const std::string& name, Vector3 position) {
        ObjectRef object = world.createObject(name);
        // Placed before the component is added, because an active agent looks for the mesh as soon
        // as it is added.
        object->transform().setPosition(position);
        return *object->addComponent<NavMeshAgent>();
    }
    void runSeconds(double seconds) {
        // Rounded to whole frames, so a product slightly below a whole number does not lose one;
        // 0.5 s is 30 frames.
        for (int i = 0; i < static_cast<int>(std::lround(seconds * 60.0)); ++i) {
            engine.step();
        }
    }
    // Frames until no path search waits, at most `most`.
    int framesUntilSettled(int most) {
        int frames = 0;
        while (nav->pathsPending() > 0 && frames < most) {
            engine.step();
            ++frames;
        }
        // A result equal to the limit can mean that searches are still waiting.
        return frames;
    }
    bool logged(LogLevel level, std::string_view text) const {
        return const_cast<Engine&>(engine).log().contains(level, text);
    }

    std::filesystem::path cacheDir;
    NavigationSystem* nav = nullptr;
    ObjectRef pillar;
};

}  // namespace salvo::testing
