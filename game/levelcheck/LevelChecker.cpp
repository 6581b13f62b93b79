#include "game/levelcheck/LevelChecker.h"

#include <algorithm>
#include <optional>
#include <set>

#include <fmt/format.h>

#include "engine/content/ContentFile.h"
#include "engine/content/SceneLoader.h"
#include "engine/content/SceneManager.h"
#include "engine/navigation/NavMeshAgent.h"
#include "engine/navigation/NavigationGeometry.h"
#include "engine/navigation/NavigationSettings.h"
#include "engine/runtime/Engine.h"
#include "engine/scene/GameObject.h"
#include "game/GameSetup.h"
#include "game/ai/AI.h"
#include "game/combat/BarrierDestroyer.h"
#include "game/level/GamePlay.h"
#include "game/levelcheck/MeshReach.h"
#include "game/levelcheck/SpecialTargets.h"
#include "game/mission/Hostage.h"
#include "game/mission/MissionTrigger.h"
#include "game/mission/Spawner.h"
#include "kits/npc/NPCSpawner.h"
#include "kits/npc/WaypointGroup.h"
#include "kits/player/FPSWalker.h"

namespace salvo {

namespace {

std::string written(Vector3 p) {
    return fmt::format("({:.1f}, {:.1f}, {:.1f})", p.x, p.y, p.z);
}

// A place of one level to prove, before the mesh is asked about it.
struct Place {
    ObjectId id;
    std::string object;
    std::string kind;
    Vector3 position;
    bool walksToStart = false;  // an agent, or where agents appear
    bool objective = false;     // the player has to get there (or to what waits there)
};

// Templates a scene copies from travel inside it as hidden roots: a root object that is not among the
// world's roots is one.
bool isTemplate(const GameObject& object) {
    if (object.parent()) {
        return false;
    }
    const std::vector<ObjectRef> roots = object.world().roots();
    return std::none_of(roots.begin(), roots.end(),
                        [&](const ObjectRef& r) { return r.id() == object.id(); });
}

std::string pathOf(const GameObject& object) {
    return isTemplate(object) ? "template:" + object.name() : object.ref().path();
}

// Everything one level holds that the check proves, gathered from the loaded scene's objects.
class LevelPlaces {
  public:
    LevelPlaces(World& world, const GamePlay& controller, const GameObject& level)
        : world_(world), controller_(controller), level_(level) {}

    std::vector<Place> gather(std::vector<ContentError>& errors, std::vector<ContentError>& warnings,
                              const std::string& file, int index) {
        file_ = &file;
        index_ = index;
        errors_ = &errors;
        warnings_ = &warnings;
        for (const Ref<Spawner>& spawner : level_.getComponentsInChildren<Spawner>(true)) {
            spawnerPlaces(*spawner.get());
        }
        for (const Ref<NPCSpawner>& spawner : level_.getComponentsInChildren<NPCSpawner>(true)) {
            npcSpawnerPlaces(*spawner.get());
        }
        for (const Ref<NpcAgent>& agent : level_.getComponentsInChildren<NpcAgent>(true)) {
            if (!copiedFrom(agent->gameObject())) {
                agentPlace(agent->gameObject(), "enemy");
            }
        }
        for (const Ref<MissionTrigger>& trigger : level_.getComponentsInChildren<MissionTrigger>(true)) {
            add(trigger->gameObject(), "mission trigger", false, true);
        }
        for (const Ref<Hostage>& hostage : level_.getComponentsInChildren<Hostage>(true)) {
            add(hostage->gameObject(), "hostage", false, true);
        }
        sceneWidePlaces();
        specialTargets();
        return std::move(places_);
    }

  private:
    void spawnerPlaces(const Spawner& spawner) {
        if (!spawner.instantiateTerrorists) {
            for (const ObjectRef& target : spawner.Targets) {
                if (target) {
                    agentPlace(*target, "enemy");
                }
            }
            return;
        }
        int spawnPoints = 0;
        for (const ObjectRef& point : spawner.SpawnPoints) {
            if (point) {
                ++spawnPoints;
                add(*point, "spawn point", true, true);
            }
        }
        const GameObject& owner = spawner.gameObject();
        if (spawnPoints == 0) {
            error(owner, "the spawner creates its enemies at spawn points but has none");
        }
        for (const ObjectRef& target : spawner.Targets) {
            if (!target) {
                continue;
            }
            copiedBy(*target, owner);
            // Copies are named after the template with "(Clone)": that is the name a hunter goes by.
            agentRoutes(*target, target->name() + "(Clone)");
        }
    }

