#pragma once
// The level designer's numbers for one level of a mode or chapter: the story shown before play, the time
// limit and the score paid out on completion. The level controller holds one per level index.

#include <string>

#include "engine/scene/TypeBuilder.h"

namespace salvo {

struct LevelStats {
    std::string LevelStory;
    float totaltime = 0.f;  // the level's countdown, in scaled seconds
    int LevelScore = 0;

    static void describe(RecordBuilder<LevelStats>& record) {
        record.field("LevelStory", &LevelStats::LevelStory)
            .field("totaltime", &LevelStats::totaltime)
            .field("LevelScore", &LevelStats::LevelScore);
    }
};

}  // namespace salvo
