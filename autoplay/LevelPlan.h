#pragma once
// Which levels an autoplay run plays, in order, and whether the game's unlock rules let it: a level is
// open when it is at or below its mode's (or chapter's) open index, each completion of the open level
// opens the next (up to the last), and the city chapter opens once the snow chapter is open to its last
// level. The check assumes each level played before it in the run is completed.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace salvo {

inline constexpr int LevelsPerMode = 10;

struct LevelChoice {
    int mode = 1;     // 1 waves, 2 chapter missions
    int chapter = 1;  // 1 snow, 2 city (missions only)
    int level = 0;    // 0 to 9

    // "wave", "snow" or "city".
    std::string_view modeName() const;
    friend bool operator==(const LevelChoice&, const LevelChoice&) = default;
};

// The open level indices a store holds.
struct OpenLevels {
    int wave = 0;
    int snow = 0;
    int city = 0;

    int& of(int mode, int chapter);
};

// "0,3,5-7" into 0, 3, 5, 6, 7 (each 0 to 9, in the order written); the problem when it is not such a list.
std::optional<std::vector<int>> parseLevelList(std::string_view text, std::string& problem);

// The whole campaign: the waves 0-9, then snow 0-9, then city 0-9.
std::vector<LevelChoice> wholeCampaign();

// The first level of the plan that is locked when its turn comes, as the line that says so.
std::optional<std::string> lockedLevel(const std::vector<LevelChoice>& plan, OpenLevels open);

}  // namespace salvo
