#pragma once
// The engine's navigation: builds the navigation mesh of a scene once it has loaded (or takes it from the
// cache on disk when the geometry and settings are unchanged), keeps the scene's agents on a crowd and moves
// them every frame by the frame's scaled step, their objects following them.
//
// Destinations are searched through a queue with a budget of search iterations a frame. A destination
// given while the frame's budget lasts and no other search waits is searched at once, and the agent has
// its path right away; otherwise the agent waits, with no path, until its search's turn comes (frames
// later under a flood of destinations), and walks from then on. Searches the frame's first update finishes
// are walked in that same update, so an agent whose search ends within the next frame's budget starts
// walking when it would have with the path found at once.
//
// Once made, the mesh follows its geometry: a NavigationGeometry that goes live or stops being so (see
// NavigationGeometry.h) marks the mesh out of date, and the next frame begins with one rebuild(), however
// many boxes came and went since. Frames without such a change cost one flag test; the boxes are not
// looked at.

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
#include "engine/navigation/PathQueue.h"

namespace salvo {

class Engine;
class NavMeshAgent;

struct NavigationOptions {
    std::filesystem::path cacheDirectory = NavMeshCache::defaultDirectory();
    bool useCache = true;
    // Search iterations a frame may spend on destinations, > 0. An iteration looks at one polygon; a path
    // across a large yard takes a few hundred. Unused iterations are not kept for later frames, and a long
    // frame gets no more than a short one: searches are bounded by frames, not by seconds.
    int pathSearchBudget = 4096;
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
    // A NavigationGeometry went live or stopped being so: once the mesh has been made for the scene, the
    // next frame makes it again.
    void geometryChanged();
    // Whether the next frame makes the mesh again.
    bool rebuildPending() const { return geometryChanged_; }
    // One frame: runs the waiting path searches on the frame's budget, then moves the agents on by this
    // many seconds of scaled time in at most two crowd updates, of no more than 0.1 s each: a slow frame
    // does not make the next one slower, and time past 0.2 s a frame is lost to the agents. Nothing moves
    // for 0.
    void update(double seconds);
    int pathSearchBudget() const { return options_.pathSearchBudget; }

    bool hasMesh() const { return mesh_ != nullptr; }
    NavMesh* mesh() { return mesh_.get(); }
    NavMeshSource source() const { return source_; }
    const CrowdSettings& crowdSettings() const { return crowdSettings_; }
    // The nearest point of the mesh within the placement extents.
    std::optional<Vector3> nearestPoint(Vector3 position) const;
    int agentsOnMesh() const;
    // Agents waiting for their path search.
    int pathsPending() const;
    // Places of the crowd: as many as the agents need, growing up to the settings' maxAgents; 0 without a
    // crowd.
    int crowdCapacity() const;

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
        bool pathPending = false;  // a search is queued; the agent has no path meanwhile
        NavPoint requested;        // the destination the search is for, on the mesh
        bool stopped = false;
        bool partial = false;  // the path followed, or walked to its end, stops short of `requested`
        // The remaining distance as last measured; dropped whenever the path changes or the agent moves.
        mutable std::optional<float> remaining;
    };

    // For NavMeshAgent.
    int enroll(NavMeshAgent& agent);
    void withdraw(int slot);
    bool setDestination(int slot, Vector3 target);
    Vector3 destination(int slot) const;
    bool isStopped(int slot) const;
    void setStopped(int slot, bool stopped);
    bool hasPath(int slot) const;
    bool pathPending(int slot) const;
    float remainingDistance(int slot) const;
    bool isOnNavMesh(int slot) const;
    Vector3 velocity(int slot) const;
    bool warp(int slot, Vector3 position);
    void resetPath(int slot);

    NavMeshInput gatherInput() const;
    void dropMesh();
    bool place(AgentRecord& record, Vector3 at);
    bool goTo(AgentRecord& record, Vector3 target);
    void runSearches();
    bool follow(AgentRecord& record, const NavPath& path);
    void forgetPath(AgentRecord& record);
    int slotOf(const AgentRecord& record) const;
    void syncIn(AgentRecord& record);
    void syncOut(AgentRecord& record, float seconds);
    bool paramsUsable(AgentRecord& record, const CrowdAgentParams& params);
    AgentRecord* record(int slot);
    const AgentRecord* record(int slot) const;

    Engine& engine_;
    NavigationOptions options_;
    std::unique_ptr<NavMesh> mesh_;
    std::unique_ptr<AgentCrowd> crowd_;
    std::unique_ptr<PathQueue> paths_;
    int budget_ = 0;  // left of this frame's
    NavMeshSource source_ = NavMeshSource::None;
    bool madeForScene_ = false;     // rebuild() ran since the scene loaded: the mesh follows its geometry
    bool geometryChanged_ = false;  // since the last rebuild()
    CrowdSettings crowdSettings_;
    std::vector<AgentRecord> agents_;
    std::vector<int> freeSlots_;
};

}  // namespace salvo
