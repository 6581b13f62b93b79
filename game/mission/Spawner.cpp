/*
 * Spawning is a loop between update and SpawnTargets, joined by spawncall_: a spawn sets the flag,
 * and update clears it to start the next delayed spawn. Reported deaths shrink TargetsList_, which
 * frees places under the cap and, once the wave's total is out and the list is empty, leads to
 * waveCleared.
 */
#include "game/mission/Spawner.h"

#include <algorithm>

#include "engine/math/Quaternion.h"
#include "engine/runtime/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"

namespace salvo {

void Spawner::onEnable() {
    if (!instantiateTerrorists) {
        totalspawn = Targets.count();
    }
}

void Spawner::start() {
    game_ = world().findObjectOfType<KillListener>();
    game_.setLabel("game");
    startRoutine<&Spawner::SpawnTargets>(static_cast<float>(spawnstartdelay));
    startRoutine<&Spawner::WaveStarted>(static_cast<float>(spawnstartdelay));
}

void Spawner::update() {
    // Clearing the flag before starting the routine keeps update from starting another one every
    // frame of the delay.
    if (spawncall_ && TargetsList_.count() < maxActiveNpcs) {
        spawncall_ = false;
        startRoutine<&Spawner::SpawnTargets>(static_cast<float>(spawndelay));
    }
}

Routine Spawner::SpawnTargets(float duration) {
    co_await WaitSeconds{duration};
    if (spawnedamount_ < totalspawn || infiniteSpawn) {
        spawnOne();
    }
}

void Spawner::spawnOne() {
    if (instantiateTerrorists) {
        const ObjectRef& original = Targets[engine().random().range(0, Targets.count())];
        const ObjectRef& point = SpawnPoints[engine().random().range(0, SpawnPoints.count())];
        TargetsList_.push_back(
            world().instantiate(original, point->transform().position(), Quaternion::identity()));
    } else {
        // Only an endless spawner runs out of pre-placed targets; it then has nothing left to bring in.
        if (spawnedamount_ >= Targets.count()) {
            return;
        }
        const ObjectRef& target = Targets[spawnedamount_];
        target->setActive(true);
        TargetsList_.push_back(target);
    }
    engine().trace("spawner.spawn", {{"object", TargetsList_.back()->name()}, {"wave", WaveNumber_ + 1}});
    spawncall_ = true;
    ++spawnedamount_;
}

Routine Spawner::WaveStarted(float duration) {
    co_await WaitSeconds{duration};
    WaveStarts.raise(engine());
}

void Spawner::UnRegisterSpawnTarget(ObjectRef target) {
    // A target not in the list, such as one reported twice, is dropped here, so an enemy counts as
    // one kill.
    const auto found = std::find(TargetsList_.begin(), TargetsList_.end(), target);
    if (found == TargetsList_.end()) {
        return;
    }
    TargetsList_.erase(found);
    game_->enemyKilled();
    if (TargetsList_.empty() && spawnedamount_ == totalspawn && !infiniteSpawn) {
        waveCleared();
    }
}

void Spawner::waveCleared() {
    WaveComplete.raise(engine());
    if (instantiateTerrorists) {
        // The first wave comes from the spawner's own fields, so waves[0] is the second. With two
        // entries, the third clear finds WaveNumber_ at 2 and raises AllWaveComplete.
        if (WaveNumber_ < waves.count()) {
            const Waves& next = waves[WaveNumber_];
            spawnedamount_ = 0;
            totalspawn = next.SpawnAmount;
            maxActiveNpcs = next.MaxActive;
            // A SpawnTargets that finds the total reached leaves the flag down, which ends the
            // loop; raising it here starts it again.
            spawncall_ = true;
        } else {
            AllWaveComplete.raise(engine());
        }
    }
    ++WaveNumber_;
}

}  // namespace salvo