    // The agents' own spawner: its copies start at its spawn points and walk to the player from there,
    // by way of its rally point or along the route it gives them.
    void npcSpawnerPlaces(const NPCSpawner& spawner) {
        const GameObject& owner = spawner.gameObject();
        int spawnPoints = 0;
        for (const ObjectRef& point : spawner.spawnPoints) {
            if (point) {
                ++spawnPoints;
                add(*point, "spawn point", true, true);
            }
        }
        if (spawnPoints == 0) {
            error(owner, "the spawner creates its agents at spawn points but has none");
        }
        if (spawner.moveTo) {
            add(*spawner.moveTo, "rally point", false, false);
        }
        if (spawner.waypointGroup && !spawner.huntPlayer) {
            for (const ObjectRef& waypoint : spawner.waypointGroup->wayPoints) {
                if (waypoint) {
                    add(*waypoint, "waypoint", false, false);
                }
            }
        }
        const ObjectRef& original = spawner.npcPrefab;
        if (!original) {
            return;
        }
        copiedBy(*original, owner);
        if (spawner.huntPlayer) {
            for (std::string_view target : specialTargetsOf(original->name() + "(Clone)")) {
                chased_.insert(std::string(target));
            }
        }
        agentRoutes(*original, original->name() + "(Clone)");
    }

    // What a spawner copies stands nowhere itself, and its copies must be able to walk.
    void copiedBy(const GameObject& original, const GameObject& spawner) {
        copied_.push_back(original.id());
        if (!original.getComponentInChildren<NavMeshAgent>(true)) {
            error(original, fmt::format("the spawner of {} copies it, but it carries no navigation agent, so "
                                        "its copies cannot walk to the player",
                                        spawner.ref().path()));
        }
    }

    // A character placed in advance: it must walk to the player; so must it along its patrol route.
    void agentPlace(const GameObject& object, const char* kind) {
        const Ref<NpcAgent> agent = object.getComponent<NpcAgent>();
        const bool walks = agent || object.getComponent<NavMeshAgent>();
        const char* what = agent && agent->factionNum == 1 ? "companion" : kind;
        add(object, what, walks, true);
        agentRoutes(object, object.name());
    }

    void agentRoutes(const GameObject& object, const std::string& runName) {
        for (const Ref<NpcAgent>& agent : object.getComponentsInChildren<NpcAgent>(true)) {
            if (agent->huntPlayer) {
                for (std::string_view target : specialTargetsOf(runName)) {
                    chased_.insert(std::string(target));
                }
                continue;  // a hunter never patrols
            }
            const AI* ai = dynamic_cast<const AI*>(agent.get());
            if (ai == nullptr || ai->standWatch || !ai->waypointGroup) {
                continue;
            }
            for (const ObjectRef& waypoint : ai->waypointGroup->wayPoints) {
                if (waypoint) {
                    add(*waypoint, "waypoint", false, false);
                }
            }
        }
    }

    // Characters outside every level object that are there from the start (a companion at the player's
    // side, a hostage): they take part in whichever level runs.
    void sceneWidePlaces() {
        for (const ObjectRef& root : world_.roots()) {
            if (!root->activeInHierarchy()) {
                continue;
            }
            for (const Ref<NpcAgent>& agent : root->getComponentsInChildren<NpcAgent>()) {
                if (!insideSomeLevel(agent->gameObject())) {
                    agentPlace(agent->gameObject(), "enemy");
                }
            }
            for (const Ref<Hostage>& hostage : root->getComponentsInChildren<Hostage>()) {
                if (!insideSomeLevel(hostage->gameObject())) {
                    add(hostage->gameObject(), "hostage", false, true);
                }
            }
        }
    }

    // What a spawner copies may be kept in the level itself, inactive, in place of a template file: it
    // stands nowhere, only its copies do.
    bool copiedFrom(const GameObject& object) const {
        return std::any_of(copied_.begin(), copied_.end(), [&](ObjectId id) {
            const GameObject* original = world_.object(id);
            return original != nullptr && object.isSelfOrBelow(*original);
        });
    }

    bool insideSomeLevel(const GameObject& object) const {
        return std::any_of(controller_.Levels.begin(), controller_.Levels.end(),
                           [&](const ObjectRef& level) { return level && object.isSelfOrBelow(*level); });
    }

