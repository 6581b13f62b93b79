/*
 * Brings an agent into play and takes it out again, and holds the small queries and helpers that
 * the attack, command and movement code share. Enabling caches the model, player, weapon and
 * attack components and starts the spawning routine; the first frame then stores the speeds and
 * enters the agent in the registry, or stops every routine when there is none. Destruction takes
 * the agent off the registry. The routines share their state through the agent's fields, above all
 * target, speedAmt, attackFinished and turning, so a helper that changes one of them steers
 * routines already running.
 */
#include "game/ai/AI.h"

#include "engine/animation/Animator.h"
#include "engine/audio/AudioRolloffMode.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Clock.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/navigation/NavMeshAgent.h"
#include "engine/physics/Collider.h"
#include "engine/scene/EngineContext.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "game/camera/CameraControl.h"
#include "kits/npc/CharacterDamage.h"
#include "kits/npc/NPCAttack.h"
#include "kits/npc/NPCRegistry.h"
#include "kits/npc/WaypointGroup.h"
#include "kits/player/FPSWalker.h"
#include "kits/player/PlayerHealth.h"
#include "kits/player/WeaponsManager.h"

namespace salvo {

namespace {

// The agent's sounds carry this far, metres, fading linearly.
constexpr float SoundReach = 10.f;

}  // namespace

double AI::now() const {
    return engine().clock().time();
}

// Runs on each enable, so it resets state as well as filling references. The spawning routine
// comes last because the routines use what is gathered here, such as objectWithAnims in
// UpdateModelYaw.
void AI::onEnable() {
    myTransform = object();
    upVec = Vector3::up();
    startPosition = transform().position();
    timeout = 0.0;
    attackedTime = -16.0;
    if (!jokeFx.empty()) {
        // Puts the joke's playing window wholly before time zero. For a 3 s clip this stores -6,
        // and jokePlayingNow tests now() <= -6 + 3, which is false from the clock's start, so the
        // first spoken replies are not held back.
        jokePlaying = -2.0 * jokeFx.length();
    }
    collisionState = false;
    setUpAudio();
    searchMask = SightLayers;
    // UpdateModelYaw turns this object without testing it, so it must be set before any routine
    // starts.
    if (!objectWithAnims) {
        objectWithAnims = object();
    }
    animator_ = objectWithAnims->getComponent<Animator>();
    findPlayer();
    attack_ = gameObject().getComponent<NPCAttack>();
    damage_ = gameObject().getComponent<CharacterDamage>();
    colliders = gameObject().getComponentsInChildren<Collider>();
    // The working range that AttackTarget compares with the target's distance; each enable sets it
    // back to the configured attackRange.
    attackRangeAmt = attackRange;
    // Has an effect only after animator_ has been looked up above.
    setAnimState(0);
    // Enabling again starts the agent's life anew (a spawner's agent is started by its spawner).
    if (!spawned) {
        startSpawnNPC();
    }
}

// Restarts the agent's behaviour from nothing: all its routines are stopped first, then the flags
// they may have left raised are lowered, then SpawnNPC begins.
void AI::startSpawnNPC() {
    stopAllRoutines();
    // A stopped attack sequence or turn would otherwise hold the agent's legs for good.
    attackFinished = true;
    // A turn stopped midway never reaches the end of RotateTowards, where turning is lowered. Left
    // raised, it would keep AttackTarget and CommandNPC from ordering another turn.
    turning = false;
    turn_ = {};
    startRoutine<&AI::SpawnNPC>();
}

void AI::setUpAudio() {
    // Added once in the agent's life: a re-enable finds them in place and only sets their volume again.
    auto configure = [](AudioSource& source, float volume) {
        source.spatialBlend = 1.f;
        source.pitch = 1.f;
        source.dopplerLevel = 0.f;
        source.bypassEffects = true;
        source.bypassListenerEffects = true;
        source.bypassReverbZones = true;
        source.maxDistance = SoundReach;
        source.rolloffMode = AudioRolloffMode::Linear;
        source.playOnAwake = false;
        source.volume = volume;
    };
    if (!footstepsFx) {
        footstepsFx = gameObject().addComponent<AudioSource>();
    }
    if (!vocalFx) {
        vocalFx = gameObject().addComponent<AudioSource>();
    }
    // Voice lines change the vocal source's pitch, and taunts and alerts its volume, so
    // configuring again also undoes what the last life left there.
    configure(*footstepsFx, footStepVol);
    configure(*vocalFx, vocalVol);
}

// Fills the four player references together or clears them together, so a failed search on a later
// enable leaves no reference from an earlier one.
void AI::findPlayer() {
    const Ref<CameraControl> camera = world().findObjectOfType<CameraControl>();
    if (!camera || !camera->playerObj) {
        engine().log().error(
            "AI on '" + gameObject().name() +
            "': no CameraControl with a player on the main camera; the agent ignores the player");
        // With these empty, targetIsPlayer and targetIsLeanPoint both answer false.
        playerObj = {};
        playerTransform = {};
        walker = {};
        weapons_ = {};
        return;
    }
    playerObj = camera->playerObj;
    playerTransform = playerObj;
    walker = playerObj->getComponent<FPSWalker>();
    // The camera takes the weapon object from the player on its first frame; an agent set up before it
    // reads it from the player directly.
    ObjectRef weaponObj = camera->weaponObj;
    if (!weaponObj) {
        if (const Ref<PlayerHealth> player = playerObj->getComponent<PlayerHealth>()) {
            weaponObj = player->weaponObj;
        }
    }
    // Stays empty when neither the camera nor the player's health component names a weapon object.
    weapons_ = weaponObj ? weaponObj->getComponentInChildren<WeaponsManager>() : Ref<WeaponsManager>();
}

void AI::start() {
    // These copies are what againrunzombieanim restores, so they must be taken before the first
    // hit pause sets the speeds to zero.
    runspeedstore = runSpeed;
    walkSpeedstore = walkSpeed;
    NPCMgrObj = world().find(NPCRegistry::ObjectName);
    registry = NPCMgrObj ? NPCMgrObj->getComponent<NPCRegistry>() : Ref<NPCRegistry>();
    if (!registry) {
        // Without the registry no target query, move order or death report can work: the agent stays
        // where it stands and does nothing.
        engine().log().error("AI on '" + gameObject().name() +
                             "': no scene object \"NPC Manager\" with an NPCRegistry; the agent stays inert");
        registered_ = false;
        // Ends the spawning routine that onEnable may already have started.
        stopAllRoutines();
        return;
    }
    registry->addAgent(refAs<NpcAgent>());
    registered_ = true;
    agent = navigationAgent();
    // The draw decides whether the agent stays: with a chance of 0.3, a draw of 0.2 keeps it and
    // 0.7 removes it. At the default of 1, no draw up to 1 removes it.
    if (engine().random().value() > randomSpawnChance) {
        // Takes the agent off the list before its object is destroyed. onDestroy asks for the same
        // removal again, so removeAgent has to accept an agent that is no longer listed.
        registry->removeAgent(refAs<NpcAgent>());
        world().destroy(object());
    }
}

// The registry is empty when start() has not run or found none; there is then no entry to remove.
void AI::onDestroy() {
    if (registry) {
        registry->removeAgent(refAs<NpcAgent>());
    }
}

// While animInit is raised, AttackTarget steps every frame instead of every 0.3 s. A pass may call
// this more than once: if the first call raises the flag, the second lowers it before the wait is
// chosen.
void AI::InitializeAnim() {
    if (animInit || animInitialized) {
        animInit = false;
    } else {
        animInit = true;
        animInitialized = true;
    }
}

// The old target was chosen under the old faction, so it is dropped. A running AttackTarget finds
// no target on its next pass, clears its alert flags and ends.
void AI::ChangeFaction(int factionChange) {
    target = {};
    factionNum = factionChange;
}

// Only the two configured speeds become zero. speedAmt and the navigation agent's own speed keep
// their values until a routine copies runSpeed or walkSpeed into them.
void AI::stopzombieanim() {
    runSpeed = 0.f;
    walkSpeed = 0.f;
}

// Goes back to the speeds start() stored; a change made to either speed after that is lost here.
void AI::againrunzombieanim() {
    runSpeed = runspeedstore;
    walkSpeed = walkSpeedstore;
}

// The movement and attack code uses 0 for standing, 1 for walking, 2 for running and 3 for
// attacking. An agent without an animator skips the call.
void AI::setAnimState(int state) const {
    if (animator_) {
        animator_->setInteger(AnimStateParameter, state);
    }
}

// Halts the agent until TravelToPoint lifts the stop; a missing or disabled navigation agent is
// left alone.
void AI::stopNavigation() const {
    if (agent && agent->isActiveAndEnabled()) {
        agent->setStopped(true);
    }
}

// The first test matters when both references are empty: they would compare equal, and no target
// would count as the player.
bool AI::targetIsPlayer() const {
    return target && target == playerTransform;
}

// Needs the same guard against an empty target matching an unset lean point.
bool AI::targetIsLeanPoint() const {
    return target && walker && target == walker->leanPoint;
}

// False also when the target has no agent component, as with the player, so RotateTowards asks
// targetIsPlayer separately.
bool AI::targetAgentEnabled() const {
    return TargetAIComponent && TargetAIComponent->enabled();
}

// The eye height is added to the target's position along its up axis when aiming: a capsule 2 m
// tall gives an aim point 0.5 m above the player's position.
void AI::targetThePlayer() {
    target = playerTransform;
    targetEyeHeight = 0.25f * playerCapsuleHeight();
}

// Binds names to members, including ones inherited from NpcAgent. The names are separate strings,
// so renaming a member does not change them. Clock times such as timeout and talkedTime are not
// listed.
void AI::describe(TypeBuilder<AI>& type) {
    type.field("myTransform", &AI::myTransform)
        .field("objectWithAnims", &AI::objectWithAnims)
        .field("agent", &AI::agent)
        .field("colliders", &AI::colliders)
        .field("collisionState", &AI::collisionState)
        .field("playerObj", &AI::playerObj)
        .field("playerTransform", &AI::playerTransform)
        .field("NPCMgrObj", &AI::NPCMgrObj)
        .field("runSpeed", &AI::runSpeed)
        .field("walkSpeed", &AI::walkSpeed)
        .field("runspeedstore", &AI::runspeedstore)
        .field("walkSpeedstore", &AI::walkSpeedstore)
        .field("speedAmt", &AI::speedAmt)
        .field("pickNextDestDist", &AI::pickNextDestDist)
        .field("startPosition", &AI::startPosition)
        .field("upVec", &AI::upVec)
        .field("idleYaw", &AI::idleYaw)
        .field("movingYaw", &AI::movingYaw)
        .field("yawAmt", &AI::yawAmt)
        .field("randomSpawnChance", &AI::randomSpawnChance)
        .field("waypointGroup", &AI::waypointGroup)
        .field("firstWaypoint", &AI::firstWaypoint)
        .field("curWayPoint", &AI::curWayPoint)
        .field("countBackwards", &AI::countBackwards)
        .field("patrolOnce", &AI::patrolOnce)
        .field("walkOnPatrol", &AI::walkOnPatrol)
        .field("standWatch", &AI::standWatch)
        .field("huntPlayer", &AI::huntPlayer)
        .field("followPlayer", &AI::followPlayer)
        .field("followOnUse", &AI::followOnUse)
        .field("orderedMove", &AI::orderedMove)
        .field("leadPlayer", &AI::leadPlayer)
        .field("followed", &AI::followed)
        .field("jokeActivate", &AI::jokeActivate)
        .field("jokeCount", &AI::jokeCount)
        .field("factionNum", &AI::factionNum)
        .field("spawned", &AI::spawned)
        .field("damaged", &AI::damaged)
        .field("playerAttacked", &AI::playerAttacked)
        .field("ignoreFriendlyFire", &AI::ignoreFriendlyFire)
        .field("heardPlayer", &AI::heardPlayer)
        .field("heardTarget", &AI::heardTarget)
        .field("attackFinished", &AI::attackFinished)
        .field("turning", &AI::turning)
        .field("cancelRotate", &AI::cancelRotate)
        .field("animInit", &AI::animInit)
        .field("animInitialized", &AI::animInitialized)
        .field("eyeHeight", &AI::eyeHeight)
        .field("target", &AI::target)
        .field("targetEyeHeight", &AI::targetEyeHeight)
        .field("targetVisible", &AI::targetVisible)
        .field("targetPos", &AI::targetPos)
        .field("targetDistance", &AI::targetDistance)
        .field("targetDirection", &AI::targetDirection)
        .field("sightBlocked", &AI::sightBlocked)
        .field("playerIsBehind", &AI::playerIsBehind)
        .field("pursueTarget", &AI::pursueTarget)
        .field("lastVisibleTargetPosition", &AI::lastVisibleTargetPosition)
        .field("listenRange", &AI::listenRange)
        .field("attackRange", &AI::attackRange)
        .field("attackRangeAmt", &AI::attackRangeAmt)
        .field("sneakRangeMod", &AI::sneakRangeMod)
        .field("shootRange", &AI::shootRange)
        .field("shootAngle", &AI::shootAngle)
        .field("delayShootTime", &AI::delayShootTime)
        .field("shotDuration", &AI::shotDuration)
        .field("vocalFx", &AI::vocalFx)
        .field("footstepsFx", &AI::footstepsFx)
        .field("vocalVol", &AI::vocalVol)
        .field("footStepVol", &AI::footStepVol)
        .field("footSteps", &AI::footSteps)
        .field("walkStepTime", &AI::walkStepTime)
        .field("runStepTime", &AI::runStepTime)
        .field("stepInterval", &AI::stepInterval)
        .field("tauntSnds", &AI::tauntSnds)
        .field("alertSnds", &AI::alertSnds)
        .field("tauntDelay", &AI::tauntDelay)
        .field("tauntChance", &AI::tauntChance)
        .field("tauntVol", &AI::tauntVol)
        .field("alertVol", &AI::alertVol)
        .field("alertTaunt", &AI::alertTaunt)
        .field("cancelAttackTaunt", &AI::cancelAttackTaunt)
        .field("stayFx1", &AI::stayFx1)
        .field("stayFx2", &AI::stayFx2)
        .field("followFx1", &AI::followFx1)
        .field("followFx2", &AI::followFx2)
        .field("moveToFx1", &AI::moveToFx1)
        .field("moveToFx2", &AI::moveToFx2)
        .field("jokeFx", &AI::jokeFx)
        .field("jokeFx2", &AI::jokeFx2)
        .field("drawDebugGizmos", &AI::drawDebugGizmos)
        .operation<&AI::ChangeFaction>("ChangeFaction")
        .operation<&AI::InitializeAnim>("InitializeAnim")
        .operation<&AI::CanSeeTarget>("CanSeeTarget")
        .operation<&AI::SearchTarget>("SearchTarget")
        .operation<&AI::UpdateModelYaw>("UpdateModelYaw")
        .operation<&AI::PlayFootSteps>("PlayFootSteps")
        .operation<&AI::AttackTarget>("AttackTarget")
        .operation<&AI::Shoot>("Shoot")
        .operation<&AI::CommandNPC>("CommandNPC")
        .operation<&AI::SpawnNPC>("SpawnNPC")
        .operation<&AI::StandWatch>("StandWatch")
        .operation<&AI::Patrol>("Patrol")
        .operation<&AI::stopzombieanim>("stopzombieanim")
        .operation<&AI::againrunzombieanim>("againrunzombieanim");
}

}  // namespace salvo
