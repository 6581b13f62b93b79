#pragma once
// The game state shared across scenes for the life of the process: the menus' choices (mode, chapter, gun)
// carried into a level, and the head-shot count the enemies feed to the level controller. Never
// instantiated; these static fields are the one piece of mutable global state the game declares.

namespace salvo {

class GameManager {
  public:
    GameManager() = delete;

    // Index of the gun taken into the level.
    static inline int GunNum = 0;
    // Head-shot kills in the running level.
    static inline int Headshots = 0;
    // Index of the gun on show in the gun shop, owned or not.
    static inline int TempGun = 0;
    // Chapter of the chapter missions: 1 is Snow, any other value City.
    static inline int ChapterNo = 0;
    // 1 is the wave mode, 2 the chapter missions, 0 until a mode is chosen.
    static inline int Mode = 0;
    // Consulted by the level controller before it pauses or resumes the audio.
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
