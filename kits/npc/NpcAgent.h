#pragma once
// What the NPC kit knows of an agent: the state its registry, damage handler and attack component read
// and write, and the few operations they call. The game's agent derives from it (and describes these
// fields with its own), so the kit needs nothing of the game; the kit finds an agent on an object as
// getComponent<NpcAgent>().
//
// Times are scaled seconds of the engine clock, distances metres. Factions: 1 the player's side, 2 the
// player's enemies, 3 hostile to everyone.

#include "engine/audio/AudioClip.h"
#include "engine/handle/Ref.h"
#include "engine/math/Vector3.h"
#include "engine/scene/Behaviour.h"

namespace salvo {

class AudioSource;
class FPSWalker;
class NavMeshAgent;
class NPCRegistry;
class NPCSpawner;
class WaypointGroup;

class NpcAgent : public Behaviour {
  public:
    // Designer settings the kit reads.
    int factionNum = 1;
    float eyeHeight = 0.4f;           // metres above the agent's position
    float sneakRangeMod = 0.4f;       // reach for a crouching player; 0.75 of it while prone
    bool huntPlayer = false;          // chases the player whatever its faction
    bool ignoreFriendlyFire = false;  // the player's hits do not turn it on the player
    AudioClipRef moveToFx1;           // replies to a move order, played by the registry
    AudioClipRef moveToFx2;

    // State the kit reads and writes.
    ObjectRef target;                   // the player's transform, the lean point, or another agent's
    Ref<NpcAgent> TargetAIComponent;    // the target's agent when the target is another character
    float targetEyeHeight = 0.f;        // added along the target's up to get the point looked at
    Vector3 lastVisibleTargetPosition;  // the aim point
    bool heardPlayer = false;
    bool damaged = false;         // already turned on an attacker
    bool playerAttacked = false;  // the player hurt it
    bool playerIsBehind = false;  // the last perception pass put the player in the rear blind zone
    bool spawned = false;         // created by an NPC spawner
    bool followOnUse = false;     // the player's use action toggles following
    bool leadPlayer = false;      // set by move triggers: the agent leads the player along
    bool followed = false;        // set by move triggers: the player has caught up with a leading agent
    bool cancelRotate = false;    // ends a running turn at its next step
    double attackedTime = -16.0;  // the last hit
    double attackTime = -16.0;    // now + 2 after each shot

    // What the agent found of the player and of its level (set up by the agent).
    ObjectRef playerObj;        // the player's root object
    ObjectRef playerTransform;  // what the agent treats as the player
    Ref<FPSWalker> walker;      // the player's walker: body capsule, stance, lean
    Ref<NPCRegistry> registry;  // on "NPC Manager", once registered
    Ref<AudioSource> vocalFx;   // the voice
    Ref<NPCSpawner> spawner;    // the spawner that created it (written by that spawner)

    // The player's body capsule height, metres; 0 without a walker.
    float playerCapsuleHeight() const;
    // The agent's navigation agent on its object; empty when it has none.
    Ref<NavMeshAgent> navigationAgent() const;

    // Orders and the halves of the hit pause, as the agent defines them.
    virtual void GoToPosition(Vector3 position, bool runToPos) = 0;
    // Starts the agent's life anew from its spawning routine, its other routines stopped (a spawner calls
    // it once it has set the agent up).
    virtual void startSpawnNPC() = 0;
    // A spawner's route: the group and the 1-based waypoint to begin at, run to (not walked), never
    // guarding the spawn spot in its place.
    virtual void setRoute(const Ref<WaypointGroup>& group, int firstWaypoint) = 0;
    // Starts a turn in place toward the position (rotationSpeed: interpolation rate per second; turnTimer:
    // seconds at most), a turn already running being stopped first.
    virtual void startRotateTowards(Vector3 position, float rotationSpeed, float turnTimer) = 0;
    virtual void stopzombieanim() = 0;
    virtual void againrunzombieanim() = 0;
};

}  // namespace salvo
