#pragma once
// The autoplay player's way across the level's navigation mesh (a person knows the map): the corners of
// the shortest walk from where it stands to a goal, searched once when the goal changes, and the corner
// to walk at now. The walk ends at the goal, or as near as the mesh reaches when it cannot be reached.

#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

#include <DetourNavMeshQuery.h>

#include "engine/math/Vector3.h"

namespace salvo {

class NavMesh;

class NavRoute {
  public:
    // How near a corner counts as reached, metres across (the walker's capsule is 0.4 m thick).
    static constexpr float CornerReach = 0.45f;

    NavRoute();
    ~NavRoute();
    NavRoute(const NavRoute&) = delete;
    NavRoute& operator=(const NavRoute&) = delete;

    // Searches the walk; false (and no walk) when either end is off the mesh.
    bool plan(NavMesh& mesh, Vector3 from, Vector3 to);
    void clear() {
        corners_.clear();
        next_ = 0;
    }

    bool active() const { return next_ < corners_.size(); }
    // The corner to walk at, after dropping those already reached from `position`.
    std::optional<Vector3> nextCorner(Vector3 position);
    // Whether the corner to walk at lies in a straight walk across the mesh from `position`. A player
    // pulled off its walk (a fight, a push) may have a wall between it and the corner: the walk is to be
    // searched again from where it stands.
    bool cornerInStraightWalk(const NavMesh& mesh, Vector3 position) const;
    Vector3 end() const { return end_; }
    bool reachesGoal() const { return !partial_; }
    const std::vector<Vector3>& corners() const { return corners_; }

    // A walkable point of the mesh near `point` (within a few metres across), if any.
    static std::optional<Vector3> onMesh(const NavMesh& mesh, Vector3 point);

  private:
    struct QueryFree {
        void operator()(dtNavMeshQuery* query) const { dtFreeNavMeshQuery(query); }
    };
    std::unique_ptr<dtNavMeshQuery, QueryFree> query_;
    std::vector<Vector3> corners_;
    std::size_t next_ = 0;
    Vector3 end_;
    bool partial_ = false;
};

}  // namespace salvo