    // The special targets are found by name when a hunter spawns. Its level is the one running then and
    // every other level object is inactive, so the target is the one in its own level or one outside
    // every level; each level may hold targets of the same names.
    void specialTargets() {
        for (const std::string& name : chased_) {
            const GameObject* found = findInPlay(name);
            if (found == nullptr) {
                warnings_->push_back({*file_, fmt::format("level {}: {}", index_, level_.ref().path()),
                                      fmt::format("a hunter of the level may chase \"{}\" (by the stored "
                                                  "\"levels\"), which the scene does not hold",
                                                  name)});
                continue;
            }
            add(*found, "special target", false, false);
        }
    }

    const GameObject* findInPlay(const std::string& name) const {
        if (const GameObject* found = findBelow(level_, name)) {
            return found;
        }
        for (const ObjectRef& root : world_.roots()) {
            if (const GameObject* found = findBelow(*root, name)) {
                return found;
            }
        }
        return nullptr;
    }

    // Below `object`, leaving out the level objects but the one being checked.
    const GameObject* findBelow(const GameObject& object, const std::string& name) const {
        if (&object != &level_ && isLevelObject(object)) {
            return nullptr;
        }
        if (object.name() == name) {
            return &object;
        }
        for (int i = 0; i < object.childCount(); ++i) {
            if (const GameObject* found = findBelow(*object.child(i), name)) {
                return found;
            }
        }
        return nullptr;
    }

    bool isLevelObject(const GameObject& object) const {
        return std::any_of(controller_.Levels.begin(), controller_.Levels.end(),
                           [&](const ObjectRef& level) { return level && level.get() == &object; });
    }

    void add(const GameObject& object, const char* kind, bool walksToStart, bool objective) {
        if (!seen_.insert(object.id().index).second) {
            return;
        }
        places_.push_back(
            {object.id(), pathOf(object), kind, object.transform().position(), walksToStart, objective});
    }

    // A template stands nowhere: its copies stand where the spawner puts them.
    void error(const GameObject& object, std::string message) {
        const std::string at = isTemplate(object) ? "" : " at " + written(object.transform().position());
        errors_->push_back(
            {*file_, fmt::format("level {}: {}{}", index_, pathOf(object), at), std::move(message)});
    }

    World& world_;
    const GamePlay& controller_;
    const GameObject& level_;
    const std::string* file_ = nullptr;
    int index_ = 0;
    std::vector<ContentError>* errors_ = nullptr;
    std::vector<ContentError>* warnings_ = nullptr;
    std::vector<Place> places_;
    std::set<std::uint32_t> seen_;  // object slots: the scene holds each object once
    std::set<std::string> chased_;
    std::vector<ObjectId> copied_;  // the objects create-mode spawners copy
};

std::string offMesh(const MeshFit& fit) {
    return fit.nearestDistance
               ? fmt::format("not on the navigation mesh: {:.1f} m from the nearest polygon",
                             *fit.nearestDistance)
               : fmt::format("not on the navigation mesh: no polygon within {:.0f} m", FarSearch);
}

// A level's places as gathered, and where they stand on the mesh as the scene loads.
struct LevelWork {
    bool complete = false;  // it has its level object and its start pose
    std::vector<Place> places;
    std::vector<ContentError> errors;  // what gathering the places found
    std::vector<ContentError> warnings;
    MeshFit start;
    std::vector<MeshFit> fits;  // by place
};

// The footprints in the navigation of barricades that open in play (BarrierDestroyer): out of the scene
// while it lives, back when it goes. A walk that a barricade bars is a walk the player opens.
class OpenBarricades {
  public:
    explicit OpenBarricades(World& world) {
        for (const Ref<BarrierDestroyer>& barrier : world.findObjectsOfType<BarrierDestroyer>()) {
            const ObjectRef& footprint = barrier->Footprint;
            if (barrier->canOpen() && footprint && footprint->activeSelf()) {
                footprint->setActive(false);
                opened_.push_back(footprint);
            }
        }
    }
    OpenBarricades(const OpenBarricades&) = delete;
    OpenBarricades& operator=(const OpenBarricades&) = delete;
    ~OpenBarricades() {
        for (const ObjectRef& footprint : opened_) {
            if (footprint) {
                footprint->setActive(true);
            }
        }
    }
    bool any() const { return !opened_.empty(); }

