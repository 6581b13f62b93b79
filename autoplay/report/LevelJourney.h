#pragma once
// What happened where in one run of a level, for the autoplay report's picture from above: the player's
// path, each enemy's path and where it died, where the player was hurt and by how much, and the level's
// floors and walls. Its owner samples it once a frame from the world the level runs in; positions are
// kept every SampleInterval of scaled time (a paused level adds none), hurts and deaths are looked for on
// every frame so that each is placed where it happened.
//
// The journey covers one level: it begins with the first sample and ends when the level controller seen
// then is gone (the level was restarted, left or moved on from); later samples add nothing. It holds
// handles into that one world while it samples: sample it from no other, and once that world is gone only
// read it.
//
// Positions are world metres; one that is not finite (a broken simulation) is left out, and with it a hurt
// or death there.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "engine/handle/Ref.h"
#include "engine/math/Vector3.h"
#include "game/ai/AgentSketch.h"

namespace salvo {

class CharacterDamage;
class EngineContext;
class EnemyHealth;
class GamePlay;
class PlayerHealth;
class World;

// An enemy of the player (an agent of faction 2 or 3, or a tactical-AI enemy) as the journey saw it.
struct EnemyJourney {
    std::string name;           // its object's path, "Levels/Level 1/Soldier 1"
    std::vector<Vector3> path;  // where it stood, every SampleInterval, and where it died
    std::optional<Vector3> diedAt;
    double diedAtSeconds = 0.0;  // scaled seconds since the journey began
};

// Hit points the player lost in one frame, and where the player stood.
struct PlayerHurt {
    Vector3 position;
    float amount = 0.f;
    double seconds = 0.0;  // scaled seconds since the journey began
};

class LevelJourney {
  public:
    // Scaled seconds between two kept positions.
    static constexpr double SampleInterval = 0.25;

    void sample(EngineContext& engine);

    // Where the player stood, every SampleInterval from the first sample; the first is the start.
    const std::vector<Vector3>& playerPath() const { return playerPath_; }
    // In the order they were first seen.
    const std::vector<EnemyJourney>& enemies() const { return enemies_; }
    const std::vector<PlayerHurt>& hurts() const { return hurts_; }
    // The level's static floors and walls as the first sample found them.
    const std::vector<SketchCollider>& scenery() const { return scenery_; }

    // Nothing was recorded: it was never sampled, or the world had no player and no enemy.
    bool empty() const { return playerPath_.empty() && enemies_.empty(); }
    // The level controller seen at the first sample is gone.
    bool ended() const { return ended_; }

  private:
    struct EnemyWatch {
        ObjectRef object;
        Ref<CharacterDamage> agentDamage;  // an agent's hit points
        Ref<EnemyHealth> health;           // a tactical-AI enemy's
        std::size_t index = 0;             // into enemies_
        bool done = false;                 // dead or gone
    };

    void begin(EngineContext& engine);
    void watchPlayer(double seconds);
    void watchEnemies(double seconds);
    void findEnemies(const World& world);
    void keepPositions();
    void track(const ObjectRef& object, const Ref<CharacterDamage>& agentDamage,
               const Ref<EnemyHealth>& health);

    const World* world_ = nullptr;
    bool ended_ = false;
    double startTime_ = 0.0;
    double nextPositionsAt_ = 0.0;
    Ref<GamePlay> controller_;
    bool hadController_ = false;
    Ref<PlayerHealth> player_;
    float playerHitPoints_ = 0.f;

    std::vector<Vector3> playerPath_;
    std::vector<EnemyJourney> enemies_;
    std::vector<EnemyWatch> watches_;
    std::vector<PlayerHurt> hurts_;
    std::vector<SketchCollider> scenery_;
};

}  // namespace salvo
