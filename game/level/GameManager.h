#pragma once
// The game state shared across scenes for the life of the process: the menus' choices (mode, chapter, gun)
// carried into a level, and the head-shot count the enemies feed to the level controller. Never
// instantiated. The game makes these fields global on purpose: a choice made in one scene has to reach
// the next one, and nothing else outlives a scene load. With SoundCall::instance (the shared cue player)
// they are the only mutable global state the game declares.

namespace salvo {

class GameManager {
  public:
    GameManager() = delete;

    // The gun shop's choices, set by gun selection and read by the skin screen. GunNum: index of the gun
    // taken into the level. TempGun: index of the gun on show in the shop, owned or not.
    static inline int GunNum = 0;
    static inline int TempGun = 0;
    // Head-shot kills in the running level: reset by the level controller when it wakes, counted up by the
    // NPC kit's head-shot relay (wired by the app), read for the result panel's bonus.
    static inline int Headshots = 0;
    // Chapter of the chapter missions: 1 is Snow, any other value City. Set by level selection or from
    // `salvo play --chapter`; read by the level controller and the level report to pick the open-level key,
    // and by gun selection to choose the level's scene.
    static inline int ChapterNo = 0;
    // 1 is the wave mode, 2 the chapter missions, 0 until a mode is chosen. Set by level selection or from
    // `salvo play --mode`; read like ChapterNo, and by the level controller to choose the next level's scene.
    static inline int Mode = 0;
    // The menus' sound switch (none sets it yet): read by the level controller before it pauses or resumes
    // the audio.
    static inline bool sound = true;

    // Tests only: puts every field back to its start-of-process value, so one test's choices never leak
    // into the next. The game itself never resets the shared state.
    static void resetForTests() {
        GunNum = 0;
        Headshots = 0;
        TempGun = 0;
        ChapterNo = 0;
        Mode = 0;
        sound = true;
    }
};

}  // namespace salvo