  private:
    std::vector<ObjectRef> opened_;
};

class SceneCheck {
  public:
    SceneCheck(Engine& engine, LevelSceneCheck& result) : engine_(engine), result_(result) {}

    void run(const GamePlay& controller) {
        NavigationSystem* navigation = engine_.system<NavigationSystem>();
        mesh_ = navigation != nullptr ? navigation->mesh() : nullptr;
        result_.meshSource = navigation != nullptr ? navigation->source() : NavMeshSource::None;
        const Ref<NavigationSettings> settings = engine_.world().findObjectOfType<NavigationSettings>();
        const NavMeshBuildSettings build =
            settings ? settings->build().checked(engine_.log()) : NavMeshBuildSettings{};
        tolerance_ = {build.agentRadius, build.agentHeight};
        walkSpeed_ = FPSWalker{}.walkSpeed;
        if (controller.Player) {
            if (const Ref<FPSWalker> walker = controller.Player->getComponentInChildren<FPSWalker>(true)) {
                walkSpeed_ = walker->walkSpeed;
            }
        }
        if (mesh_ == nullptr) {
            noMesh(controller);
        }
        result_.levels = 0;
        for (int i = 0; i < controller.Levels.count(); ++i) {
            result_.levels += emptySlot(controller, i) ? 0 : 1;
        }
        // Everything must stand on the mesh as the scene loads; the walks are checked on the mesh made
        // with the barricades open, and the scene is left with its mesh as loaded.
        std::vector<LevelWork> levels;
        levels.reserve(static_cast<std::size_t>(controller.Levels.count()));
        for (int i = 0; i < controller.Levels.count(); ++i) {
            levels.push_back(emptySlot(controller, i) ? LevelWork{} : gather(controller, i));
        }
        std::optional<OpenBarricades> open;
        if (mesh_ != nullptr) {
            open.emplace(engine_.world());
            if (open->any()) {
                refit_ = true;
                if (!navigation->rebuild()) {
                    open.reset();  // the walks are checked on the mesh as loaded, then
                    navigation->rebuild();
                }
                mesh_ = navigation->mesh();
            }
        }
        for (int i = 0; i < controller.Levels.count(); ++i) {
            if (!emptySlot(controller, i)) {
                level(controller, i, levels[static_cast<std::size_t>(i)]);
            }
        }
        open.reset();
        if (refit_) {
            navigation->rebuild();  // the barricades are back
        }
    }

  private:
    // A scene of the wave mode holds only the levels it plays: the slot of a level played elsewhere has
    // neither a level object nor a start pose. A slot with only one of them is a level with a part missing.
    static bool emptySlot(const GamePlay& controller, int index) {
        return !controller.Levels[index] &&
               (index >= controller.PlayerPos.count() || !controller.PlayerPos[index]);
    }

    void noMesh(const GamePlay& controller) {
        const bool hasGeometry = !engine_.world().findObjectsOfType<NavigationGeometry>().empty();
        std::string why = "no active object carries a walkable NavigationGeometry";
        if (hasGeometry) {
            why = "it could not be made";
            // The navigation's own last word on it (its lines begin so); other set-up lines are not about it.
            for (const LogLine& line : engine_.log().lines()) {
                if ((line.level == LogLevel::Error || line.level == LogLevel::Warning) &&
                    line.text.starts_with("navigation")) {
                    why = line.text;
                }
            }
        }
        result_.errors.push_back(
            {result_.file, controller.gameObject().ref().path(),
             fmt::format("the scene has no navigation mesh ({}): no level's start pose or "
                         "places can be reached",
                         why)});
    }

    LevelWork gather(const GamePlay& controller, int index) const {
        LevelWork work;
        const ObjectRef& levelObject = controller.Levels[index];
        work.complete = levelObject && index < controller.PlayerPos.count() && controller.PlayerPos[index];
        if (!work.complete) {
            return work;
        }
        work.places = LevelPlaces(engine_.world(), controller, *levelObject)
                          .gather(work.errors, work.warnings, result_.file, index);
        if (mesh_ != nullptr) {
            work.start = fitOnMesh(*mesh_, controller.PlayerPos[index]->transform().position(), tolerance_);
            work.fits.reserve(work.places.size());
            for (const Place& place : work.places) {
                work.fits.push_back(fitOnMesh(*mesh_, place.position, tolerance_));
            }
        }
        return work;
    }

