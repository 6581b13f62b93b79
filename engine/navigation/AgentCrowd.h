#pragma once
// The agents walking on one navigation mesh, moved together by Detour's crowd: each follows its path
// corridor, steers around the others and brakes with its own acceleration. A path is handed over whole
// (computed at once by NavMesh::findPath) rather than queued, so an agent has its path on the same frame
// it was asked for. Every call checks its arguments before Detour sees them.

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
    // Null, with the reason, when Detour cannot make a crowd of that capacity on the mesh.
    static std::unique_ptr<AgentCrowd> create(NavMesh& mesh, int capacity, float maxAgentRadius,
                                              std::string& problem);
    AgentCrowd(const AgentCrowd&) = delete;
    AgentCrowd& operator=(const AgentCrowd&) = delete;
    ~AgentCrowd();

    // What Detour is given for an agent, and how the crowd's avoidance is tuned; public so that a
    // measurement can drive a bare Detour crowd exactly the same way.
    static dtCrowdAgentParams detourParams(const CrowdAgentParams& params);
    static void configure(dtCrowd& crowd);

    int capacity() const { return capacity_; }
    NavMesh& mesh() { return *mesh_; }

    // Places an agent at a point on the mesh (see NavMesh::nearest). Its index, or -1 when the crowd is full
    // or the point is not on the mesh.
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
    AgentCrowd() = default;
    const dtCrowdAgent* agent(int index) const;

    struct CrowdFree {
        void operator()(dtCrowd* crowd) const { dtFreeCrowd(crowd); }
    };
    NavMesh* mesh_ = nullptr;
    std::unique_ptr<dtCrowd, CrowdFree> crowd_;
    int capacity_ = 0;
};

}  // namespace salvo
