#pragma once
// Every preference-store key the game reads or writes, in one table: the fixed keys as constants, the keys
// built from numbers (guns, gun skins, chapters) as functions, and the choice of the key that holds the open
// level index of the current mode or chapter.

#include <string>
#include <string_view>

namespace salvo::StoredKeys {

// The cash purse. Absent reads 0, except where a reader names 1000 (the main menu's display and reward).
inline constexpr std::string_view Cash = "Cash";
// Index of the level to play within the current mode or chapter (0 to 9; 10 after the last level moved on).
inline constexpr std::string_view SelectedLevel = "SelectedLevel";
// Open level index of the wave mode and of the two chapters of the chapter missions.
inline constexpr std::string_view UnlockedWave = "UnlockedWave";
inline constexpr std::string_view UnlockedLevel_Snow = "UnlockedLevel_Snow";
inline constexpr std::string_view UnlockedLevel_City = "UnlockedLevel_City";
// Look sensitivity, a float.
inline constexpr std::string_view Sensitivity = "Sensitivity";
// Written as 0 right after the whole store is erased.
inline constexpr std::string_view Nos = "Nos";
// Copy of the remote advert switch, 1 or 0.
inline constexpr std::string_view EnableAds = "EnableAds";
// Selects per-level special targets of some enemies; nothing in the game writes it.
inline constexpr std::string_view Levels = "levels";

// Numbers are appended in plain decimal with no padding or separator; a negative number keeps its '-'
// (gunKey(-1) == "Gun-1"), so a bad index never collides with a real one.

// "Gun3": 1 when gun 3 is owned.
inline std::string gunKey(int gunIndex) {
    return "Gun" + std::to_string(gunIndex);
}

// "Gun3gunSkin1": 1 when skin 1 of gun 3 is owned.
inline std::string gunSkinKey(int gunIndex, int skinIndex) {
    return gunKey(gunIndex) + "gunSkin" + std::to_string(skinIndex);
}

// "Chapter2": set to 1 when chapter 2 is chosen.
inline std::string chapterKey(int chapterNo) {
    return "Chapter" + std::to_string(chapterNo);
}

// The key of the open level index: the mode decides first (wave mode ignores the chapter), then the
// chapter (1 is Snow, any other value City).
inline constexpr std::string_view openLevelKey(int mode, int chapterNo) {
    if (mode == 1) {
        return UnlockedWave;
    }
    return chapterNo == 1 ? UnlockedLevel_Snow : UnlockedLevel_City;
}

}  // namespace salvo::StoredKeys