    void level(const GamePlay& controller, int index, const LevelWork& work) {
        CheckedLevel& checked = result_.checked.emplace_back();
        checked.level = index;
        const std::size_t errorsBefore = result_.errors.size();
        const std::string where = fmt::format("level {}", index);
        const ObjectRef& levelObject = controller.Levels[index];
        if (!levelObject) {
            result_.errors.push_back({result_.file, where, "the level controller's Levels entry is empty"});
        }
        if (index >= controller.PlayerPos.count() || !controller.PlayerPos[index]) {
            result_.errors.push_back({result_.file, where,
                                      fmt::format("the level has no start pose (PlayerPos holds {})",
                                                  controller.PlayerPos.count())});
        }
        if (index >= controller._levelStats.count()) {
            result_.errors.push_back({result_.file, where,
                                      fmt::format("the level has no LevelStats (_levelStats holds {})",
                                                  controller._levelStats.count())});
        }
        if (!work.complete) {
            checked.failed = true;
            return;
        }
        result_.errors.insert(result_.errors.end(), work.errors.begin(), work.errors.end());
        result_.warnings.insert(result_.warnings.end(), work.warnings.begin(), work.warnings.end());
        const std::vector<Place>& places = work.places;
        const GameObject& pose = *controller.PlayerPos[index];
        checked.start.object = pose.ref().path();
        checked.start.kind = "start pose";
        checked.start.position = pose.transform().position();
        if (mesh_ == nullptr) {
            for (const Place& place : places) {
                CheckedPlace& out = checked.places.emplace_back();
                out.object = place.object;
                out.kind = place.kind;
                out.position = out.walkFrom = out.walkEnd = place.position;
                out.walksToStart = place.walksToStart;
            }
        } else {
            prove(checked, work, where);
            if (index < controller._levelStats.count()) {
                timeLimit(checked, places, controller._levelStats[index].totaltime, where);
            }
        }
        checked.failed = result_.errors.size() > errorsBefore || mesh_ == nullptr;
    }

    // Where a place that stands on the mesh as loaded stands on the mesh the walks are checked on.
    std::optional<NavPoint> walkPoint(Vector3 position, const MeshFit& loaded) const {
        return refit_ ? fitOnMesh(*mesh_, position, tolerance_).point : loaded.point;
    }

    void prove(CheckedLevel& checked, const LevelWork& work, const std::string& where) {
        CheckedPlace& start = checked.start;
        const MeshFit& startFit = work.start;
        start.onMesh = start.reached = startFit.point.has_value();
        start.walkFrom = start.walkEnd = start.position;
        if (!startFit.point) {
            fault(where, start, "the start pose is " + offMesh(startFit));
        }
        const std::optional<NavPoint> startPoint =
            startFit.point ? walkPoint(start.position, startFit) : std::nullopt;
        for (std::size_t i = 0; i < work.places.size(); ++i) {
            const Place& place = work.places[i];
            const MeshFit& fit = work.fits[i];
            CheckedPlace& out = checked.places.emplace_back();
            out.object = place.object;
            out.kind = place.kind;
            out.position = place.position;
            out.walksToStart = place.walksToStart;
            out.walkFrom = out.walkEnd = place.position;
            out.onMesh = fit.point.has_value();
            if (!fit.point) {
                fault(where, out, offMesh(fit));
                continue;
            }
            if (!startFit.point) {
                continue;  // nowhere to walk from: the start pose's own line says why
            }
            // With the barricades open the floor only grows: a place on the mesh as loaded stands on it.
            const std::optional<NavPoint> point = walkPoint(place.position, fit);
            const std::optional<NavPoint>& from = place.walksToStart ? point : startPoint;
            const std::optional<NavPoint>& to = place.walksToStart ? startPoint : point;
            MeshReach reach;
            reach.end = place.position;
            if (from && to) {
                reach = reachOnMesh(*mesh_, *from, *to);
            }
            out.reached = reach.reached;
            out.walkFrom = from ? from->position : place.position;
            out.walkEnd = reach.end;
            out.walk = reach.length;
            if (!reach.reached) {
                fault(where, out,
                      fmt::format("no path {} the start pose: the nearest reachable point is at {}",
                                  place.walksToStart ? "to" : "from", written(reach.end)));
            }
        }
    }

