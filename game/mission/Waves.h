#pragma once
// One wave after the first of a create-mode wave spawner, as the level designer sets it: how many enemies
// it brings and how many of them may be alive at once.

#include "engine/handle/List.h"
#include "engine/handle/Ref.h"
#include "engine/scene/TypeBuilder.h"

namespace salvo {

struct Waves {
    List<ObjectRef> TargetSpawn;  // unused: every wave copies the spawner's own templates
    int SpawnAmount = 0;
    int MaxActive = 0;
    float spawnDelay = 0.f;  // scaled seconds; unused: every wave waits the spawner's own delay

    static void describe(RecordBuilder<Waves>& record) {
        record.field("TargetSpawn", &Waves::TargetSpawn)
            .field("SpawnAmount", &Waves::SpawnAmount)
            .field("MaxActive", &Waves::MaxActive)
            .field("spawnDelay", &Waves::spawnDelay);
    }
};

}  // namespace salvo
