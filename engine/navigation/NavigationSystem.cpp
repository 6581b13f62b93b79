#include "engine/navigation/NavigationSystem.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include <fmt/format.h>

#include "engine/math/Quaternion.h"
#include "engine/navigation/NavMeshAgent.h"
#include "engine/navigation/NavMeshBuilder.h"
#include "engine/navigation/NavigationGeometry.h"
#include "engine/runtime/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"

namespace salvo {

namespace {

// A frame is walked in crowd updates of at most 1/30 s, so agents do not overshoot corners, and in no
// more than two: each update costs the same however short, so a long frame walked in many would make the
// next frame long as well, and so on. Frames up to 1/15 s (15 frames a second) walk all of their time in
// steps of 1/30 s or less; longer ones in two longer steps, up to 0.1 s each, and beyond 0.2 s a frame
// the agents fall behind the clock rather than take longer to update.
constexpr double MaxCrowdStep = 1.0 / 30.0;
constexpr int MaxCrowdSteps = 2;
constexpr double LongestCrowdStep = 0.1;
// The first crowd has room for this many agents at least; it grows as more come.
constexpr int MinCrowdPlaces = 8;
// How close to the end of its path an agent with no stopping distance counts as there. The crowd slows
// agents down over their last two radii, so they approach the end without ever quite landing on it.
constexpr float ArrivalTolerance = 0.1f;
// Slower than this the object keeps its facing: the direction of a near-still agent is noise.
constexpr float TurnSpeed = 0.1f;
// The crowd's neighbour grid is sized by the largest agent; smaller agents simply search a bit more.
constexpr float MinCrowdRadius = 0.1f;

std::string nameOf(const NavMeshAgent& agent) {
    return agent.gameObject().name();
}

// A stopped agent keeps its path with a top speed of 0: it brakes, and stands until let go.
CrowdAgentParams paramsOf(const NavMeshAgent& agent, bool stopped) {
    return {agent.radius, agent.height, stopped ? 0.f : agent.speed, agent.acceleration};
}

}  // namespace

NavigationSystem::NavigationSystem(Engine& engine, NavigationOptions options)
    : engine_(engine), options_(std::move(options)) {
    if (options_.pathSearchBudget <= 0) {
        options_.pathSearchBudget = NavigationOptions{}.pathSearchBudget;
    }
    budget_ = options_.pathSearchBudget;
}

NavigationSystem::~NavigationSystem() {
    // Agents outlive the systems at shutdown; they must not call back into this one.
    for (AgentRecord& r : agents_) {
        if (r.agent != nullptr) {
            r.agent->enrollment_.system = nullptr;
            r.agent->enrollment_.slot = -1;
        }
    }
}

void NavigationSystem::beginFrame() {
    if (geometryChanged_) {
        rebuild();
    }
    update(engine_.clock().deltaTime());
}

void NavigationSystem::sceneUnloading() {
    dropMesh();
    madeForScene_ = false;
    geometryChanged_ = false;
}

void NavigationSystem::geometryChanged() {
    // Before the first rebuild() the boxes of a scene being placed come live one by one; that rebuild
    // takes them all.
    if (madeForScene_) {
        geometryChanged_ = true;
    }
}

void NavigationSystem::sceneLoaded() {
    rebuild();
}

NavMeshInput NavigationSystem::gatherInput() const {
    NavMeshInput input;
    for (const Ref<NavigationGeometry>& ref : engine_.world().findObjectsOfType<NavigationGeometry>()) {
        const NavigationGeometry& box = *ref.get();
        if (!box.enabled()) {
            continue;
        }
        if (std::string problem = box.problem(); !problem.empty()) {
            engine_.log().warning(
                fmt::format("NavigationGeometry on '{}' is left out: {}", box.gameObject().name(), problem));
            continue;
        }
        input.addBox(box.worldCorners(), box.walkable);
    }
    return input;
}

void NavigationSystem::dropMesh() {
    paths_.reset();
    crowd_.reset();
    mesh_.reset();
    source_ = NavMeshSource::None;
    for (AgentRecord& r : agents_) {
        r.crowdIndex = -1;
        forgetPath(r);
    }
}

void NavigationSystem::forgetPath(AgentRecord& r) {
    if (paths_ != nullptr && r.pathPending) {
        paths_->cancel(slotOf(r));
    }
    r.hasPath = false;
    r.pathPending = false;
    r.partial = false;
    r.remaining.reset();
}

int NavigationSystem::slotOf(const AgentRecord& r) const {
    return static_cast<int>(&r - agents_.data());
}

bool NavigationSystem::rebuild() {
    Log& log = engine_.log();
    madeForScene_ = true;
    geometryChanged_ = false;
    NavMeshBuildSettings buildSettings;
    crowdSettings_ = CrowdSettings{};
    if (const Ref<NavigationSettings> settings = engine_.world().findObjectOfType<NavigationSettings>()) {
        buildSettings = settings->build().checked(log);
        crowdSettings_ = settings->crowd().checked(log);
    }
    // Agents on their way keep going there on the new mesh, and so do those that stopped short of a
    // destination the old one did not reach: it may reach it now. They go for the point they asked for,
    // not the nearest point of the old mesh's path.
    std::vector<std::optional<Vector3>> onTheirWay(agents_.size());
    for (std::size_t i = 0; i < agents_.size(); ++i) {
        const AgentRecord& r = agents_[i];
        if (r.agent != nullptr && r.crowdIndex >= 0 &&
            (r.hasPath || r.pathPending || (r.hasDestination && r.partial))) {
            onTheirWay[i] = r.requested.position;
        }
    }
    dropMesh();
    const NavMeshInput input = gatherInput();
    if (input.triangles.empty()) {
        return false;  // a scene without navigation
    }
    if (!input.hasWalkable()) {
        log.warning(
            "navigation: the scene's NavigationGeometry has no walkable box; there is no navigation mesh");
        return false;
    }

    const auto started = std::chrono::steady_clock::now();
    const std::uint64_t hash = input.hash(buildSettings);
    const NavMeshCache cache(options_.cacheDirectory);
    std::string problem;
    if (options_.useCache) {
        NavMeshCacheRead read = cache.load(hash);
        if (read.mesh) {
            mesh_ = NavMesh::create(std::move(*read.mesh), problem);
            if (mesh_ != nullptr) {
                source_ = NavMeshSource::Loaded;
            } else {
                read.problem = problem;
            }
        }
        if (!read.problem.empty()) {
            log.warning(fmt::format("navigation cache file {} is not usable ({}); building the mesh anew",
                                    cache.fileFor(hash).string(), read.problem));
        }
    }
    int polygons = 0;
    if (mesh_ == nullptr) {
        NavMeshBuildResult built = buildNavMesh(input, buildSettings);
        if (built.data.empty()) {
            log.error(fmt::format("navigation mesh could not be built: {}", built.problem));
            return false;
        }
        if (options_.useCache) {
            if (std::string stored = cache.store(hash, built.data); !stored.empty()) {
                log.warning(fmt::format("navigation mesh not cached: {}", stored));
            }
        }
        mesh_ = NavMesh::create(std::move(built.data), problem);
        if (mesh_ == nullptr) {
            log.error(fmt::format("navigation mesh could not be loaded: {}", problem));
            return false;
        }
        source_ = NavMeshSource::Built;
    }
    polygons = mesh_->polygonCount();
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
    log.timing(fmt::format("navigation mesh {} in {:.1f} ms: {} polygons, key {:016x}",
                           source_ == NavMeshSource::Built ? "built" : "loaded from cache", ms, polygons,
                           hash));

    const int enrolled = static_cast<int>(std::count_if(
        agents_.begin(), agents_.end(), [](const AgentRecord& r) { return r.agent != nullptr; }));
    const int places = std::min(crowdSettings_.maxAgents, std::max(enrolled, MinCrowdPlaces));
    crowd_ = AgentCrowd::create(*mesh_, places, crowdSettings_.maxAgents,
                                std::max(buildSettings.agentRadius, MinCrowdRadius), problem);
    if (crowd_ != nullptr) {
        paths_ = PathQueue::create(*mesh_, problem);
    }
    if (crowd_ == nullptr || paths_ == nullptr) {
        crowd_.reset();
        log.error(fmt::format("navigation agents cannot walk: {}", problem));
        return true;
    }
    for (std::size_t i = 0; i < agents_.size(); ++i) {
        AgentRecord& r = agents_[i];
        if (r.agent != nullptr && place(r, r.agent->transform().position()) && onTheirWay[i]) {
            goTo(r, *onTheirWay[i]);
        }
    }
    return true;
}

std::optional<Vector3> NavigationSystem::nearestPoint(Vector3 position) const {
    if (mesh_ == nullptr) {
        return std::nullopt;
    }
    const std::optional<NavPoint> point = mesh_->nearest(position, crowdSettings_.placementExtents);
    return point ? std::optional(point->position) : std::nullopt;
}

int NavigationSystem::agentsOnMesh() const {
    return static_cast<int>(std::count_if(agents_.begin(), agents_.end(),
                                          [](const AgentRecord& r) { return r.crowdIndex >= 0; }));
}

int NavigationSystem::pathsPending() const {
    return paths_ != nullptr ? paths_->size() : 0;
}

int NavigationSystem::crowdCapacity() const {
    return crowd_ != nullptr ? crowd_->capacity() : 0;
}

// --- Frames ---

void NavigationSystem::update(double seconds) {
    // The budget is the frame's, whatever its length, and what a frame leaves is not carried over.
    budget_ = options_.pathSearchBudget;
    if (crowd_ == nullptr) {
        return;
    }
    if (!std::isfinite(seconds) || !(seconds > 0.0)) {
        runSearches();  // with time standing, searches still end; their agents walk when it goes on
        return;
    }
    for (AgentRecord& r : agents_) {
        if (r.agent != nullptr) {
            syncIn(r);
        }
    }
    runSearches();
    const int steps = std::clamp(static_cast<int>(std::ceil(seconds / MaxCrowdStep)), 1, MaxCrowdSteps);
    const auto step = static_cast<float>(std::min(seconds / steps, LongestCrowdStep));
    for (int i = 0; i < steps; ++i) {
        crowd_->update(step);
    }
    for (AgentRecord& r : agents_) {
        if (r.agent != nullptr && r.crowdIndex >= 0) {
            syncOut(r, static_cast<float>(seconds));
        }
    }
}

void NavigationSystem::runSearches() {
    if (paths_->size() == 0) {
        return;
    }
    for (const PathQueue::Finished& done : paths_->run(budget_)) {
        AgentRecord& r = agents_[static_cast<std::size_t>(done.owner)];
        r.pathPending = false;
        if (!done.path) {
            continue;  // no way from where the agent stands: it stays without a path
        }
        NavPath path = *done.path;
        // The agent may have been pushed onto another polygon while it waited: a path through it walks on
        // from there, any other is searched again from where it is, ahead of the others waiting.
        const NavPoint at = crowd_->location(r.crowdIndex);
        const auto from = std::find(path.polygons.begin(), path.polygons.end(), at.polygon);
        if (from == path.polygons.end()) {
            r.pathPending = paths_->requestFirst(done.owner, at, r.requested);
            continue;
        }
        path.polygons.erase(path.polygons.begin(), from);
        follow(r, path);
    }
}

bool NavigationSystem::paramsUsable(AgentRecord& r, const CrowdAgentParams& params) {
    if (params.valid()) {
        r.badParamsReported = false;
        return true;
    }
    if (!r.badParamsReported) {
        r.badParamsReported = true;
        engine_.log().error(fmt::format(
            "NavMeshAgent on '{}': radius {} and height {} must be positive, speed {} and acceleration {} "
            "not negative; {}",
            nameOf(*r.agent), params.radius, params.height, params.speed, params.acceleration,
            r.crowdIndex >= 0 ? "keeping the previous values" : "it stays off the navigation mesh"));
    }
    return false;
}

void NavigationSystem::syncIn(AgentRecord& r) {
    const Vector3 now = r.agent->transform().position();
    const CrowdAgentParams params = paramsOf(*r.agent, r.stopped);
    if (r.crowdIndex < 0) {
        // Moved by hand, or its values put right: try the mesh again.
        if (now != r.placedAt || (r.badParamsReported && params.valid())) {
            place(r, now);
        }
        return;
    }
    if (now != r.placedAt) {
        place(r, now);
        return;
    }
    if (params != r.applied && paramsUsable(r, params)) {
        crowd_->setParams(r.crowdIndex, params);
        r.applied = params;
    }
}

void NavigationSystem::syncOut(AgentRecord& r, float seconds) {
    const NavPoint at = crowd_->location(r.crowdIndex);
    const Vector3 velocity = crowd_->velocity(r.crowdIndex);
    Transform& transform = r.agent->transform();
    transform.setPosition(at.position);
    const Vector3 flat{velocity.x, 0.f, velocity.z};
    const float turnRate = r.agent->angularSpeed;
    if (std::isfinite(turnRate) && turnRate > 0.f && flat.magnitude() > TurnSpeed) {
        transform.setRotation(Quaternion::rotateTowards(transform.rotation(), Quaternion::lookRotation(flat),
                                                        turnRate * seconds));
    }
    r.placedAt = transform.position();
    r.remaining.reset();

    if (r.hasPath && !crowd_->following(r.crowdIndex)) {
        r.hasPath = false;  // the crowd lost the path and could not find another
    }
    if (r.hasPath && !r.stopped) {
        const float stopping = std::isfinite(r.agent->stoppingDistance) ? r.agent->stoppingDistance : 0.f;
        const std::optional<float> left = crowd_->nearEnd(r.crowdIndex);
        if (left && *left <= std::max(stopping, ArrivalTolerance)) {
            crowd_->clearPath(r.crowdIndex);
            r.hasPath = false;
        }
    }
}

bool NavigationSystem::place(AgentRecord& r, Vector3 at) {
    if (crowd_ != nullptr) {
        crowd_->remove(r.crowdIndex);
    }
    r.crowdIndex = -1;
    forgetPath(r);
    r.hasDestination = false;
    r.placedAt = at;
    if (crowd_ == nullptr || !isFinite(at)) {
        return false;
    }
    const CrowdAgentParams params = paramsOf(*r.agent, r.stopped);
    if (!paramsUsable(r, params)) {
        return false;
    }
    const std::optional<NavPoint> point = mesh_->nearest(at, crowdSettings_.placementExtents);
    if (!point) {
        return false;
    }
    r.crowdIndex = crowd_->add(*point, params);
    if (r.crowdIndex < 0) {
        engine_.log().error(fmt::format(
            "NavMeshAgent on '{}' stays off the navigation mesh: all {} places of the crowd are taken",
            nameOf(*r.agent), crowd_->limit()));
        return false;
    }
    r.applied = params;
    r.offMeshReported = false;
    Transform& transform = r.agent->transform();
    transform.setPosition(point->position);
    r.placedAt = transform.position();
    return true;
}

bool NavigationSystem::goTo(AgentRecord& r, Vector3 target) {
    const std::optional<NavPoint> to = mesh_->nearest(target, crowdSettings_.placementExtents);
    if (!to) {
        return false;
    }
    const int slot = slotOf(r);
    const NavPoint from = crowd_->location(r.crowdIndex);
    // Searched at once when nothing waits before it and the frame has budget left; a search waiting
    // already takes the new destination and keeps its turn.
    const bool now = !r.pathPending && paths_->size() == 0 && budget_ > 0;
    if (!paths_->request(slot, from, *to)) {
        return false;
    }
    const NavPoint previous = r.requested;
    r.requested = *to;
    if (now) {
        const std::vector<PathQueue::Finished>& done = paths_->run(budget_);
        if (!done.empty()) {
            // Nothing else was waiting: this is the one. Without a way there the agent keeps its path, and
            // the destination that path is for.
            if (done.front().path && follow(r, *done.front().path)) {
                return true;
            }
            r.requested = previous;
            return false;
        }
    }
    if (!r.pathPending) {
        crowd_->clearPath(r.crowdIndex);
        r.hasPath = false;
        r.pathPending = true;
        r.remaining.reset();
    }
    r.hasDestination = true;
    r.destination = to->position;
    return true;
}

bool NavigationSystem::follow(AgentRecord& r, const NavPath& path) {
    if (!crowd_->follow(r.crowdIndex, path)) {
        return false;
    }
    r.hasDestination = true;
    r.destination = path.end;
    r.hasPath = true;
    r.partial = path.partial;
    r.remaining.reset();
    return true;
}

// --- Agents ---

NavigationSystem::AgentRecord* NavigationSystem::record(int slot) {
    if (slot < 0 || slot >= static_cast<int>(agents_.size()) || agents_[slot].agent == nullptr) {
        return nullptr;
    }
    return &agents_[static_cast<std::size_t>(slot)];
}

const NavigationSystem::AgentRecord* NavigationSystem::record(int slot) const {
    return const_cast<NavigationSystem*>(this)->record(slot);
}

int NavigationSystem::enroll(NavMeshAgent& agent) {
    int slot = 0;
    if (!freeSlots_.empty()) {
        slot = freeSlots_.back();
        freeSlots_.pop_back();
    } else {
        slot = static_cast<int>(agents_.size());
        agents_.emplace_back();
    }
    AgentRecord& r = agents_[static_cast<std::size_t>(slot)];
    r = AgentRecord{};
    r.agent = &agent;
    place(r, agent.transform().position());
    return slot;
}

void NavigationSystem::withdraw(int slot) {
    AgentRecord* r = record(slot);
    if (r == nullptr) {
        return;
    }
    if (crowd_ != nullptr) {
        crowd_->remove(r->crowdIndex);
    }
    forgetPath(*r);
    *r = AgentRecord{};
    freeSlots_.push_back(slot);
}

bool NavigationSystem::setDestination(int slot, Vector3 target) {
    AgentRecord* r = record(slot);
    if (r == nullptr) {
        return false;
    }
    if (!isFinite(target)) {
        engine_.log().error(fmt::format("NavMeshAgent on '{}': setDestination({}, {}, {}) is not a position",
                                        nameOf(*r->agent), target.x, target.y, target.z));
        return false;
    }
    if (r->crowdIndex < 0) {
        if (!r->offMeshReported) {
            r->offMeshReported = true;
            engine_.log().error(
                fmt::format("NavMeshAgent on '{}': setDestination needs an agent on the navigation mesh",
                            nameOf(*r->agent)));
        }
        return false;
    }
    return goTo(*r, target);
}

Vector3 NavigationSystem::destination(int slot) const {
    const AgentRecord* r = record(slot);
    if (r == nullptr) {
        return Vector3::zero();
    }
    return r->hasDestination ? r->destination : r->agent->transform().position();
}

bool NavigationSystem::isStopped(int slot) const {
    const AgentRecord* r = record(slot);
    return r != nullptr && r->stopped;
}

void NavigationSystem::setStopped(int slot, bool stopped) {
    AgentRecord* r = record(slot);
    if (r == nullptr || r->stopped == stopped) {
        return;
    }
    r->stopped = stopped;
    const CrowdAgentParams params = paramsOf(*r->agent, stopped);
    if (r->crowdIndex >= 0 && paramsUsable(*r, params)) {
        crowd_->setParams(r->crowdIndex, params);
        r->applied = params;
    }
}

bool NavigationSystem::hasPath(int slot) const {
    const AgentRecord* r = record(slot);
    return r != nullptr && r->crowdIndex >= 0 && r->hasPath;
}

bool NavigationSystem::pathPending(int slot) const {
    const AgentRecord* r = record(slot);
    return r != nullptr && r->crowdIndex >= 0 && r->pathPending;
}

float NavigationSystem::remainingDistance(int slot) const {
    const AgentRecord* r = record(slot);
    if (r == nullptr || r->crowdIndex < 0 || !r->hasPath) {
        return 0.f;
    }
    if (!r->remaining) {
        const Vector3 from = crowd_->location(r->crowdIndex).position;
        const Vector3 to = crowd_->corridorEnd(r->crowdIndex);
        r->remaining = mesh_->pathLength(from, to, crowd_->corridor(r->crowdIndex))
                           .value_or(Vector3::distance(from, to));
    }
    return *r->remaining;
}

bool NavigationSystem::isOnNavMesh(int slot) const {
    const AgentRecord* r = record(slot);
    return r != nullptr && r->crowdIndex >= 0 && crowd_->active(r->crowdIndex);
}

Vector3 NavigationSystem::velocity(int slot) const {
    const AgentRecord* r = record(slot);
    return r != nullptr && r->crowdIndex >= 0 ? crowd_->velocity(r->crowdIndex) : Vector3::zero();
}

bool NavigationSystem::warp(int slot, Vector3 position) {
    AgentRecord* r = record(slot);
    if (r == nullptr) {
        return false;
    }
    if (!isFinite(position)) {
        engine_.log().error(fmt::format("NavMeshAgent on '{}': warp({}, {}, {}) is not a position",
                                        nameOf(*r->agent), position.x, position.y, position.z));
        return false;
    }
    r->agent->transform().setPosition(position);
    return place(*r, r->agent->transform().position());
}

void NavigationSystem::resetPath(int slot) {
    AgentRecord* r = record(slot);
    if (r == nullptr || r->crowdIndex < 0) {
        return;
    }
    crowd_->clearPath(r->crowdIndex);
    forgetPath(*r);
}

}  // namespace salvo
