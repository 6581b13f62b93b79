#include "autoplay/report/LevelJourney.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/EngineContext.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "game/level/GamePlay.h"
#include "kits/npc/CharacterDamage.h"
#include "kits/npc/NpcAgent.h"
#include "kits/player/PlayerHealth.h"
#include "kits/tacticalai/EnemyHealth.h"

namespace salvo {

namespace {

constexpr int PlayerFaction = 1;
// A player who stands still adds no point to the path: closer than this to the last one, metres.
constexpr float SamePlace = 0.01f;

// A broken simulation may put something at a position that is not a number; it cannot be drawn.
bool finite(Vector3 at) {
    return std::isfinite(at.x) && std::isfinite(at.y) && std::isfinite(at.z);
}

void keep(std::vector<Vector3>& path, Vector3 at) {
    if (finite(at) && (path.empty() || (at - path.back()).magnitude() >= SamePlace)) {
        path.push_back(at);
    }
}

}  // namespace

void LevelJourney::sample(EngineContext& engine) {
    const World& world = engine.world();
    if (ended_ || (world_ != nullptr && world_ != &world)) {
        return;
    }
    const double now = engine.clock().time();
    if (world_ == nullptr) {
        begin(engine);
    } else if (hadController_ && !controller_) {
        ended_ = true;
        return;
    }
    const double seconds = now - startTime_;
    const bool positionsDue = now >= nextPositionsAt_;
    if (positionsDue) {
        findEnemies(world);
    }
    watchPlayer(seconds);
    // Before the positions are kept, so that an enemy first seen dead (spawned and killed between two
    // samples) gets no point after its death.
    watchEnemies(seconds);
    if (positionsDue) {
        keepPositions();
        nextPositionsAt_ = now + SampleInterval;
    }
}

void LevelJourney::begin(EngineContext& engine) {
    const World& world = engine.world();
    world_ = &world;
    startTime_ = engine.clock().time();
    nextPositionsAt_ = startTime_;
    controller_ = world.findObjectOfType<GamePlay>();
    hadController_ = static_cast<bool>(controller_);
    // The scene's walls and floors stand still: taken once. The mesh and the agents' paths are not drawn.
    scenery_ = sketchAgents(engine, {.level = true, .paths = false}).colliders;
}

void LevelJourney::watchPlayer(double seconds) {
    if (!player_) {
        // A player not found yet (or replaced) starts from its hit points as they are: nothing is a hurt.
        player_ = world_->findObjectOfType<PlayerHealth>();
        if (!player_) {
            return;
        }
        playerHitPoints_ = player_->hitPoints;
    }
    const float now = player_->hitPoints;
    const Vector3 at = player_->transform().position();
    if (now < playerHitPoints_ && finite(at)) {
        hurts_.push_back({at, playerHitPoints_ - now, seconds});
    }
    playerHitPoints_ = now;
}

void LevelJourney::watchEnemies(double seconds) {
    for (EnemyWatch& watch : watches_) {
        if (watch.done) {
            continue;
        }
        EnemyJourney& enemy = enemies_[watch.index];
        if (!watch.object) {
            // Destroyed without being seen dead: its path ends where it was last seen.
            watch.done = true;
            continue;
        }
        const bool dead =
            (watch.agentDamage && watch.agentDamage->dead()) || (watch.health && watch.health->dead());
        if (dead) {
            const Vector3 at = watch.object->transform().position();
            keep(enemy.path, at);
            if (finite(at)) {
                enemy.diedAt = at;
            }
            enemy.diedAtSeconds = seconds;
            watch.done = true;
        }
    }
}

void LevelJourney::findEnemies(const World& world) {
    for (const Ref<NpcAgent>& agent : world.findObjectsOfType<NpcAgent>()) {
        if (agent->enabled() && agent->factionNum != PlayerFaction) {
            track(agent->object(), agent->gameObject().getComponent<CharacterDamage>(), {});
        }
    }
    for (const Ref<EnemyHealth>& health : world.findObjectsOfType<EnemyHealth>()) {
        track(health->object(), {}, health);
    }
}

void LevelJourney::track(const ObjectRef& object, const Ref<CharacterDamage>& agentDamage,
                         const Ref<EnemyHealth>& health) {
    const bool known = std::any_of(watches_.begin(), watches_.end(),
                                   [&](const EnemyWatch& watch) { return watch.object.id() == object.id(); });
    if (known) {
        return;
    }
    enemies_.push_back({object.path(), {}, std::nullopt, 0.0});
    watches_.push_back({object, agentDamage, health, enemies_.size() - 1, false});
}

void LevelJourney::keepPositions() {
    if (player_) {
        keep(playerPath_, player_->transform().position());
    }
    for (const EnemyWatch& watch : watches_) {
        if (!watch.done) {
            keep(enemies_[watch.index].path, watch.object->transform().position());
        }
    }
}

}  // namespace salvo
