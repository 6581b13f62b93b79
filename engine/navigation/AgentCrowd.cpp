#include "engine/navigation/AgentCrowd.h"

#include <algorithm>
#include <cmath>

#include <DetourCommon.h>

namespace salvo {

namespace {

Vector3 toVector(const float* v) {
    return {v[0], v[1], v[2]};
}

}  // namespace

bool CrowdAgentParams::valid() const {
    return std::isfinite(radius) && radius > 0.f && std::isfinite(height) && height > 0.f &&
           std::isfinite(speed) && speed >= 0.f && std::isfinite(acceleration) && acceleration >= 0.f;
}

std::unique_ptr<AgentCrowd> AgentCrowd::create(NavMesh& mesh, int capacity, float maxAgentRadius,
                                               std::string& problem) {
    if (capacity <= 0 || !std::isfinite(maxAgentRadius) || !(maxAgentRadius > 0.f)) {
        problem = "a crowd needs room for an agent and a positive radius";
        return nullptr;
    }
    std::unique_ptr<AgentCrowd> crowd(new AgentCrowd());
    crowd->mesh_ = &mesh;
    crowd->crowd_.reset(dtAllocCrowd());
    if (!crowd->crowd_ || !crowd->crowd_->init(capacity, maxAgentRadius, &mesh.detour())) {
        problem = "Detour could not make the crowd";
        return nullptr;
    }
    configure(*crowd->crowd_);
    crowd->capacity_ = capacity;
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

int AgentCrowd::add(const NavPoint& at, const CrowdAgentParams& params) {
    if (!params.valid() || !isFinite(at.position) || !mesh_->isValid(at.polygon)) {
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
    return index;
}

void AgentCrowd::remove(int index) {
    if (agent(index) != nullptr) {
        crowd_->removeAgent(index);
    }
}

bool AgentCrowd::setParams(int index, const CrowdAgentParams& params) {
    if (agent(index) == nullptr || !params.valid()) {
        return false;
    }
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