    // The player has to get to each objective at least once: the farthest one must be within the time
    // limit's walk.
    void timeLimit(const CheckedLevel& checked, const std::vector<Place>& places, float limit,
                   const std::string& where) {
        const CheckedPlace* farthest = nullptr;
        for (std::size_t i = 0; i < places.size(); ++i) {
            const CheckedPlace& place = checked.places[i];
            if (places[i].objective && place.reached &&
                (farthest == nullptr || place.walk > farthest->walk)) {
                farthest = &place;
            }
        }
        if (farthest == nullptr || !(walkSpeed_ > 0.f)) {
            return;
        }
        const float seconds = farthest->walk / walkSpeed_;
        if (seconds > limit) {
            result_.warnings.push_back(
                {result_.file,
                 fmt::format("{}: {} at {}", where, farthest->object, written(farthest->position)),
                 fmt::format(
                     "the time limit of {:.0f} s is shorter than the walk from the start pose to this {} "
                     "({:.0f} m at {:.1f} m/s: {:.0f} s)",
                     limit, farthest->kind, farthest->walk, walkSpeed_, seconds)});
        }
    }

    void fault(const std::string& where, const CheckedPlace& place, std::string message) {
        result_.errors.push_back({result_.file,
                                  fmt::format("{}: {} at {}", where, place.object, written(place.position)),
                                  std::move(message)});
    }

    Engine& engine_;
    LevelSceneCheck& result_;
    const NavMesh* mesh_ = nullptr;  // the walks' mesh once the barricades are open
    bool refit_ = false;             // the mesh was made again: places are fitted on it anew for walks
    MeshTolerance tolerance_;
    float walkSpeed_ = 0.f;
};

bool holdsLevelController(const Prototype& prototype) {
    return std::any_of(prototype.objects.begin(), prototype.objects.end(), [](const PrototypeObject& object) {
        return !object.asset &&
               std::any_of(object.components.begin(), object.components.end(), [](const auto& component) {
                   return dynamic_cast<const GamePlay*>(component.get());
               });
    });
}

}  // namespace

LevelChecker::LevelChecker(std::filesystem::path contentDir) : content_(std::move(contentDir)) {}

LevelChecker::~LevelChecker() = default;

std::vector<std::string> LevelChecker::levelScenes(std::vector<ContentError>& errors) const {
    TypeRegistry types;
    registerAllTypes(types);
    const SceneLoader loader(content_, types);
    std::vector<std::string> found;
    for (const std::string& scene : loader.readBuildList(errors).scenes) {
        const SceneLoadResult loaded = loader.loadScene(scene);
        if (!loaded.prototype || holdsLevelController(*loaded.prototype)) {
            found.push_back(scene);
        }
    }
    return found;
}

bool LevelChecker::inBuild(std::string_view scene) const {
    TypeRegistry types;
    registerAllTypes(types);
    std::vector<ContentError> ignored;
    return SceneLoader(content_, types).readBuildList(ignored).indexOf(scene).has_value();
}

LevelSceneCheck LevelChecker::check(std::string_view scene) {
    LevelSceneCheck result;
    result.scene = std::string(scene);
    result.file = contentFileName(content_, content_ / "scenes" / (result.scene + ".json"));
    engine_.reset();
    EngineSettings settings;
    settings.contentDir = content_;
    settings.echoLog = false;
    engine_ = std::make_unique<Engine>(settings);
    setUpEngine(*engine_);
    // The scene's own faults first, as the plain validation reports them: a scene with any does not load.
    SceneLoadResult loaded = engine_->scenes().loader().loadScene(scene);
    if (!loaded.prototype) {
        result.errors = std::move(loaded.errors);
        return result;
    }
    if (!engine_->scenes().loadSceneNow(scene)) {
        result.errors.push_back({result.file, "", "the scene did not load"});
        return result;
    }
    const Ref<GamePlay> controller = engine_->world().findObjectOfType<GamePlay>();
    if (!controller) {
        result.errors.push_back({result.file, "", "the scene holds no active level controller (GamePlay)"});
        return result;
    }
    SceneCheck(*engine_, result).run(*controller.get());
    return result;
}

NavMesh* LevelChecker::mesh() const {
    if (engine_ == nullptr) {
        return nullptr;
    }
    NavigationSystem* navigation = engine_->system<NavigationSystem>();
    return navigation != nullptr ? navigation->mesh() : nullptr;
}

}  // namespace salvo
