#include "autoplay/LevelPilot.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <numbers>
#include <string>

#include "autoplay/Ears.h"
#include "autoplay/Hands.h"
#include "autoplay/MenuRoute.h"
#include "autoplay/ObjectiveChoice.h"
#include "autoplay/ScenePaths.h"
#include "engine/navigation/NavigationSystem.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/runtime/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"
#include "engine/store/PreferenceStore.h"
#include "game/combat/BarrierDestroyer.h"
#include "game/level/StoredKeys.h"
#include "game/mission/Hostage.h"
#include "game/mission/MissionTrigger.h"
#include "kits/npc/BodyPartDamage.h"
#include "kits/npc/CharacterDamage.h"
#include "kits/npc/NpcAgent.h"
#include "kits/player/PlayerControls.h"
#include "kits/player/PlayerHealth.h"

namespace salvo {

namespace {

using Controls = PlayerControls;

constexpr float Radians = std::numbers::pi_v<float> / 180.f;

// The player's own faction: characters of it are friends, to collect and never to shoot.
constexpr int FriendlyFaction = 1;
// Frames between two look-ups of the level's cast (copies come and go wave by wave).
constexpr std::int64_t CastRefresh = 15;
// The sight and the centre ray pass through the trigger zones (layer 2) and the player's own body
// (layers 8, 13 and 20), as a round does.
constexpr LayerMask SightMask = AllLayers & ~(layerBit(2) | layerBit(8) | layerBit(13) | layerBit(20));
// Fighting distances, metres.
constexpr float SightsRange = 9.f;     // farther, aim down the sights
constexpr float KnifeRange = 2.2f;     // nearer, strike
constexpr float TooClose = 6.f;        // nearer, back off while firing
constexpr float HeadRange = 25.f;      // nearer, aim for the head (a round there does four times as much)
constexpr float BreakRange = 9.f;      // a barricade is shot from this near
constexpr float ClosingRange = 7.f;    // a remembered enemy nearer than this is turned to
constexpr float ApproachRange = 22.f;  // farther, walk closer while fighting
constexpr float GroupRadius = 4.f;     // enemies this close together make a group
constexpr int GroupForGrenade = 3;
constexpr int LowAmmo = 8;
constexpr float GrenadeFrom = 7.f;
constexpr float GrenadeTo = 16.f;
constexpr float HurtHealth = 40.f;  // below this, take cover from the enemy in view
// A thumb's fastest turn on the look pad, degrees a real second: half a turn in a third of a second.
constexpr float ThumbTurnSpeed = 540.f;
// How long things take, seconds.
constexpr double ReloadWait = 2.5;
constexpr double MeleeWait = 0.7;
constexpr double GrenadeWait = 4.0;
constexpr double MemorySeconds = 4.0;  // an enemy gone from view is looked for where it was
// A person takes about a quarter of a second to react to something coming into view; one lost from view
// for less than a moment is still in mind.
constexpr double ReactionSeconds = 0.25;
constexpr double LostSightSeconds = 0.5;
constexpr double CoverSeconds = 3.0;
constexpr double GiveUpSeconds = 8.0;
constexpr double BreakSeconds = 12.0;
constexpr double QuietBeforeBreaking = 30.0;
constexpr double ZoneAgainSeconds = 20.0;
constexpr double TurnAroundWait = 1.5;
constexpr double WayCheckSeconds = 0.5;   // how often the walk to the next corner is checked
constexpr double ShotHeardSeconds = 0.5;  // a shot heard this recently is turned to
constexpr double StrafeSeconds = 0.4;
// Where friends and zones count as reached, metres across.
constexpr float MeetDistance = 2.f;
constexpr float ZoneDistance = 1.f;
constexpr float SearchRadius = 35.f;  // around where the level starts
constexpr float LevelReach = 60.f;
constexpr int SearchTries = 6;

// An object's id as one number (its slot and generation), and back.
std::uint64_t idOf(const ObjectRef& object) {
    if (!object) {
        return 0;
    }
    const ObjectId id = object->id();
    return (std::uint64_t{id.generation} << 32U) | id.index;
}

ObjectId objectIdOf(std::uint64_t id) {
    return {static_cast<std::uint32_t>(id & 0xFFFFFFFFU), static_cast<std::uint32_t>(id >> 32U)};
}

int shownNumber(const std::string& text) {
    int value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

// "3 / 12": the kills and the enemies of the level, as the kill display shows them.
std::pair<int, int> killsShown(const std::string& text) {
    const std::size_t slash = text.find('/');
    if (slash == std::string::npos) {
        return {0, 0};
    }
    std::string left = text.substr(0, slash);
    std::string right = text.substr(slash + 1);
    std::erase(left, ' ');
    std::erase(right, ' ');
    return {shownNumber(left), shownNumber(right)};
}

Vector3 flat(Vector3 v) {
    return {v.x, 0.f, v.z};
}

// Where to put a round: the body part that multiplies most (the small head) up close, else the one that
// multiplies least (the broad chest), or the body's middle when it has no parts.
Vector3 aimPointOf(const GameObject& enemy, bool head) {
    const List<Ref<BodyPartDamage>> parts = enemy.getComponentsInChildren<BodyPartDamage>();
    const BodyPartDamage* best = nullptr;
    for (const Ref<BodyPartDamage>& part : parts) {
        if (part && (best == nullptr || (head ? part->damageMultiplier > best->damageMultiplier
                                              : part->damageMultiplier < best->damageMultiplier))) {
            best = part.get();
        }
    }
    if (best != nullptr) {
        return best->gameObject().transform().position();
    }
    return enemy.transform().position() + Vector3::up();
}

// Where to shoot a barricade: the middle of the box its boards fill (its object stands on the ground).
Vector3 barricadeMiddle(const GameObject& barricade) {
    const Ref<BoxCollider> box = barricade.getComponent<BoxCollider>();
    return box ? barricade.transform().transformPoint(box->center())
               : barricade.transform().position() + Vector3::up();
}

// A barricade stands while its boards' box still bars the way.
bool standing(const ObjectRef& barricade) {
    if (!barricade || !barricade->activeInHierarchy()) {
        return false;
    }
    const Ref<BoxCollider> box = barricade->getComponent<BoxCollider>();
    return box && box->enabled();
}

}  // namespace

void LevelPilot::reset() {
    frames_ = 0;
    enemies_.clear();
    friends_.clear();
    zones_.clear();
    known_.clear();
    done_.clear();
    givenUp_.clear();
    target_.reset();
    turnTo_.reset();
    route_.clear();
    routeGoal_.reset();
    goal_.reset();
    cover_.reset();
    coverUntil_ = nextCoverLook_ = strafeUntil_ = nextReload_ = nextMelee_ = nextGrenade_ = nextTurnAround_ =
        nextWayCheck_ = 0.0;
    lastHurt_ = -100.0;
    lastSeenAny_ = -1.0;  // set when play starts
    healthBefore_ = 0.f;
    searched_.clear();
    stuck_.restart();
}

bool LevelPilot::observe(Engine& engine) {
    const World& world = engine.world();
    if (!player_ || frames_ % CastRefresh == 0) {
        player_ = world.findWithTag("Player");
        camera_ = world.findWithTag("MainCamera");
    }
    if (!player_ || !camera_) {
        return false;
    }
    const Transform& eye = camera_->transform();
    eye_ = eye.position();
    viewForward_ = eye.forward();
    view_ = anglesOf(viewForward_);
    feet_ = player_->transform().position();
    sensitivity_ = engine.store().getFloat(StoredKeys::Sensitivity);
    now_ = engine.clock().time();
    step_ = engine.clock().deltaTime() > 0.0 ? engine.clock().deltaTime() : step_;
    realStep_ = engine.clock().realDeltaTime() > 0.0 ? engine.clock().realDeltaTime() : realStep_;
    if (const Ref<PlayerHealth> health = player_->getComponent<PlayerHealth>()) {
        health_ = health->hitPoints;
    }
    if (health_ < healthBefore_) {
        lastHurt_ = now_;
    }
    healthBefore_ = health_;
    ammo_ = shownNumber(textShown(world, menuPath(MenuControl::AmmoShown)));
    grenades_ = shownNumber(textShown(world, menuPath(MenuControl::GrenadesShown)));
    std::tie(kills_, enemiesInLevel_) = killsShown(textShown(world, menuPath(MenuControl::KillsShown)));
    return true;
}

void LevelPilot::refreshCast(Engine& engine) {
    const World& world = engine.world();
    enemies_.clear();
    friends_.clear();
    zones_.clear();
    for (const Ref<NpcAgent>& agent : world.findObjectsOfType<NpcAgent>()) {
        if (!agent || !agent->isActiveAndEnabled()) {
            continue;
        }
        if (agent->factionNum == FriendlyFaction && !agent->huntPlayer) {
            friends_.push_back(agent->gameObject().ref());
        } else {
            enemies_.push_back(agent);
        }
    }
    for (const Ref<Hostage>& hostage : world.findObjectsOfType<Hostage>()) {
        if (hostage && hostage->isActiveAndEnabled()) {
            friends_.push_back(hostage->gameObject().ref());
        }
    }
    for (const Ref<MissionTrigger>& zone : world.findObjectsOfType<MissionTrigger>()) {
        if (zone && zone->isActiveAndEnabled()) {
            zones_.push_back(zone->gameObject().ref());
        }
    }
    barricades_.clear();
    for (const Ref<BarrierDestroyer>& barricade : world.findObjectsOfType<BarrierDestroyer>()) {
        if (barricade && barricade->isActiveAndEnabled()) {
            barricades_.push_back(barricade->gameObject().ref());
        }
    }
}

std::vector<SeenEnemy> LevelPilot::look(Engine& engine) {
    std::vector<SeenEnemy> seen;
    PhysicsSystem* physics = engine.system<PhysicsSystem>();
    for (const Ref<NpcAgent>& agent : enemies_) {
        if (!agent) {
            continue;
        }
        const GameObject& body = agent->gameObject();
        const Ref<CharacterDamage> health = body.getComponent<CharacterDamage>();
        if (!body.activeInHierarchy() || (health && health->dead())) {
            known_.erase(idOf(body.ref()));  // seen fall: no more to look for
            continue;
        }
        const float roughly = Vector3::distance(body.transform().position(), eye_);
        // The head up close, else the chest; when that one is hidden or out of the picture, the other.
        const bool headFirst = roughly < HeadRange;
        std::optional<Vector3> point;
        ViewAngles off;
        float distance = 0.f;
        for (const bool head : {headFirst, !headFirst}) {
            const Vector3 candidate = aimPointOf(body, head);
            const Vector3 toward = candidate - eye_;
            distance = toward.magnitude();
            if (distance > SightRange || distance < 1e-3f) {
                continue;
            }
            off = angleError(view_, anglesOf(toward));
            if (std::abs(off.yaw) > HalfViewAcross || std::abs(off.pitch) > HalfViewUp) {
                continue;
            }
            if (physics != nullptr) {
                const std::optional<RaycastHit> hit =
                    physics->raycast(eye_, toward / distance, distance, SightMask);
                if (hit && hit->object && !hit->object->isSelfOrBelow(body) &&
                    hit->distance < distance - 0.3f) {
                    continue;
                }
            }
            point = candidate;
            break;
        }
        if (!point) {
            continue;
        }
        const std::uint64_t id = idOf(body.ref());
        Known& known = known_[id];
        if (now_ - known.seenAt > LostSightSeconds) {
            // Come into view: it takes a moment to see it is there.
            known.noticedAt = now_ + ReactionSeconds;
        }
        known.position = *point;
        known.seenAt = now_;
        known.motion.observe(*point, now_);
        if (now_ < known.noticedAt) {
            continue;
        }
        seen.push_back({id, *point, distance, std::hypot(off.yaw, off.pitch)});
        lastSeenAny_ = now_;
    }
    return seen;
}

std::optional<Vector3> LevelPilot::shotHeard(Engine& engine, const Ears& ears, double seconds) const {
    std::optional<Vector3> from;
    for (const HeardSound& sound : ears.heardSince(now_ - seconds)) {
        const Component* source = engine.world().component(sound.source);
        if (source == nullptr) {
            continue;
        }
        const bool enemy = std::any_of(enemies_.begin(), enemies_.end(), [&](const Ref<NpcAgent>& agent) {
            return agent && source->gameObject().isSelfOrBelow(agent->gameObject());
        });
        const ViewAngles off = angleError(view_, anglesOf(sound.position - eye_));
        const bool outOfView = std::abs(off.yaw) > HalfViewAcross || std::abs(off.pitch) > HalfViewUp;
        if (enemy && outOfView) {
            from = sound.position;  // the newest wins
        }
    }
    return from;
}

void LevelPilot::lookAt(Vector3 point) {
    wantedView_ = anglesOf(point - eye_);
}

void LevelPilot::moveToward(Vector3 point) {
    const Vector3 way = flat(point - feet_);
    if (way.magnitude() < 1e-3f) {
        return;
    }
    const Vector3 dir = way.normalized();
    const float yaw = view_.yaw * Radians;
    const float ahead = dir.x * std::sin(yaw) + dir.z * std::cos(yaw);
    const float side = dir.x * std::cos(yaw) - dir.z * std::sin(yaw);
    const float scale = std::max(std::abs(ahead), std::abs(side));
    moveY_ = ahead / scale;
    moveX_ = side / scale;
}

bool LevelPilot::reachable(Engine& engine, Vector3 from, Vector3 to, Vector3* end) {
    NavigationSystem* navigation = engine.system<NavigationSystem>();
    if (navigation == nullptr || navigation->mesh() == nullptr) {
        return false;
    }
    NavRoute probe;
    if (!probe.plan(*navigation->mesh(), from, to) || !probe.reachesGoal()) {
        return false;
    }
    if (end != nullptr) {
        *end = probe.end();
    }
    return true;
}

bool LevelPilot::walkTo(Engine& engine, Vector3 goal, bool faceTheWay) {
    NavigationSystem* navigation = engine.system<NavigationSystem>();
    if (navigation == nullptr || navigation->mesh() == nullptr) {
        moveToward(goal);
        return Vector3::distance(flat(goal), flat(feet_)) < NavRoute::CornerReach;
    }
    const bool newGoal = !routeGoal_ || Vector3::distance(*routeGoal_, goal) > 1.f;
    // The mesh is made again when the level changes (a barricade opens), and a fight or a push may have
    // put a wall between the player and its next corner: the walk is searched again.
    const bool offTheWay = now_ >= nextWayCheck_ && !route_.cornerInStraightWalk(*navigation->mesh(), feet_);
    if (now_ >= nextWayCheck_) {
        nextWayCheck_ = now_ + WayCheckSeconds;
    }
    if (newGoal || offTheWay || navigation->rebuildPending()) {
        routeGoal_ = goal;
        // A walk searched again for the same goal keeps its watch: held up where it stands, it still
        // gets unstuck.
        if (newGoal) {
            stuck_.restart();
        }
        if (!route_.plan(*navigation->mesh(), feet_, goal)) {
            route_.clear();
        }
    }
    const std::optional<Vector3> corner = route_.nextCorner(feet_);
    if (!corner) {
        return true;
    }
    if (now_ < strafeUntil_) {
        moveX_ = strafeSide_;
        moveY_ = 0.f;
    } else {
        moveToward(*corner);
    }
    if (faceTheWay && !wantedView_) {
        wantedView_ = ViewAngles{anglesOf(flat(*corner - feet_)).yaw, 0.f};
    }
    return false;
}

std::optional<Vector3> LevelPilot::findCover(Engine& engine, Vector3 threat) {
    PhysicsSystem* physics = engine.system<PhysicsSystem>();
    NavigationSystem* navigation = engine.system<NavigationSystem>();
    if (physics == nullptr || navigation == nullptr || navigation->mesh() == nullptr) {
        return std::nullopt;
    }
    // Twelve places around, a few metres off: the nearest the threat cannot see at eye height.
    const float eyeHeight = eye_.y - feet_.y;
    std::optional<Vector3> best;
    float bestDistance = 0.f;
    for (int i = 0; i < 12; ++i) {
        const float angle = static_cast<float>(i) * 30.f * Radians;
        for (const float reach : {4.f, 7.f}) {
            const Vector3 wanted = feet_ + Vector3{std::sin(angle) * reach, 0.f, std::cos(angle) * reach};
            const std::optional<Vector3> place = NavRoute::onMesh(*navigation->mesh(), wanted);
            if (!place) {
                continue;
            }
            const Vector3 head = *place + Vector3{0.f, eyeHeight, 0.f};
            if (!physics->linecast(threat, head, SightMask)) {
                continue;
            }
            const float distance = Vector3::distance(*place, feet_);
            if (!best || distance < bestDistance) {
                best = place;
                bestDistance = distance;
            }
        }
    }
    if (best && !reachable(engine, feet_, *best)) {
        return std::nullopt;
    }
    return best;
}

std::optional<Vector3> LevelPilot::searchPoint(Engine& engine) {
    NavigationSystem* navigation = engine.system<NavigationSystem>();
    if (navigation == nullptr || navigation->mesh() == nullptr) {
        return std::nullopt;
    }
    // A few places drawn around; the one farthest from where the search has been.
    std::optional<Vector3> best;
    float bestScore = -1.f;
    for (int i = 0; i < SearchTries; ++i) {
        const Vector3 wanted = start_ + Vector3{random_.range(-SearchRadius, SearchRadius), 0.f,
                                                random_.range(-SearchRadius, SearchRadius)};
        const std::optional<Vector3> place = NavRoute::onMesh(*navigation->mesh(), wanted);
        Vector3 end;
        if (!place || !reachable(engine, feet_, *place, &end)) {
            continue;
        }
        float score = Vector3::distance(end, feet_);
        for (const Vector3& been : searched_) {
            score = std::min(score, Vector3::distance(end, been));
        }
        if (score > bestScore) {
            best = end;
            bestScore = score;
        }
    }
    return best;
}

std::optional<LevelPilot::Goal> LevelPilot::nextGoal(Engine& engine) {
    const auto open = [&](std::uint64_t id) {
        const auto given = givenUp_.find(id);
        return !done_.contains(id) && (given == givenUp_.end() || given->second < now_);
    };
    std::vector<Objective> objectives;
    // A level's objectives lie about where it starts: a zone or barricade far off belongs to another level
    // of the same scene (the city's districts share one mesh).
    const auto ofThisLevel = [&](Vector3 at) {
        return Vector3::distance(flat(at), flat(start_)) < LevelReach;
    };
    const auto add = [&](ObjectiveKind kind, const ObjectRef& object) {
        if (object && object->activeInHierarchy() && ofThisLevel(object->transform().position())) {
            objectives.push_back({kind, idOf(object), object->transform().position(), open(idOf(object))});
        }
    };
    for (const ObjectRef& friendly : friends_) {
        add(ObjectiveKind::Friend, friendly);
    }
    for (const ObjectRef& zone : zones_) {
        add(ObjectiveKind::Zone, zone);
    }
    // A barricade standing, and every enemy down or nobody seen for a long while: what it keeps may be the
    // way to an objective, or the rest of the enemies. (Broken early, it lets out what it keeps while the
    // others still fight.)
    if (kills_ >= enemiesInLevel_ || now_ - lastSeenAny_ > QuietBeforeBreaking) {
        for (const ObjectRef& barricade : barricades_) {
            if (!standing(barricade) || !open(idOf(barricade))) {
                continue;
            }
            // Only one the walk brings within shot: a barricade of another yard is none of this level's.
            const Vector3 at = barricade->transform().position();
            if (!ofThisLevel(at)) {
                continue;
            }
            NavigationSystem* navigation = engine.system<NavigationSystem>();
            NavRoute probe;
            if (navigation != nullptr && navigation->mesh() != nullptr &&
                probe.plan(*navigation->mesh(), feet_, at) &&
                Vector3::distance(flat(probe.end()), flat(at)) < BreakRange) {
                add(ObjectiveKind::Barricade, barricade);
            } else {
                givenUp_[idOf(barricade)] = now_ + GiveUpSeconds;
            }
        }
    }
    // An enemy lately in view: where it was.
    const Known* latest = nullptr;
    for (const auto& [id, known] : known_) {
        if (now_ - known.seenAt < MemorySeconds && (latest == nullptr || known.seenAt > latest->seenAt)) {
            latest = &known;
        }
    }
    if (latest != nullptr) {
        objectives.push_back({ObjectiveKind::LastSeen, 0, latest->position, true});
    }
    // Enemies left somewhere: search, when there is nothing better to do.
    const bool anyOpen =
        std::any_of(objectives.begin(), objectives.end(), [](const Objective& o) { return o.open; });
    if (!anyOpen && enemiesInLevel_ > kills_) {
        if (const std::optional<Vector3> place = searchPoint(engine)) {
            objectives.push_back({ObjectiveKind::Search, 0, *place, true});
        }
    }
    const std::optional<std::size_t> chosen = chooseObjective(objectives, feet_);
    if (!chosen) {
        return std::nullopt;
    }
    const Objective& objective = objectives[*chosen];
    if (objective.kind == ObjectiveKind::Barricade) {
        givenUp_[objective.id] = now_ + BreakSeconds;  // shot at for so long, then left a while
    }
    return Goal{objective.position, objective.id, objective.kind == ObjectiveKind::Friend,
                objective.kind == ObjectiveKind::Barricade};
}

bool LevelPilot::breakBarricade(Engine& engine, Hands& hands, const ObjectRef& barricade) {
    if (!standing(barricade)) {
        return true;
    }
    lookAt(barricadeMiddle(*barricade));
    if (PhysicsSystem* physics = engine.system<PhysicsSystem>()) {
        const std::optional<RaycastHit> centre =
            physics->raycast(eye_, viewForward_, BreakRange * 2.f, SightMask);
        fire_ = centre && centre->object && centre->object->isSelfOrBelow(*barricade);
    }
    if (ammo_ <= 0 && now_ >= nextReload_) {
        hands.tap(Controls::Reload);
        nextReload_ = now_ + ReloadWait;
    }
    return false;
}

void LevelPilot::fight(Engine& engine, Hands& hands, const SeenEnemy& target,
                       const std::vector<SeenEnemy>& seen) {
    const Known& known = known_[target.id];
    // The look lands next frame and the round flies at once: lead by a frame and a half.
    const Vector3 aim = leadPoint(target.aimPoint, known.motion.velocity(), static_cast<float>(step_ * 1.5));
    lookAt(aim);
    const ViewAngles error = angleError(view_, anglesOf(aim - eye_));
    const float offBy = std::hypot(error.yaw, error.pitch);

    // Fire when the centre of the view is on the target.
    if (PhysicsSystem* physics = engine.system<PhysicsSystem>()) {
        const std::optional<RaycastHit> centre =
            physics->raycast(eye_, viewForward_, target.distance + 2.f, SightMask);
        const GameObject* body = engine.world().object(objectIdOf(target.id));
        fire_ = centre && centre->object && body != nullptr && centre->object->isSelfOrBelow(*body);
        // Seen between the boards of a barricade: the boards are shot away to get at it.
        for (const ObjectRef& barricade : barricades_) {
            if (centre && centre->object && standing(barricade) &&
                centre->object->isSelfOrBelow(*barricade)) {
                fire_ = offBy < 3.f;
            }
        }
    }
    aim_ = target.distance > SightsRange && offBy < 10.f;

    if (ammo_ <= 0 && now_ >= nextReload_) {
        hands.tap(Controls::Reload);
        nextReload_ = now_ + ReloadWait;
    }
    if (target.distance < KnifeRange && now_ >= nextMelee_) {
        hands.tap(Controls::Melee);
        nextMelee_ = now_ + MeleeWait;
    }
    const std::size_t index = static_cast<std::size_t>(&target - seen.data());
    if (grenades_ > 0 && now_ >= nextGrenade_ && target.distance > GrenadeFrom &&
        target.distance < GrenadeTo && offBy < 5.f &&
        groupAround(seen, index, GroupRadius) >= GroupForGrenade) {
        hands.tap(Controls::Grenade);
        nextGrenade_ = now_ + GrenadeWait;
    }

    // Where to stand: in cover when hurt, away when too close, nearer when too far.
    if (health_ < HurtHealth && now_ >= nextCoverLook_ && !cover_) {
        nextCoverLook_ = now_ + CoverSeconds * 2.0;
        cover_ = findCover(engine, target.aimPoint);
        coverUntil_ = now_ + CoverSeconds;
    }
    if (cover_ && now_ < coverUntil_) {
        if (walkTo(engine, *cover_, false)) {
            moveX_ = moveY_ = 0.f;
        }
        return;
    }
    cover_.reset();
    if (target.distance < TooClose) {
        moveToward(feet_ + flat(feet_ - target.aimPoint));
    } else if (target.distance > ApproachRange) {
        walkTo(engine, target.aimPoint, false);
    }
}

void LevelPilot::frame(Engine& engine, Hands& hands, const Ears& ears) {
    ++frames_;
    moveX_ = moveY_ = 0.f;
    wantedView_.reset();
    fire_ = aim_ = false;
    if (!observe(engine)) {
        hands.letGo();
        return;
    }
    if (frames_ % CastRefresh == 1) {
        refreshCast(engine);
    }
    if (lastSeenAny_ < 0.0) {
        lastSeenAny_ = now_;
        start_ = feet_;
    }
    const std::vector<SeenEnemy> seen = look(engine);
    const std::optional<std::size_t> chosen = chooseTarget(seen, target_);
    // The nearest enemy remembered but out of view now, where it will have got to: one coming up from
    // the side is turned to before it strikes.
    std::optional<Vector3> closing;
    float closingDistance = ClosingRange;
    for (const auto& [id, known] : known_) {
        const double since = now_ - known.seenAt;
        if (since <= 0.0 || since > MemorySeconds) {
            continue;
        }
        const Vector3 there =
            known.position + known.motion.velocity() * static_cast<float>(std::min(since, 2.0));
        if (const float distance = Vector3::distance(flat(there), flat(feet_)); distance < closingDistance) {
            closing = there;
            closingDistance = distance;
        }
    }
    bool walking = false;
    if (chosen && closing && seen[*chosen].distance > closingDistance * 2.f + 2.f) {
        // Fight the one at hand first.
        target_.reset();
        lookAt(*closing);
        moveToward(feet_ + flat(feet_ - *closing));
        walking = true;
    } else if (chosen) {
        target_ = seen[*chosen].id;
        goal_.reset();
        fight(engine, hands, seen[*chosen], seen);
        walking = moveX_ != 0.f || moveY_ != 0.f;
    } else {
        target_.reset();
        cover_.reset();
        if (!goal_ || (goal_->id != 0 && done_.contains(goal_->id))) {
            goal_ = nextGoal(engine);
        }
        if (goal_ && goal_->shoot && givenUp_[goal_->id] < now_) {
            goal_.reset();  // shot at long enough; the search goes on
        }
        if (goal_ && goal_->shoot) {
            const ObjectRef barricade(&engine.world(), objectIdOf(goal_->id));
            // Near enough with a clear shot at the boards, or as near as the walk goes.
            bool clearShot = false;
            if (PhysicsSystem* physics = engine.system<PhysicsSystem>(); physics != nullptr && barricade) {
                const Vector3 middle = barricadeMiddle(*barricade);
                const std::optional<RaycastHit> hit = physics->linecast(eye_, middle, SightMask);
                clearShot = hit && hit->object && hit->object->isSelfOrBelow(*barricade);
            }
            const bool near = clearShot && Vector3::distance(flat(goal_->position), flat(feet_)) < BreakRange;
            const bool walked = near || walkTo(engine, goal_->position, true);
            walking = !walked;
            if (walked) {
                moveX_ = moveY_ = 0.f;
                if (breakBarricade(engine, hands, barricade)) {
                    done_.insert(goal_->id);
                    goal_.reset();
                }
            }
        } else if (goal_) {
            const float reach = goal_->use ? MeetDistance : ZoneDistance;
            const bool there = walkTo(engine, goal_->position, true) ||
                               Vector3::distance(flat(goal_->position), flat(feet_)) < reach;
            walking = !there;
            if (there) {
                if (goal_->use) {
                    hands.tap(Controls::Use);
                    lookAt(goal_->position);
                }
                if (goal_->id != 0 && goal_->use) {
                    done_.insert(goal_->id);
                } else if (goal_->id != 0) {
                    // A zone may ask for more than being entered (a hostage brought along): it is tried
                    // again after a while.
                    givenUp_[goal_->id] = now_ + ZoneAgainSeconds;
                } else {
                    searched_.push_back(goal_->position);
                }
                goal_.reset();
                moveX_ = moveY_ = 0.f;
            } else if (!route_.active() && routeGoal_) {
                // No walk reaches it: leave it a while.
                if (goal_->id != 0) {
                    givenUp_[goal_->id] = now_ + GiveUpSeconds;
                }
                goal_.reset();
            }
        }
        if (!goal_ && closing) {
            lookAt(*closing);
        } else if (!goal_ && !wantedView_) {
            // Nothing to do but wait: look round for what comes.
            wantedView_ = ViewAngles{view_.yaw + 90.f, 0.f};
        }
        // Shot at from out of view: turn to where the shot was heard, or round when none was (a blow,
        // a blast).
        const std::optional<Vector3> shot = shotHeard(engine, ears, ShotHeardSeconds);
        const bool hurt = now_ - lastHurt_ < 0.5;
        if ((hurt || shot) && now_ >= nextTurnAround_) {
            nextTurnAround_ = now_ + TurnAroundWait;
            turnTo_ = shot ? anglesOf(*shot + Vector3::up() - eye_) : ViewAngles{view_.yaw + 180.f, -15.f};
        }
        if (turnTo_ && now_ < nextTurnAround_) {
            wantedView_ = turnTo_;
            moveToward(feet_ - flat(viewForward_));
        } else {
            turnTo_.reset();
        }
    }
    if (!chosen && ammo_ < LowAmmo && now_ >= nextReload_) {
        // Between fights, a magazine running low is filled.
        hands.tap(Controls::Reload);
        nextReload_ = now_ + ReloadWait;
    }
    // Getting nowhere: step aside, jump, or give the way up.
    switch (stuck_.observe(feet_, walking, now_)) {
        case Unstick::None:
            break;
        case Unstick::Strafe:
            strafeSide_ = random_.value() < 0.5f ? -1.f : 1.f;
            strafeUntil_ = now_ + StrafeSeconds;
            break;
        case Unstick::Jump:
            hands.tap(Controls::Jump);
            break;
        case Unstick::Repath:
            if (goal_ && goal_->id != 0) {
                givenUp_[goal_->id] = now_ + GiveUpSeconds;
            } else if (goal_) {
                searched_.push_back(goal_->position);
            }
            goal_.reset();
            routeGoal_.reset();
            break;
    }

    hands.setAxis(Controls::MoveX, moveX_);
    hands.setAxis(Controls::MoveY, moveY_);
    const LookAxes look = wantedView_ ? lookToward(view_, *wantedView_, sensitivity_,
                                                   ThumbTurnSpeed * static_cast<float>(realStep_))
                                      : LookAxes{};
    hands.setAxis(Controls::LookX, look.x);
    hands.setAxis(Controls::LookY, look.y);
    if (fire_) {
        hands.hold(Controls::Fire);
    } else {
        hands.release(Controls::Fire);
    }
    if (aim_) {
        hands.hold(Controls::Aim);
    } else {
        hands.release(Controls::Aim);
    }
}

}  // namespace salvo
