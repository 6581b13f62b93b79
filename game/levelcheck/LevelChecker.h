#pragma once
// Proves the levels of a level scene playable in their geometry without running them. The scene is loaded
// as a run loads it (its behaviours set up, its navigation mesh built or taken from the same cache), and
// for each level object of its level controller the check asks, from that level's start pose:
//   - does the start pose stand on the navigation mesh;
//   - do the level's places stand on it (within the agents' radius across, their height up or down), and
//     does a walk reach each of them: the spawn points of its spawners, the enemies placed in advance, the
//     companions and hostages, the waypoints of the groups its agents walk, its mission triggers, and the
//     special targets its hunters may chase. Agents and spawn points must walk to the start pose (they
//     come for the player); the other places must be reached from it;
//   - in create mode: is there a spawn point, and does every template copied carry a navigation agent;
//   - does the time limit leave room for the walk to the farthest objective at the player's walking speed
//     (a warning only).
// The places must stand on the mesh as the scene loads; the walks are checked on the mesh the scene has
// once its barricades are open (each BarrierDestroyer that can open, with its Footprint out of the
// navigation), since the player opens them in play. A wall that never opens bars the walk as before.
// Each fault is one line in the form of the other content errors: "file: level N: object path at (x, y,
// z): what is wrong".

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/content/ContentError.h"
#include "engine/math/Vector3.h"
#include "engine/navigation/NavigationSystem.h"

namespace salvo {

class Engine;
class NavMesh;

// One place of a level as the check found it: what a picture of the level shows.
struct CheckedPlace {
    std::string object;  // its path from its root, or "template:Name" for what a spawner copies
    std::string kind;    // "start pose", "spawn point", "enemy", ...
    Vector3 position;
    bool walksToStart = false;  // an agent's place: the walk runs from it to the start pose
    bool onMesh = false;
    bool reached = false;
    Vector3 walkFrom;  // where the walk checked starts
    Vector3 walkEnd;   // where it ends: its goal, or the nearest point to it that it reaches
    float walk = 0.f;  // metres, when reached
    bool ok() const { return onMesh && reached; }
};

struct CheckedLevel {
    int level = 0;
    CheckedPlace start;
    std::vector<CheckedPlace> places;
    bool failed = false;
};

struct LevelSceneCheck {
    std::string scene;
    std::string file;  // as the error lines name it
    int levels = 0;    // level objects checked
    NavMeshSource meshSource = NavMeshSource::None;
    std::vector<ContentError> errors;
    std::vector<ContentError> warnings;
    std::vector<CheckedLevel> checked;
};

class LevelChecker {
  public:
    explicit LevelChecker(std::filesystem::path contentDir);
    LevelChecker(const LevelChecker&) = delete;
    LevelChecker& operator=(const LevelChecker&) = delete;
    ~LevelChecker();

    // The scenes of the build list that hold a level controller, in build order. A scene that does not
    // load is listed too (its check reports why): whether it is a level cannot be told.
    std::vector<std::string> levelScenes(std::vector<ContentError>& errors) const;
    // Whether the build list has the scene; false also when the build list cannot be read.
    bool inBuild(std::string_view scene) const;

    // Loads the scene (in place of the one checked before) and checks every level of its controller.
    LevelSceneCheck check(std::string_view scene);
    // The navigation mesh of the scene checked last (to draw it); null when it has none. Valid until the
    // next check.
    NavMesh* mesh() const;

  private:
    std::filesystem::path content_;
    std::unique_ptr<Engine> engine_;
};

}  // namespace salvo
