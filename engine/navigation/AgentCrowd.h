#pragma once
// The agents walking on one navigation mesh, moved together by Detour's crowd: each follows its path
// corridor, steers around the others and brakes with its own acceleration. A path is handed over whole
// (searched by the navigation system's PathQueue) rather than asked of the crowd's own request machinery,
// which would walk agents along a guessed partial path meanwhile. Every call checks its arguments before
// Detour sees them.
//
// The crowd has as many places as it needs and grows, up to its limit, when more agents come: a Detour
// crowd scans all its places every update, so a few agents on a crowd made for a thousand pay for the
// thousand. Growing moves every agent to the same place of a larger crowd with its whole state (see grow).

#include <memory>
#include <optional>
#include <span>
#include <string>

#include <DetourCrowd.h>

#include "engine/math/Vector3.h"
#include "engine/navigation/NavMesh.h"

namespace salvo {

struct CrowdAgentParams {
    float radius = 0.5f;       // metres
    float height = 2.f;        // metres
    float speed = 3.5f;        // metres per second, at most
    float acceleration = 8.f;  // metres per second squared, at most

    // Positive size, speeds not negative, all finite.
    bool valid() const;
    friend bool operator==(const CrowdAgentParams&, const CrowdAgentParams&) = default;
};

class AgentCrowd {
  public:
    // A crowd of `capacity` places that may grow to `limit`. Null, with the reason, when Detour cannot make
    // it on the mesh.
    static std::unique_ptr<AgentCrowd> create(NavMesh& mesh, int capacity, int limit, float maxAgentRadius,
                                              std::string& problem);
    AgentCrowd(const AgentCrowd&) = delete;
    AgentCrowd& operator=(const AgentCrowd&) = delete;
    ~AgentCrowd();

    // What Detour is given for an agent, and how the crowd's avoidance is tuned; public so that a
    // measurement can drive a bare Detour crowd exactly the same way.
    static dtCrowdAgentParams detourParams(const CrowdAgentParams& params);
    static void configure(dtCrowd& crowd);

    int capacity() const { return capacity_; }
    int limit() const { return limit_; }
    NavMesh& mesh() { return *mesh_; }

    // Places an agent at a point on the mesh (see NavMesh::nearest), growing the crowd when it is full. Its
    // index, or -1 when the crowd is at its limit or the point is not on the mesh.
    int add(const NavPoint& at, const CrowdAgentParams& params);
    void remove(int index);
    bool setParams(int index, const CrowdAgentParams& params);
    // The agent walks along the path, which must start at its current polygon.
    bool follow(int index, const NavPath& path);
    // The agent drops its path and brakes to a stand.
    void clearPath(int index);
    // Seconds of scaled time, > 0.
    void update(float seconds);

    bool active(int index) const;
    // Walking a path, or having the crowd look for a new one after the old one broke.
    bool following(int index) const;
    NavPoint location(int index) const;
    Vector3 velocity(int index) const;
    // Remaining distance along the corners the crowd steered by on its last update, when the path's end is
    // among them; empty while the end lies further on.
    std::optional<float> nearEnd(int index) const;
    // The agent's path corridor and its end, for measuring the whole remaining path.
    std::span<const dtPolyRef> corridor(int index) const;
    Vector3 corridorEnd(int index) const;

  private:
    // dtCrowd's neighbour grid holds four cells' worth of entries for each place of the crowd.
    static constexpr int GridCellsPerPlace = 4;

    AgentCrowd() = default;
    const dtCrowdAgent* agent(int index) const;
    // Makes room for `agents` agents that cover `cells` cells of the neighbour grid; false when that is
    // more than the limit allows.
    bool makeRoom(int agents, int cells);
    void grow(int capacity);
    // Cells of the crowd's neighbour grid an agent of this radius lands in, at most.
    int cellsOf(float radius) const;

    struct CrowdFree {
        void operator()(dtCrowd* crowd) const { dtFreeCrowd(crowd); }
    };
    static std::unique_ptr<dtCrowd, CrowdFree> makeCrowd(NavMesh& mesh, int capacity, float maxAgentRadius);

    NavMesh* mesh_ = nullptr;
    std::unique_ptr<dtCrowd, CrowdFree> crowd_;
    int capacity_ = 0;
    int limit_ = 0;
    float maxAgentRadius_ = 0.f;
    int agents_ = 0;  // active
    int cells_ = 0;   // grid cells the active agents may land in
};

}  // namespace salvo
