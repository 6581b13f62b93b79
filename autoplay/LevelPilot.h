#pragma once
// The autoplay player in a level, once play has started: each frame it looks, decides and moves its hands.
//
// It sees what a person sees: the camera's pose, the HUD's ammunition, grenade and kill displays, how hurt
// it is, and the characters and objective markers in view (an enemy counts as seen when it lies inside
// the camera's field of view and a ray from the eye reaches it unblocked). It hears where shots come from,
// and turns to a shooter out of view. It knows the map: it finds its
// way on the level's navigation mesh. Then it fights the most threatening enemy in view (turning onto it,
// leading it, firing when the centre of the view is on it, aiming down the sights at range, reloading,
// the knife up close, a grenade into a group, cover when hurt), or, with nobody in view, goes to what the
// level asks for (hostages and companions to collect, mission zones and extraction points), and otherwise
// searches for the enemies the kill display says are left. Stuck on the way, it steps aside, jumps, and
// takes another way.

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <vector>

#include "autoplay/Aiming.h"
#include "autoplay/NavRoute.h"
#include "autoplay/StuckWatch.h"
#include "autoplay/TargetChoice.h"
#include "engine/core/Random.h"
#include "engine/handle/Ref.h"
#include "engine/math/Vector3.h"

namespace salvo {

class Ears;
class Engine;
class Hands;
class NpcAgent;

class LevelPilot {
  public:
    // How far the eye reaches, metres; the field of view across, degrees (a phone held sideways shows
    // about 90 degrees across at the lens's 60 up and down).
    static constexpr float SightRange = 80.f;
    static constexpr float HalfViewAcross = 45.f;
    static constexpr float HalfViewUp = 30.f;

    explicit LevelPilot(std::uint32_t seed) : random_(seed) {}

    // A new level: what was known of the last one is forgotten.
    void reset();
    void frame(Engine& engine, Hands& hands, const Ears& ears);

  private:
    struct Known {
        Vector3 position;
        double seenAt = -100.0;
        double noticedAt = 0.0;  // when a person would take in that it is there
        MotionEstimate motion;
    };
    struct Goal {
        Vector3 position;
        std::uint64_t id = 0;  // of the objective, 0 for a search point
        bool use = false;      // press Use on arrival (a hostage, a companion)
        bool shoot = false;    // a barricade: shoot it down from near enough
    };

    bool observe(Engine& engine);
    void refreshCast(Engine& engine);
    std::vector<SeenEnemy> look(Engine& engine);
    // Shoots at a barricade in view from where it stands; true once it is down.
    bool breakBarricade(Engine& engine, Hands& hands, const ObjectRef& barricade);
    void fight(Engine& engine, Hands& hands, const SeenEnemy& target, const std::vector<SeenEnemy>& seen);
    std::optional<Goal> nextGoal(Engine& engine);
    // Walks the route to `goal` this frame; true once there.
    bool walkTo(Engine& engine, Vector3 goal, bool faceTheWay);
    std::optional<Vector3> findCover(Engine& engine, Vector3 threat);
    std::optional<Vector3> searchPoint(Engine& engine);
    bool reachable(Engine& engine, Vector3 from, Vector3 to, Vector3* end = nullptr);
    void moveToward(Vector3 point);
    void lookAt(Vector3 point);
    // Where the last shot heard from an enemy out of view came from, within the last `seconds`.
    std::optional<Vector3> shotHeard(Engine& engine, const Ears& ears, double seconds) const;

    Random random_;
    std::int64_t frames_ = 0;
    // What this frame sees.
    ObjectRef player_;
    ObjectRef camera_;
    Vector3 eye_;
    Vector3 feet_;
    Vector3 viewForward_;
    ViewAngles view_;
    float sensitivity_ = 0.f;
    float health_ = 0.f;
    float healthBefore_ = 0.f;
    int ammo_ = 0;
    int grenades_ = 0;
    int kills_ = 0;
    int enemiesInLevel_ = 0;
    double now_ = 0.0;
    double step_ = 1.0 / 60.0;
    double realStep_ = 1.0 / 60.0;
    // The level's cast, looked up every CastRefresh frames: enemies, friends to collect, objective zones.
    std::vector<Ref<NpcAgent>> enemies_;
    std::vector<ObjectRef> friends_;
    std::vector<ObjectRef> zones_;
    std::vector<ObjectRef> barricades_;  // standing, in the way
    std::map<std::uint64_t, Known> known_;
    std::set<std::uint64_t> done_;             // objectives reached (friends met, zones entered)
    std::map<std::uint64_t, double> givenUp_;  // objectives found unreachable, until then
    std::optional<std::uint64_t> target_;
    // The hands' wishes this frame, written out at its end.
    float moveX_ = 0.f;
    float moveY_ = 0.f;
    std::optional<ViewAngles> wantedView_;
    bool fire_ = false;
    bool aim_ = false;
    // The way.
    NavRoute route_;
    std::optional<Vector3> routeGoal_;
    std::optional<Goal> goal_;
    std::optional<Vector3> cover_;
    double coverUntil_ = 0.0;
    double nextCoverLook_ = 0.0;
    StuckWatch stuck_;
    double strafeUntil_ = 0.0;
    float strafeSide_ = 1.f;
    double nextReload_ = 0.0;
    double nextMelee_ = 0.0;
    double nextGrenade_ = 0.0;
    double nextTurnAround_ = 0.0;
    double nextWayCheck_ = 0.0;
    std::optional<ViewAngles> turnTo_;  // the view turned round after a hit from out of view
    double lastHurt_ = -100.0;
    double lastSeenAny_ = -1.0;
    Vector3 start_;  // where play started
    std::vector<Vector3> searched_;
};

}  // namespace salvo
