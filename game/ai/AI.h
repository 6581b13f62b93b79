#pragma once
// One non-player character (an enemy soldier, a zombie, a friendly companion) walking on the level's
// navigation mesh. Its life is a set of timed routines: movement (TravelToPoint, RotateTowards, footsteps
// and the model's yaw), perception (CanSeeTarget, SearchTarget), and, on top, the attack, watch and
// patrol routines; there is no per-frame update of its own.
//
// It works with the NPC kit beside it: the registry on "NPC Manager" (its list of agents and the
// closest-target query), its attack component (NPCAttack), its damage handler (CharacterDamage), which
// writes the hit and death state into it, and waypoint groups. It finds the player through the camera
// controller on the main camera. Without an "NPC Manager" it logs one error line on its first frame and
// stays inert.
//
// Times are scaled seconds of the engine clock, distances metres, angles degrees.

#include <string>

#include "engine/audio/AudioClip.h"
#include "engine/handle/List.h"
#include "engine/handle/Ref.h"
#include "engine/math/Vector3.h"
#include "engine/physics/LayerMask.h"
#include "engine/physics/RaycastHit.h"
#include "engine/routine/Routine.h"
#include "engine/scene/TypeBuilder.h"
#include "kits/npc/NpcAgent.h"

namespace salvo {

class Animator;
class CharacterDamage;
class Collider;
class NavMeshAgent;
class NPCAttack;
class WaypointGroup;
class WeaponBehaviour;
class WeaponsManager;

class AI : public NpcAgent {
  public:
    // Layers 0, 10, 11, 13 and 20: the scenery, the agents' bodies, their body parts, the player's body
    // and the player's lean collider (see content/templates).
    static constexpr LayerMask SightLayers = 1059841u;
    static constexpr const char* AnimStateParameter = "AnimState";

    // Links to other objects.
    ObjectRef myTransform;
    ObjectRef objectWithAnims;  // the animated model; the agent's own object when unset
    Ref<NavMeshAgent> agent;
    List<Ref<Collider>> colliders;
    bool collisionState = false;
    ObjectRef NPCMgrObj;

    // Speeds and movement.
    float runSpeed = 6.f;
    float walkSpeed = 1.f;
    float runspeedstore = 0.f;
    float walkSpeedstore = 0.f;
    float speedAmt = 1.f;
    double lastRunTime = 0.0;
    float pickNextDestDist = 2.5f;
    Vector3 startPosition;
    Vector3 upVec{0.f, 1.f, 0.f};
    float idleYaw = 0.f;
    float movingYaw = 0.f;
    float yawAmt = 0.f;
    float randomSpawnChance = 1.f;

    // Patrol, following and orders (followOnUse, leadPlayer, followed: NpcAgent).
    Ref<WaypointGroup> waypointGroup;
    int firstWaypoint = 1;  // 1-based
    ObjectRef curWayPoint;
    bool countBackwards = false;
    bool patrolOnce = false;
    bool walkOnPatrol = true;
    bool standWatch = false;
    bool followPlayer = false;
    bool orderedMove = false;
    double commandedTime = 0.0;
    double talkedTime = 0.0;
    int jokeActivate = 33;
    int jokeCount = 0;
    double jokePlaying = 0.0;

    // Faction, alert and timing state (factionNum, spawned, attackedTime, damaged, playerAttacked,
    // ignoreFriendlyFire, heardPlayer, attackTime, cancelRotate: NpcAgent).
    double spawnTime = 0.0;
    double timeout = 0.0;
    bool heardTarget = false;
    bool attackFinished = true;
    bool turning = false;
    bool animInit = false;
    bool animInitialized = false;

    // Perception and aiming (eyeHeight, target, targetEyeHeight, lastVisibleTargetPosition,
    // sneakRangeMod: NpcAgent).
    bool targetVisible = false;
    Vector3 targetPos;
    float targetDistance = 0.f;
    Vector3 targetDirection;
    List<RaycastHit> hits;
    bool sightBlocked = false;
    bool pursueTarget = false;
    LayerMask searchMask = 0;
    float listenRange = 30.f;
    float attackRange = 30.f;
    float attackRangeAmt = 30.f;

    // Combat.
    float shootRange = 15.f;
    float shootAngle = 3.f;  // degrees
    float delayShootTime = 0.35f;
    float shotDuration = 0.f;

