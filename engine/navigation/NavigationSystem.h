#pragma once
// The engine's navigation: builds the navigation mesh of a scene once it has loaded (or takes it from the
// cache on disk when the geometry and settings are unchanged), keeps the scene's agents on a crowd and moves
// them every frame by the frame's scaled step, their objects following them.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "engine/core/EngineSystem.h"
#include "engine/math/Vector3.h"
#include "engine/navigation/AgentCrowd.h"
#include "engine/navigation/NavMesh.h"
#include "engine/navigation/NavMeshCache.h"
#include "engine/navigation/NavMeshInput.h"
#include "engine/navigation/NavigationSettings.h"

namespace salvo {

class Engine;
class NavMeshAgent;

struct NavigationOptions {
    std::filesystem::path cacheDirectory = NavMeshCache::defaultDirectory();
    bool useCache = true;
};

enum class NavMeshSource { None, Built, Loaded };

class NavigationSystem : public EngineSystem {
  public:
    explicit NavigationSystem(Engine& engine, NavigationOptions options = {});
    NavigationSystem(const NavigationSystem&) = delete;
    NavigationSystem& operator=(const NavigationSystem&) = delete;
    ~NavigationSystem() override;

    void beginFrame() override;
    void sceneUnloading() override;
    void sceneLoaded() override;

    // Makes the mesh from the active objects' NavigationGeometry and the first NavigationSettings (built, or
    // loaded from the cache), logs one line saying which and how long it took, and places every agent anew
    // where its object stands, keeping its destination. False when there is no mesh afterwards.
    bool rebuild();
    // Moves the agents on by this many seconds of scaled time; nothing moves for 0.
    void update(double seconds);

    bool hasMesh() const { return mesh_ != nullptr; }
    NavMesh* mesh() { return mesh_.get(); }
    NavMeshSource source() const { return source_; }
    const CrowdSettings& crowdSettings() const { return crowdSettings_; }
    // The nearest point of the mesh within the placement extents.
    std::optional<Vector3> nearestPoint(Vector3 position) const;
    int agentsOnMesh() const;

  private:
    friend class NavMeshAgent;

    struct AgentRecord {
        NavMeshAgent* agent = nullptr;  // null: a free slot
        int crowdIndex = -1;            // -1: off the mesh
        CrowdAgentParams applied;
        bool badParamsReported = false;
        bool offMeshReported = false;
        Vector3 placedAt;  // where the system last left the object: any other position means it was moved
        bool hasDestination = false;
        Vector3 destination;
        bool hasPath = false;
        bool stopped = false;
    };

    // For NavMeshAgent.
    int enroll(NavMeshAgent& agent);
    void withdraw(int slot);
    bool setDestination(int slot, Vector3 target);
    Vector3 destination(int slot) const;
    bool isStopped(int slot) const;
    void setStopped(int slot, bool stopped);
    bool hasPath(int slot) const;
    float remainingDistance(int slot) const;
    bool isOnNavMesh(int slot) const;
    Vector3 velocity(int slot) const;
    bool warp(int slot, Vector3 position);
    void resetPath(int slot);

    NavMeshInput gatherInput() const;
    void dropMesh();
    bool place(AgentRecord& record, Vector3 at);
    bool goTo(AgentRecord& record, Vector3 target);
    void syncIn(AgentRecord& record);
    void syncOut(AgentRecord& record, float seconds);
    bool paramsUsable(AgentRecord& record, const CrowdAgentParams& params);
    AgentRecord* record(int slot);
    const AgentRecord* record(int slot) const;

    Engine& engine_;
    NavigationOptions options_;
    std::unique_ptr<NavMesh> mesh_;
    std::unique_ptr<AgentCrowd> crowd_;
    NavMeshSource source_ = NavMeshSource::None;
    CrowdSettings crowdSettings_;
    std::vector<AgentRecord> agents_;
    std::vector<int> freeSlots_;
};

}  // namespace salvo
