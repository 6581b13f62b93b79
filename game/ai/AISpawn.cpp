// How an agent comes into play: it settles on the navigation mesh, starts its lifelong footstep and
// model-yaw routines, and then hunts the player (or a hunting zombie's special target), patrols its
// waypoint group, or guards its spot.

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/Clock.h"
#include "engine/core/Log.h"
#include "engine/navigation/NavMeshAgent.h"
#include "engine/scene/EngineContext.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "engine/store/PreferenceStore.h"
#include "game/ai/AI.h"
#include "game/level/StoredKeys.h"
#include "kits/npc/WaypointGroup.h"

namespace salvo {

namespace {

// The spawning routine waits this long before it looks at the mesh, seconds.
constexpr double SpawnDelay = 0.1;
// The navigation agent's acceleration while the agent lives, metres per second squared.
constexpr float SpawnAcceleration = 60.f;
// A hunter's engagement range, metres: everywhere on a level.
constexpr float HuntingRange = 2048.f;
constexpr const char* NoNavMeshLine =
    "<color=red>NPC can't find Navmesh:</color> Please bake Navmesh for this scene or reposition NPC closer "
    "to "
    "navmesh.";

// Some levels give certain hunting zombies a scene object to chase in place of the player; "levels" is
// the stored value that selects them.
struct SpecialTarget {
    int levels;
    std::string_view agentName;       // the copy's name: its template's with "(Clone)"
    std::optional<float> shootRange;  // empty: the designer's value stays
    std::string_view chased;          // the scene object chased
};

constexpr std::array<SpecialTarget, 9> SpecialTargets{{
    {8, "ZombieNPC4(Clone)", 1.1f, "nurse"},
    {8, "ZombieNPC1(Clone)", 1.1f, "nurse"},
    {2, "ZombieNPC4(Clone)", 1.1f, "nurse1"},
    {2, "ZombieNPC2(Clone)", 1.2f, "nurse2"},
    {3, "ZombieNPC2(Clone)", 1.1f, "nurse2"},
    {3, "ZombieNPC3(Clone)", 1.1f, "nurse1"},
    {3, "ZombieNPC4(Clone)", std::nullopt, "nurse1"},
    {9, "ZombieNPC1(Clone)", 1.2f, "nurse"},
    {9, "ZombieNPC3(Clone)", 1.2f, "nurse"},
}};

const SpecialTarget* specialTargetFor(int levels, std::string_view agentName) {
    for (const SpecialTarget& row : SpecialTargets) {
        if (row.levels == levels && row.agentName == agentName) {
            return &row;
        }
    }
    return nullptr;
}

}  // namespace

Routine AI::SpawnNPC() {
    co_await WaitSeconds{SpawnDelay};
    agent = navigationAgent();
    if (!agent) {
        engine().log().error("AI on '" + gameObject().name() +
                             "': no NavMeshAgent on its object; it stays idle");
        co_return;
    }
    // Off and on again places it anew on the mesh where it now stands.
    agent->setEnabled(false);
    agent->setEnabled(true);
    agent->speed = runSpeed;
    agent->acceleration = SpawnAcceleration;
    if (!agent->isOnNavMesh()) {
        co_await NextFrame{};
        if (!agent->isOnNavMesh()) {
            engine().log().info(NoNavMeshLine);
            co_return;
        }
    }

    spawnTime = now();
    // Started once in a life: a second pair would play every footstep twice and turn the model at twice
    // its rate.
    if (footsteps_.empty() || !routineRunning(footsteps_)) {
        footsteps_ = startRoutine<&AI::PlayFootSteps>();
    }
    if (objectWithAnims != object() && (modelYaw_.empty() || !routineRunning(modelYaw_))) {
        modelYaw_ = startRoutine<&AI::UpdateModelYaw>();
    }

    if (huntPlayer) {
        huntingSetUp();
        co_return;
    }
    const int first = firstWaypoint - 1;
    if (!standWatch && waypointGroup && first >= 0 && first < waypointGroup->wayPoints.count() &&
        waypointGroup->wayPoints[first]) {
        curWayPoint = waypointGroup->wayPoints[first];
        speedAmt = runSpeed;
        startPosition = curWayPoint->transform().position();
        TravelToPoint(startPosition);
        startRoutine<&AI::Patrol>();
        co_return;
    }
    TravelToPoint(startPosition);
    startRoutine<&AI::StandWatch>();
}

void AI::setRoute(const Ref<WaypointGroup>& group, int first) {
    waypointGroup = group;
    firstWaypoint = first;
    walkOnPatrol = false;
    standWatch = false;
}

void AI::huntingSetUp() {
    // The player (and his walker and weapons) again: the agent may have been set up before he was.
    findPlayer();
    chooseChasedTarget();
    factionNum = 2;
    target = playerTransform;
    targetEyeHeight = 0.25f * playerCapsuleHeight();  // the player's, even for a special target
    if (target) {
        lastVisibleTargetPosition =
            target->transform().position() + target->transform().up() * targetEyeHeight;
    }
    attackRange = HuntingRange;
    startRoutine<&AI::AttackTarget>();
    speedAmt = runSpeed;
    // Toward the player even when a special target is chased: the attack routine's next step corrects it.
    if (playerObj) {
        TravelToPoint(playerObj->transform().position());
    }
}

void AI::chooseChasedTarget() {
    const int levels = engine().store().getInt(StoredKeys::Levels);
    const SpecialTarget* row = specialTargetFor(levels, gameObject().name());
    if (row == nullptr) {
        return;
    }
    const ObjectRef chased = world().find(row->chased);
    if (!chased) {
        // The level lacks the object it names: better a zombie after the player than one standing idle.
        engine().log().error("AI on '" + gameObject().name() + "': no scene object \"" +
                             std::string(row->chased) + "\" to chase; it chases the player instead");
        return;
    }
    playerTransform = chased;
    if (row->shootRange) {
        shootRange = *row->shootRange;
    }
}

}  // namespace salvo
