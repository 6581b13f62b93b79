#pragma once
// Path searches waiting their turn. Each owner (an agent's place in the navigation system) has at most one
// search waiting; searches run one after another in the order they were asked for, and a caller hands each
// run a budget of search iterations, so a thousand destinations given at once cost a bounded slice of
// several frames instead of one long frame.
//
// The search is Detour's sliced A* (initSlicedFindPath / updateSlicedFindPath / finalizeSlicedFindPath,
// what Detour's dtPathQueue runs) on a query of its own, so queries made on the mesh between two slices do
// not disturb it, with as many search nodes as NavMesh::findPath: a path found here is the one findPath
// finds. dtPathQueue itself is not used: it holds eight requests, drops results not read within two
// updates, and does not say how many iterations a run spent, which a frame's shared budget needs.

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <DetourNavMeshQuery.h>

#include "engine/navigation/NavMesh.h"

namespace salvo {

class PathQueue {
  public:
    struct Finished {
        int owner = -1;
        std::optional<NavPath> path;  // empty: Detour found no way from the start
    };

    // Null, with the reason, when Detour cannot make the query.
    static std::unique_ptr<PathQueue> create(NavMesh& mesh, std::string& problem);
    PathQueue(const PathQueue&) = delete;
    PathQueue& operator=(const PathQueue&) = delete;
    ~PathQueue();

    // Queues a search for the owner (>= 0) from one point of the mesh to another; a search the owner
    // already has waiting takes the new points and keeps its place (started over if it was under way).
    // False, queuing nothing, when a point is not on the mesh.
    bool request(int owner, const NavPoint& from, const NavPoint& to);
    // The same, ahead of every search waiting but the one under way.
    bool requestFirst(int owner, const NavPoint& from, const NavPoint& to);
    void cancel(int owner);
    bool waiting(int owner) const;
    int size() const { return waiting_; }

    // Runs the searches in turn while budget (iterations) is left, taking off what they spend; starting a
    // search costs one, so even searches that end at once are bounded. The searches that ended, in the
    // order they ended; valid until the next call.
    const std::vector<Finished>& run(int& budget);

  private:
    explicit PathQueue(NavMesh& mesh) : mesh_(&mesh) {}
    struct Request {
        bool active = false;
        std::uint32_t ticket = 0;  // tells the live entry of the order from older ones
        NavPoint from;
        NavPoint to;
    };
    struct Turn {
        int owner = -1;
        std::uint32_t ticket = 0;
    };
    bool place(int owner, const NavPoint& from, const NavPoint& to, bool first);
    bool live(const Turn& turn) const;
    void finish(const Turn& turn, std::optional<NavPath> path);

    struct QueryFree {
        void operator()(dtNavMeshQuery* query) const { dtFreeNavMeshQuery(query); }
    };
    NavMesh* mesh_;
    std::unique_ptr<dtNavMeshQuery, QueryFree> query_;
    std::vector<Request> requests_;  // by owner
    std::deque<Turn> order_;         // may hold entries of cancelled or moved requests; skipped
    bool searching_ = false;         // the front of the order is under way in the query
    dtStatus status_ = 0;            // of the search under way
    std::uint32_t nextTicket_ = 1;
    int waiting_ = 0;
    std::vector<dtPolyRef> polygons_;
    std::vector<Finished> finished_;
};

}  // namespace salvo
