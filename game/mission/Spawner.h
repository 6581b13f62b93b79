#pragma once
// The wave spawner of a level object: brings the level's enemies into play one at a time under a cap on
// those alive at once, either activating pre-placed ones in order or copying templates at random spawn
// points wave after wave, counts each reported death as a kill (passing it on to the scene's
// KillListener) and raises the designer's wave events. Deaths come from designer events wired to
// UnRegisterSpawnTarget and from the tactical AI kit, which reports to the first enabled spawner.

#include <utility>

#include "engine/events/DesignerEvent.h"
#include "engine/handle/List.h"
#include "engine/handle/Ref.h"
#include "engine/routine/Routine.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/TypeBuilder.h"
#include "game/mission/KillListener.h"
#include "game/mission/Waves.h"
#include "kits/tacticalai/EnemyDeathListener.h"

namespace salvo {

class Spawner : public Behaviour, public EnemyDeathListener {
  public:
    List<ObjectRef> Targets;
    List<ObjectRef> SpawnPoints;
    int spawnstartdelay = 0;  // whole scaled seconds from start to the first spawn and to WaveStarts
    int spawndelay = 0;       // whole scaled seconds from a free place under the cap to the next spawn
    int totalspawn = 0;
    DesignerEvent WaveComplete;
    DesignerEvent WaveStarts;
    DesignerEvent AllWaveComplete;
    int maxActiveNpcs = 0;
    // TotalWaves, minhealth and maxhealth are kept for the scenes that set them; nothing reads them (the
    // waves are the waves list, a copied enemy keeps its template's hit points).
    int TotalWaves = 0;
    bool infiniteSpawn = false;
    bool instantiateTerrorists = false;
    float minhealth = 0.f;
    float maxhealth = 0.f;
    List<Waves> waves;  // "_Waves" in scene files

    void onEnable() override;
    void start() override;
    void update() override;

    void UnRegisterSpawnTarget(ObjectRef target);
    // The tactical AI kit's report, counted as UnRegisterSpawnTarget counts it.
    void enemyDied(ObjectRef enemy) override { callGuarded<&Spawner::UnRegisterSpawnTarget>(enemy); }
    Routine SpawnTargets(float duration);
    Routine WaveStarted(float duration);

    int spawnedamount() const { return spawnedamount_; }
    int waveNumber() const { return WaveNumber_; }
    const List<ObjectRef>& activeTargets() const { return TargetsList_; }

    static void describe(TypeBuilder<Spawner>& type) {
        type.field("Targets", &Spawner::Targets)
            .field("SpawnPoints", &Spawner::SpawnPoints)
            .field("spawnstartdelay", &Spawner::spawnstartdelay)
            .field("spawndelay", &Spawner::spawndelay)
            .field("totalspawn", &Spawner::totalspawn)
            .field("WaveComplete", &Spawner::WaveComplete)
            .field("WaveStarts", &Spawner::WaveStarts)
            .field("AllWaveComplete", &Spawner::AllWaveComplete)
            .field("maxActiveNpcs", &Spawner::maxActiveNpcs)
            .field("TotalWaves", &Spawner::TotalWaves)
            .field("infiniteSpawn", &Spawner::infiniteSpawn)
            .field("instantiateTerrorists", &Spawner::instantiateTerrorists)
            .field("minhealth", &Spawner::minhealth)
            .field("maxhealth", &Spawner::maxhealth)
            .field("_Waves", &Spawner::waves)
            .operation<&Spawner::UnRegisterSpawnTarget>("UnRegisterSpawnTarget")
            .operation<&Spawner::SpawnTargets>("SpawnTargets")
            .operation<&Spawner::WaveStarted>("WaveStarted");
    }

  private:
    void spawnOne();
    void waveCleared();

    int spawnedamount_ = 0;
    int WaveNumber_ = 0;
    bool spawncall_ = false;
    Ref<KillListener> game_;  // the level controller, found when the spawner starts
    List<ObjectRef> TargetsList_;
};

}  // namespace salvo
