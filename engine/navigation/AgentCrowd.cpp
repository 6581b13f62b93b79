#include "engine/navigation/AgentCrowd.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <type_traits>

#include <DetourCommon.h>

namespace salvo {

namespace {

Vector3 toVector(const float* v) {
    return {v[0], v[1], v[2]};
}

template <class T, std::size_t N>
void copyArray(T (&to)[N], const T (&from)[N]) {
    std::copy(std::begin(from), std::end(from), std::begin(to));
}

// Everything a crowd keeps of an agent, but its place in Detour's path queue: a path the old crowd was
// still searching for (only when the crowd itself replans a broken path) is asked for again.
void copyAgent(dtCrowdAgent& to, const dtCrowdAgent& from) {
    to.state = from.state;
    to.partial = from.partial;
    to.corridor.reset(from.corridor.getFirstPoly(), from.corridor.getPos());
    to.corridor.setCorridor(from.corridor.getTarget(), from.corridor.getPath(), from.corridor.getPathCount());
    // The walls around the agent, as the old crowd last gathered them from where the agent stood then;
    // gathering them anew from where it stands now would steer it a little differently. dtLocalBoundary
    // forbids copying but holds only plain arrays and counts.
    static_assert(std::is_standard_layout_v<dtLocalBoundary>);
    std::memcpy(static_cast<void*>(&to.boundary), static_cast<const void*>(&from.boundary),
                sizeof(dtLocalBoundary));  // NOLINT(bugprone-undefined-memory-manipulation)
    to.topologyOptTime = from.topologyOptTime;
    copyArray(to.neis, from.neis);
    to.nneis = from.nneis;
    to.desiredSpeed = from.desiredSpeed;
    copyArray(to.npos, from.npos);
    copyArray(to.disp, from.disp);
    copyArray(to.dvel, from.dvel);
    copyArray(to.nvel, from.nvel);
    copyArray(to.vel, from.vel);
    to.params = from.params;
    copyArray(to.cornerVerts, from.cornerVerts);
    copyArray(to.cornerFlags, from.cornerFlags);
    copyArray(to.cornerPolys, from.cornerPolys);
    to.ncorners = from.ncorners;
    to.targetState = from.targetState == DT_CROWDAGENT_TARGET_WAITING_FOR_PATH
                         ? static_cast<unsigned char>(DT_CROWDAGENT_TARGET_WAITING_FOR_QUEUE)
                         : from.targetState;
    to.targetRef = from.targetRef;
    copyArray(to.targetPos, from.targetPos);
    to.targetPathqRef = DT_PATHQ_INVALID;
    to.targetReplan = from.targetReplan;
    to.targetReplanTime = from.targetReplanTime;
}

}  // namespace

bool CrowdAgentParams::valid() const {
    return std::isfinite(radius) && radius > 0.f && std::isfinite(height) && height > 0.f &&
           std::isfinite(speed) && speed >= 0.f && std::isfinite(acceleration) && acceleration >= 0.f;
}

std::unique_ptr<dtCrowd, AgentCrowd::CrowdFree> AgentCrowd::makeCrowd(NavMesh& mesh, int capacity,
                                                                      float maxAgentRadius) {
    std::unique_ptr<dtCrowd, CrowdFree> crowd(dtAllocCrowd());
    if (!crowd || !crowd->init(capacity, maxAgentRadius, &mesh.detour())) {
        return nullptr;
    }
    configure(*crowd);
    return crowd;
}

std::unique_ptr<AgentCrowd> AgentCrowd::create(NavMesh& mesh, int capacity, int limit, float maxAgentRadius,
                                               std::string& problem) {
    // Detour numbers agents in its neighbour grid with 16 bits.
    constexpr int MostPlaces = 0xffff;
    if (capacity <= 0 || limit < capacity || limit > MostPlaces || !std::isfinite(maxAgentRadius) ||
        !(maxAgentRadius > 0.f)) {
        problem = "a crowd needs room for an agent and a positive radius";
        return nullptr;
    }
    std::unique_ptr<AgentCrowd> crowd(new AgentCrowd());
    crowd->mesh_ = &mesh;
    crowd->crowd_ = makeCrowd(mesh, capacity, maxAgentRadius);
    if (!crowd->crowd_) {
        problem = "Detour could not make the crowd";
        return nullptr;
    }
    crowd->capacity_ = capacity;
    crowd->limit_ = limit;
    crowd->maxAgentRadius_ = maxAgentRadius;
    return crowd;
}

AgentCrowd::~AgentCrowd() = default;

dtCrowdAgentParams AgentCrowd::detourParams(const CrowdAgentParams& p) {
    dtCrowdAgentParams d{};
    d.radius = p.radius;
    d.height = p.height;
    d.maxAcceleration = p.acceleration;
    d.maxSpeed = p.speed;
    d.collisionQueryRange = p.radius * 12.f;
    d.pathOptimizationRange = p.radius * 30.f;
    d.separationWeight = 2.f;
    d.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO |
                    DT_CROWD_OBSTACLE_AVOIDANCE | DT_CROWD_SEPARATION;
    d.obstacleAvoidanceType = 0;
    d.queryFilterType = 0;
    d.userData = nullptr;
    return d;
}

void AgentCrowd::configure(dtCrowd& crowd) {
    // Medium-quality adaptive sampling: good steering at a price that suits hundreds of agents.
    dtObstacleAvoidanceParams avoidance = *crowd.getObstacleAvoidanceParams(0);
    avoidance.velBias = 0.5f;
    avoidance.adaptiveDivs = 5;
    avoidance.adaptiveRings = 2;
    avoidance.adaptiveDepth = 1;
    crowd.setObstacleAvoidanceParams(0, &avoidance);
}

const dtCrowdAgent* AgentCrowd::agent(int index) const {
    if (index < 0 || index >= capacity_) {
        return nullptr;
    }
    const dtCrowdAgent* a = crowd_->getAgent(index);
    return a != nullptr && a->active ? a : nullptr;
}

int AgentCrowd::cellsOf(float radius) const {
    // dtCrowd files each agent under every cell of its grid (cells of 3 x the largest radius) that the
    // agent's square touches, into a pool of 4 entries a place: a full pool drops neighbours silently.
    const float cell = 3.f * maxAgentRadius_;
    const int across = static_cast<int>(std::min(2.f * radius / cell, 250.f)) + 2;
    return across * across;
}

bool AgentCrowd::makeRoom(int agents, int cells) {
    const int needed = std::max(agents, (cells + GridCellsPerPlace - 1) / GridCellsPerPlace);
    if (needed <= capacity_) {
        return true;
    }
    if (needed > limit_) {
        // Agents larger than the mesh's own radius may overfill the grid of a crowd at its limit; they keep
        // walking, seeing fewer neighbours, as on a crowd made that size from the start.
        if (capacity_ < limit_) {
            grow(limit_);
        }
        return agents <= capacity_;
    }
    grow(std::min(limit_, std::max(needed, 2 * capacity_)));
    return true;
}

void AgentCrowd::grow(int capacity) {
    std::unique_ptr<dtCrowd, CrowdFree> larger = makeCrowd(*mesh_, capacity, maxAgentRadius_);
    if (!larger) {
        return;  // out of memory: the crowd stays as it is and takes no more agents
    }
    // Every agent goes to the same place it had, so the larger crowd updates them in the same order and
    // moves them exactly as the old one would have. Free places are filled for the while and emptied.
    const dtCrowdAgentParams filler = detourParams(CrowdAgentParams{});
    for (int i = 0; i < capacity_; ++i) {
        const dtCrowdAgent& old = *crowd_->getAgent(i);
        if (larger->addAgent(old.npos, old.active ? &old.params : &filler) != i) {
            return;  // Detour did not fill the places in order: keep the old crowd
        }
        if (old.active) {
            copyAgent(*larger->getEditableAgent(i), old);
        }
    }
    for (int i = 0; i < capacity_; ++i) {
        if (!crowd_->getAgent(i)->active) {
            larger->removeAgent(i);
        }
    }
    crowd_ = std::move(larger);
    capacity_ = capacity;
}

int AgentCrowd::add(const NavPoint& at, const CrowdAgentParams& params) {
    if (!params.valid() || !isFinite(at.position) || !mesh_->isValid(at.polygon)) {
        return -1;
    }
    const int cells = cellsOf(params.radius);
    if (!makeRoom(agents_ + 1, cells_ + cells)) {
        return -1;
    }
    const float position[3] = {at.position.x, at.position.y, at.position.z};
    const dtCrowdAgentParams detour = detourParams(params);
    const int index = crowd_->addAgent(position, &detour);
    if (index < 0) {
        return -1;
    }
    // The crowd looks the point up again within its own, smaller extents; a miss leaves the agent invalid.
    if (crowd_->getAgent(index)->state != DT_CROWDAGENT_STATE_WALKING) {
        crowd_->removeAgent(index);
        return -1;
    }
    ++agents_;
    cells_ += cells;
    return index;
}

void AgentCrowd::remove(int index) {
    if (const dtCrowdAgent* a = agent(index)) {
        --agents_;
        cells_ -= cellsOf(a->params.radius);
        crowd_->removeAgent(index);
    }
}

bool AgentCrowd::setParams(int index, const CrowdAgentParams& params) {
    const dtCrowdAgent* a = agent(index);
    if (a == nullptr || !params.valid()) {
        return false;
    }
    const int cells = cells_ - cellsOf(a->params.radius) + cellsOf(params.radius);
    makeRoom(agents_, cells);  // growing keeps the agent at its index
    cells_ = cells;
    const dtCrowdAgentParams detour = detourParams(params);
    crowd_->updateAgentParameters(index, &detour);
    return true;
}

bool AgentCrowd::follow(int index, const NavPath& path) {
    if (agent(index) == nullptr || path.polygons.empty() ||
        path.polygons.size() > static_cast<std::size_t>(NavMesh::MaxPathPolygons) || !isFinite(path.end)) {
        return false;
    }
    dtCrowdAgent& a = *crowd_->getEditableAgent(index);
    if (path.polygons.front() != a.corridor.getFirstPoly()) {
        return false;
    }
    // What dtCrowd does itself when a queued path request completes, done here at once.
    const float end[3] = {path.end.x, path.end.y, path.end.z};
    a.corridor.setCorridor(end, path.polygons.data(), static_cast<int>(path.polygons.size()));
    a.boundary.reset();
    a.partial = path.partial;
    a.targetRef = path.polygons.back();
    dtVcopy(a.targetPos, end);
    a.targetPathqRef = DT_PATHQ_INVALID;
    a.targetReplan = false;
    a.targetReplanTime = 0.f;
    a.targetState = DT_CROWDAGENT_TARGET_VALID;
    return true;
}

void AgentCrowd::clearPath(int index) {
    if (agent(index) != nullptr) {
        crowd_->resetMoveTarget(index);
    }
}

void AgentCrowd::update(float seconds) {
    if (std::isfinite(seconds) && seconds > 0.f) {
        crowd_->update(seconds, nullptr);
    }
}

bool AgentCrowd::active(int index) const {
    const dtCrowdAgent* a = agent(index);
    return a != nullptr && a->state == DT_CROWDAGENT_STATE_WALKING;
}

bool AgentCrowd::following(int index) const {
    const dtCrowdAgent* a = agent(index);
    if (a == nullptr) {
        return false;
    }
    switch (a->targetState) {
        case DT_CROWDAGENT_TARGET_VALID:
        case DT_CROWDAGENT_TARGET_REQUESTING:
        case DT_CROWDAGENT_TARGET_WAITING_FOR_QUEUE:
        case DT_CROWDAGENT_TARGET_WAITING_FOR_PATH:
            return true;
        default:
            return false;
    }
}

NavPoint AgentCrowd::location(int index) const {
    const dtCrowdAgent* a = agent(index);
    if (a == nullptr) {
        return {};
    }
    return {a->corridor.getFirstPoly(), toVector(a->npos)};
}

Vector3 AgentCrowd::velocity(int index) const {
    const dtCrowdAgent* a = agent(index);
    return a != nullptr ? toVector(a->vel) : Vector3::zero();
}

std::optional<float> AgentCrowd::nearEnd(int index) const {
    const dtCrowdAgent* a = agent(index);
    if (a == nullptr || a->targetState != DT_CROWDAGENT_TARGET_VALID) {
        return std::nullopt;
    }
    const Vector3 position = toVector(a->npos);
    // The crowd drops corners closer than a centimetre: none left means the agent is at the end.
    if (a->ncorners == 0) {
        return Vector3::distance(position, toVector(a->corridor.getTarget()));
    }
    if ((a->cornerFlags[a->ncorners - 1] & DT_STRAIGHTPATH_END) == 0) {
        return std::nullopt;
    }
    float length = 0.f;
    Vector3 previous = position;
    for (int i = 0; i < a->ncorners; ++i) {
        const Vector3 corner = toVector(&a->cornerVerts[3 * i]);
        length += Vector3::distance(previous, corner);
        previous = corner;
    }
    return length;
}

std::span<const dtPolyRef> AgentCrowd::corridor(int index) const {
    const dtCrowdAgent* a = agent(index);
    if (a == nullptr) {
        return {};
    }
    return {a->corridor.getPath(), static_cast<std::size_t>(a->corridor.getPathCount())};
}

Vector3 AgentCrowd::corridorEnd(int index) const {
    const dtCrowdAgent* a = agent(index);
    return a != nullptr ? toVector(a->corridor.getTarget()) : Vector3::zero();
}

}  // namespace salvo