    // Sound.
    Ref<AudioSource> footstepsFx;
    float vocalVol = 0.7f;
    float footStepVol = 0.5f;
    List<AudioClipRef> footSteps;
    float walkStepTime = 1.f;
    float runStepTime = 1.f;
    float stepInterval = 0.f;  // -1 while standing
    List<AudioClipRef> tauntSnds;
    List<AudioClipRef> alertSnds;
    float tauntDelay = 2.f;
    float tauntChance = 0.5f;
    float tauntVol = 0.7f;
    float alertVol = 0.7f;
    double lastTauntTime = 0.0;
    bool alertTaunt = false;
    bool cancelAttackTaunt = false;
    AudioClipRef stayFx1;
    AudioClipRef stayFx2;
    AudioClipRef followFx1;
    AudioClipRef followFx2;
    AudioClipRef jokeFx;
    AudioClipRef jokeFx2;

    bool drawDebugGizmos = false;

    // Set-up and the first frame.
    void onEnable() override;
    void start() override;
    void onDestroy() override;
    // The first call in the agent's life raises animInit; every later call lowers it.
    void InitializeAnim();
    void ChangeFaction(int factionChange);

    // Movement.
    void TravelToPoint(Vector3 position);
    void SetSpeed(float speed);
    ObjectRef PickNextWaypoint(int curWaypointNumber);
    void GoToPosition(Vector3 position, bool runToPos) override;
    Routine RotateTowards(Vector3 position, float rotationSpeed, float turnTimer, bool attacking);
    Routine UpdateModelYaw();
    Routine PlayFootSteps();

    // Perception.
    void CanSeeTarget();
    void SearchTarget();

    // Combat: the attack routine, one attack sequence, and the answer to the player's use action.
    Routine AttackTarget();
    Routine Shoot();
    void CommandNPC();

    // Coming into play, and what the agent does while it is not engaged.
    Routine SpawnNPC();
    Routine StandWatch();
    Routine Patrol();

    // The halves of the hit pause.
    void stopzombieanim() override;
    void againrunzombieanim() override;

    // What the NPC kit starts.
    void startSpawnNPC() override;
    void setRoute(const Ref<WaypointGroup>& group, int first) override;
    void startRotateTowards(Vector3 position, float rotationSpeed, float turnTimer) override;

    // False when the first frame found no "NPC Manager": the agent then does nothing.
    bool registered() const { return registered_; }
    Ref<Animator> animator() const { return animator_; }
    Ref<WeaponsManager> weaponsManager() const { return weapons_; }
    Ref<NPCAttack> attackComponent() const { return attack_; }

    static void describe(TypeBuilder<AI>& type);

  private:
    double now() const;
    void setAnimState(int state) const;
    void setUpAudio();
    void findPlayer();
    void stopNavigation() const;
    bool targetIsPlayer() const;
    bool targetIsLeanPoint() const;
    bool targetAgentEnabled() const;
    void targetThePlayer();
    // Perception steps, in the order of the pass.
    bool targetGone();
    // True when the pass ends here (the player was heard).
    bool playerAwareness();
    void decideSight();
    // Attack steps.
    void taunt();
    void alertCall();
    void turnToward(Vector3 position, float rotationSpeed, float turnTimer, bool attacking);
    float facingError() const;
    void standStill();
    void playVoice(const AudioClipRef& clip);
    void reply(const AudioClipRef& first, const AudioClipRef& second);
    bool jokePlayingNow() const;
    void countJoke();
    // Spawning steps.
    void huntingSetUp();
    void chooseChasedTarget();
    // Steps shared by the watch and patrol routines.
    void refreshRange();
    void setUpCollisions();
    bool engaged();
    void queryTarget();
    void follow(bool initializeAnim);
    bool nearStartPosition() const;

    RoutineHandle turn_;
    // The lifelong routines: a spawning routine run again (a watcher turned hunter) does not double them.
    RoutineHandle footsteps_;
    RoutineHandle modelYaw_;

    Ref<Animator> animator_;
    Ref<NPCAttack> attack_;
    Ref<CharacterDamage> damage_;
    Ref<WeaponsManager> weapons_;
    Ref<WeaponBehaviour> playerWeapon_;
    bool registered_ = false;
};

}  // namespace salvo
