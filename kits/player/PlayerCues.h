#pragma once
// Where the player kit plays its two cues, the hurt and the reload cue: through the game's shared cue
// player. The kit declares it and needs nothing of the game; the game's cue player implements it beside
// Behaviour, and the kit finds the first one in the scene.

namespace salvo {

class PlayerCues {
  public:
    virtual ~PlayerCues() = default;

    virtual void playHurtCue() = 0;
    virtual void playReloadCue() = 0;
};

}  // namespace salvo
