// What navigation costs: one frame of 1,000 agents crossing a large yard with obstacles, through the
// engine's navigation layer (NavigationSystem + NavMeshAgent, transforms following) and through bare
// Detour crowd calls on the same mesh with the same agents, destinations and tuning, so the layer's
// overhead reads as the ratio of the two; an alarm, all 1,000 agents sent somewhere new in one frame,
// against the same requests through Detour's crowd and its own path queue; a crowd frame of three agents
// against Detour's crowd of the same size and of the 1,024 places the layer used to make; and the time to
// build, or load from the cache, a large level.

#include <benchmark/benchmark.h>

#include <DetourCommon.h>
#include <DetourCrowd.h>
#include <DetourNavMeshQuery.h>

#include <chrono>
#include <memory>
#include <random>
#include <span>
#include <vector>

#include "bench/BenchSupport.h"
#include "engine/navigation/AgentCrowd.h"
#include "engine/navigation/NavMeshAgent.h"
#include "engine/navigation/NavMeshBuilder.h"
#include "engine/navigation/NavigationGeometry.h"
#include "engine/navigation/NavigationSystem.h"
#include "engine/navigation/NavigationTypes.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"

namespace salvo::bench {

constexpr int AgentCount = 1000;
constexpr float CrowdYard = 120.f;   // metres square, for the crowd
constexpr float LargeLevel = 300.f;  // metres square, for the build
constexpr double FrameStep = 1.0 / 60.0;
constexpr int WarmUpFrames = 120;
constexpr std::uint32_t Seed = 20240611;

// The floor (top at y = 0) and obstacle boxes of a yard, from a fixed seed.
void buildYard(Engine& engine, float side, int obstacles) {
    World& world = engine.world();
    ObjectRef floor = world.createObject("Floor");
    floor->transform().setPosition({0.f, -0.5f, 0.f});
    floor->addComponent<NavigationGeometry>()->size = {side, 1.f, side};
    std::mt19937 random(Seed);
    std::uniform_real_distribution<float> place(-0.45f * side, 0.45f * side);
    std::uniform_real_distribution<float> extent(2.f, 8.f);
    std::uniform_real_distribution<float> turn(0.f, 90.f);
    for (int i = 0; i < obstacles; ++i) {
        ObjectRef box = world.createObject("Obstacle");
        const Vector3 size{extent(random), 2.f, extent(random)};
        box->transform().setPosition({place(random), 1.f, place(random)});
        box->transform().setEulerAngles({0.f, turn(random), 0.f});
        auto geometry = box->addComponent<NavigationGeometry>();
        geometry->size = size;
        geometry->walkable = false;
    }
}

// The same agents and destinations for both runs: points of the mesh drawn from a fixed seed.
struct CrowdPlan {
    std::vector<NavPoint> starts;
    std::vector<NavPoint> destinations;  // taken in turn as agents arrive
};

CrowdPlan planCrowd(NavMesh& mesh) {
    CrowdPlan plan;
    std::mt19937 random(Seed + 1);
    std::uniform_real_distribution<float> place(-0.48f * CrowdYard, 0.48f * CrowdYard);
    const auto draw = [&](std::vector<NavPoint>& into, std::size_t count) {
        while (into.size() < count) {
            if (auto point = mesh.nearest({place(random), 0.f, place(random)}, {1.f, 2.f, 1.f})) {
                into.push_back(*point);
            }
        }
    };
    draw(plan.starts, AgentCount);
    draw(plan.destinations, 8 * AgentCount);
    return plan;
}

struct CrowdLevel {
    std::unique_ptr<Engine> engine;
    NavigationSystem* nav = nullptr;
    CrowdPlan plan;
};

CrowdLevel crowdLevel(int pathSearchBudget = NavigationOptions{}.pathSearchBudget) {
    CrowdLevel level;
    level.engine = std::make_unique<Engine>(benchSettings());
    registerNavigationTypes(level.engine->types());
    NavigationOptions options;
    options.useCache = false;
    options.pathSearchBudget = pathSearchBudget;
    level.nav =
        &level.engine->addSystem(std::make_unique<NavigationSystem>(*level.engine, std::move(options)));
    buildYard(*level.engine, CrowdYard, 40);
    level.nav->rebuild();
    level.plan = planCrowd(*level.nav->mesh());
    return level;
}

// An agent is given its next destination when it has arrived (within 0.1 m, as the layer decides it).
constexpr float Arrived = 0.1f;

// 1,000 NavMeshAgents on the level, moved by the navigation system.
class LayerRun {
  public:
    explicit LayerRun(CrowdLevel& level) : level_(level) {
        for (const NavPoint& start : level.plan.starts) {
            ObjectRef object = level.engine->world().createObject("Agent");
            object->transform().setPosition(start.position);
            agents_.push_back(object->addComponent<NavMeshAgent>().get());
        }
        for (NavMeshAgent* agent : agents_) {
            retarget(*agent);
        }
    }
    void frame() {
        level_.nav->update(FrameStep);
        for (NavMeshAgent* agent : agents_) {
            if (!agent->hasPath() && !agent->pathPending()) {
                retarget(*agent);
            }
        }
    }
    // Every agent sent at once to the points of the plan from `first` on.
    void alarm(std::size_t first) {
        for (std::size_t i = 0; i < agents_.size(); ++i) {
            const auto& destinations = level_.plan.destinations;
            agents_[i]->setDestination(destinations[(first + i) % destinations.size()].position);
        }
    }
    bool settled() const { return level_.nav->pathsPending() == 0; }
    bool intact() const {
        return level_.nav->agentsOnMesh() == AgentCount && level_.engine->log().count(LogLevel::Error) == 0;
    }
    std::size_t retargets() const { return next_; }

  private:
    void retarget(NavMeshAgent& agent) {
        agent.setDestination(level_.plan.destinations[next_++ % level_.plan.destinations.size()].position);
    }

    CrowdLevel& level_;
    std::vector<NavMeshAgent*> agents_;
    std::size_t next_ = 0;
};

// The same agents on a crowd of Detour's own, driven with bare dtCrowd calls.
// A bare crowd's frame: Detour's update, then the next target for each agent that failed or arrived.
template <class Retarget>
void bareCrowdFrame(dtCrowd& crowd, std::span<const int> agents, std::span<const Vector3> targets,
                    Retarget&& retarget) {
    crowd.update(static_cast<float>(FrameStep), nullptr);
    for (std::size_t i = 0; i < agents.size(); ++i) {
        const dtCrowdAgent* a = crowd.getAgent(agents[i]);
        const float goal[3] = {targets[i].x, targets[i].y, targets[i].z};
        if (a->targetState == DT_CROWDAGENT_TARGET_FAILED || dtVdist(a->npos, goal) <= Arrived) {
            retarget(static_cast<int>(i));
        }
    }
}

class BareRun {
  public:
    explicit BareRun(CrowdLevel& level)
        : level_(level), crowd_(dtAllocCrowd()), query_(dtAllocNavMeshQuery()), targets_(AgentCount) {
        crowd_->init(AgentCount + 24, 0.5f, &level.nav->mesh()->detour());
        query_->init(&level.nav->mesh()->detour(), 2048);
        AgentCrowd::configure(*crowd_);
        const dtCrowdAgentParams params = AgentCrowd::detourParams(CrowdAgentParams{});
        for (const NavPoint& start : level.plan.starts) {
            const float at[3] = {start.position.x, start.position.y, start.position.z};
            agents_.push_back(crowd_->addAgent(at, &params));
            placed_ = placed_ && agents_.back() >= 0 &&
                      crowd_->getAgent(agents_.back())->state == DT_CROWDAGENT_STATE_WALKING;
        }
        for (int i = 0; placed_ && i < AgentCount; ++i) {
            retarget(i);
        }
    }
    BareRun(const BareRun&) = delete;
    BareRun& operator=(const BareRun&) = delete;
    ~BareRun() {
        dtFreeCrowd(crowd_);
        dtFreeNavMeshQuery(query_);
    }

    void frame() {
        bareCrowdFrame(*crowd_, std::span<const int>(agents_).first(AgentCount), targets_,
                       [this](int i) { retarget(i); });
    }
    bool intact() const { return placed_; }
    std::size_t retargets() const { return next_; }

    // The alarm's requests as a caller of Detour makes them from points of the world: each point looked up
    // on the mesh (within the layer's placement extents) and handed to the crowd, which searches 8 of them
    // a little each update and finishes them through its own path queue.
    // The time of the look-ups alone is returned.
    std::chrono::steady_clock::duration alarm(std::size_t first) {
        const auto started = std::chrono::steady_clock::now();
        const float extents[3] = {2.f, 2.f, 2.f};
        for (int i = 0; i < AgentCount; ++i) {
            const auto& destinations = level_.plan.destinations;
            const NavPoint& to = destinations[(first + static_cast<std::size_t>(i)) % destinations.size()];
            const float point[3] = {to.position.x, to.position.y, to.position.z};
            float target[3] = {};
            query_->findNearestPoly(point, extents, &filter_, &polygons_[i], target);
            targets_[i] = {target[0], target[1], target[2]};
        }
        const auto lookedUp = std::chrono::steady_clock::now();
        for (int i = 0; i < AgentCount; ++i) {
            const float target[3] = {targets_[i].x, targets_[i].y, targets_[i].z};
            crowd_->requestMoveTarget(agents_[i], polygons_[i], target);
        }
        return lookedUp - started;
    }
    // Every agent has its whole path (or the crowd gave up on it).
    bool settled() const {
        for (int i = 0; i < AgentCount; ++i) {
            const unsigned char state = crowd_->getAgent(agents_[i])->targetState;
            if (state != DT_CROWDAGENT_TARGET_VALID && state != DT_CROWDAGENT_TARGET_FAILED) {
                return false;
            }
        }
        return true;
    }

  private:
    void retarget(int i) {
        const NavPoint& to = level_.plan.destinations[next_++ % level_.plan.destinations.size()];
        const float target[3] = {to.position.x, to.position.y, to.position.z};
        crowd_->requestMoveTarget(agents_[i], to.polygon, target);
        targets_[i] = to.position;
    }

    CrowdLevel& level_;
    dtCrowd* crowd_;
    dtNavMeshQuery* query_;
    dtQueryFilter filter_;
    std::vector<dtPolyRef> polygons_ = std::vector<dtPolyRef>(AgentCount);
    std::vector<int> agents_;
    std::vector<Vector3> targets_;
    std::size_t next_ = 0;
    bool placed_ = true;
};

template <class Run>
void crowdFrames(benchmark::State& state) {
    CrowdLevel level = crowdLevel();
    Run run(level);
    for (int i = 0; i < WarmUpFrames; ++i) {
        run.frame();
    }
    for (auto _ : state) {
        run.frame();
    }
    if (!run.intact()) {
        state.SkipWithError("agents were lost");
    }
    state.counters["retargets"] = static_cast<double>(run.retargets());
    state.SetItemsProcessed(state.iterations() * AgentCount);
}

// Both crowd runs step the same 300 frames from the same start, so their times compare frame for frame.
constexpr int MeasuredFrames = 300;

void BM_CrowdFrameThroughLayer(benchmark::State& state) {
    crowdFrames<LayerRun>(state);
}
BENCHMARK(BM_CrowdFrameThroughLayer)->Unit(benchmark::kMillisecond)->Iterations(MeasuredFrames);

void BM_CrowdFrameBareDetour(benchmark::State& state) {
    crowdFrames<BareRun>(state);
}
BENCHMARK(BM_CrowdFrameBareDetour)->Unit(benchmark::kMillisecond)->Iterations(MeasuredFrames);

// Both runs in one loop, frame about frame, each timed on its own: on a busy machine both see the same
// load, so their ratio holds steadier than that of two separate runs.
void BM_CrowdLayerOverBare(benchmark::State& state) {
    CrowdLevel level = crowdLevel();
    LayerRun layer(level);
    BareRun bare(level);
    for (int i = 0; i < WarmUpFrames; ++i) {
        layer.frame();
        bare.frame();
    }
    using Clock = std::chrono::steady_clock;
    Clock::duration layerTime{};
    Clock::duration bareTime{};
    for (auto _ : state) {
        const auto t0 = Clock::now();
        layer.frame();
        const auto t1 = Clock::now();
        bare.frame();
        const auto t2 = Clock::now();
        layerTime += t1 - t0;
        bareTime += t2 - t1;
    }
    if (!layer.intact() || !bare.intact()) {
        state.SkipWithError("agents were lost");
    }
    const double frames = static_cast<double>(state.iterations());
    state.counters["layer_ms"] = std::chrono::duration<double, std::milli>(layerTime).count() / frames;
    state.counters["bare_ms"] = std::chrono::duration<double, std::milli>(bareTime).count() / frames;
    state.counters["ratio"] =
        std::chrono::duration<double>(layerTime).count() / std::chrono::duration<double>(bareTime).count();
}
BENCHMARK(BM_CrowdLayerOverBare)->Unit(benchmark::kMillisecond)->Iterations(MeasuredFrames);

// A whole engine frame with the 1,000 agents: the layer's update plus the engine's own frame loop.
void BM_CrowdEngineFrame(benchmark::State& state) {
    CrowdLevel level = crowdLevel();
    std::vector<NavMeshAgent*> agents;
    for (const NavPoint& start : level.plan.starts) {
        ObjectRef object = level.engine->world().createObject("Agent");
        object->transform().setPosition(start.position);
        agents.push_back(object->addComponent<NavMeshAgent>().get());
    }
    std::size_t next = 0;
    const auto frame = [&] {
        level.engine->step(FrameStep);
        for (NavMeshAgent* agent : agents) {
            if (!agent->hasPath() && !agent->pathPending()) {
                agent->setDestination(
                    level.plan.destinations[next++ % level.plan.destinations.size()].position);
            }
        }
    };
    for (int i = 0; i < WarmUpFrames; ++i) {
        frame();
    }
    for (auto _ : state) {
        frame();
    }
    state.SetItemsProcessed(state.iterations() * AgentCount);
}
BENCHMARK(BM_CrowdEngineFrame)->Unit(benchmark::kMillisecond)->Iterations(MeasuredFrames);

// An alarm: every one of the 1,000 walking agents is sent somewhere new in one frame. Timed: that frame
// (the 1,000 destinations and the update after them), through the layer and through Detour's crowd, each
// on its own, in the same loop. Counted, untimed: the frames until every agent has its whole path. Each
// pass raises the alarm anew on agents still walking from the last one. The second form gives the layer
// a budget no alarm exhausts: every search done in the alarm's frame, as the layer did before it queued.
void alarmLayerOverBare(benchmark::State& state, int pathSearchBudget) {
    CrowdLevel level = crowdLevel(pathSearchBudget);
    LayerRun layer(level);
    BareRun bare(level);
    for (int i = 0; i < WarmUpFrames; ++i) {
        layer.frame();
        bare.frame();
    }
    using Clock = std::chrono::steady_clock;
    Clock::duration layerTime{};
    Clock::duration bareTime{};
    Clock::duration lookUpTime{};  // of bareTime: finding the 1,000 points on the mesh
    double layerFrames = 0.0;
    double bareFrames = 0.0;
    constexpr int MostFrames = 2000;
    std::size_t first = 0;
    for (auto _ : state) {
        first += 3 * AgentCount + 17;  // away from where the walks of the plan go
        const auto t0 = Clock::now();
        layer.alarm(first);
        layer.frame();
        const auto t1 = Clock::now();
        lookUpTime += bare.alarm(first);
        bare.frame();
        const auto t2 = Clock::now();
        layerTime += t1 - t0;
        bareTime += t2 - t1;
        state.PauseTiming();
        for (int frame = 1; frame < MostFrames && !layer.settled(); ++frame) {
            layer.frame();
            layerFrames += 1.0;
        }
        for (int frame = 1; frame < MostFrames && !bare.settled(); ++frame) {
            bare.frame();
            bareFrames += 1.0;
        }
        state.ResumeTiming();
    }
    if (!layer.intact() || !bare.intact() || !layer.settled() || !bare.settled()) {
        state.SkipWithError("agents were lost or never got their paths");
    }
    const double alarms = static_cast<double>(state.iterations());
    state.counters["layer_ms"] = std::chrono::duration<double, std::milli>(layerTime).count() / alarms;
    state.counters["bare_ms"] = std::chrono::duration<double, std::milli>(bareTime).count() / alarms;
    state.counters["bare_lookup_ms"] = std::chrono::duration<double, std::milli>(lookUpTime).count() / alarms;
    state.counters["ratio"] =
        std::chrono::duration<double>(layerTime).count() / std::chrono::duration<double>(bareTime).count();
    // Frames after the alarm's own until the last agent has its path.
    state.counters["layer_frames"] = layerFrames / alarms;
    state.counters["bare_frames"] = bareFrames / alarms;
}

void BM_AlarmLayerOverBare(benchmark::State& state) {
    alarmLayerOverBare(state, NavigationOptions{}.pathSearchBudget);
}
BENCHMARK(BM_AlarmLayerOverBare)->Unit(benchmark::kMillisecond)->Iterations(8);

void BM_AlarmSearchedAtOnceOverBare(benchmark::State& state) {
    alarmLayerOverBare(state, 1 << 30);
}
BENCHMARK(BM_AlarmSearchedAtOnceOverBare)->Unit(benchmark::kMillisecond)->Iterations(8);

// Three agents walking the yard: a frame through the layer, whose crowd has as many places as it needs
// (8 at least), against Detour's crowd of 8 places and of the 1,024 places the layer used to make whatever
// the scene held. All three in one loop, each timed on its own.
constexpr int FewAgents = 3;

class FewBare {
  public:
    FewBare(CrowdLevel& level, int places) : level_(level), crowd_(dtAllocCrowd()) {
        crowd_->init(places, 0.5f, &level.nav->mesh()->detour());
        AgentCrowd::configure(*crowd_);
        const dtCrowdAgentParams params = AgentCrowd::detourParams(CrowdAgentParams{});
        for (int i = 0; i < FewAgents; ++i) {
            const NavPoint& start = level.plan.starts[static_cast<std::size_t>(i)];
            const float at[3] = {start.position.x, start.position.y, start.position.z};
            agents_[i] = crowd_->addAgent(at, &params);
            placed_ = placed_ && agents_[i] >= 0;
            next_[i] = static_cast<std::size_t>(i);
            retarget(i);
        }
    }
    FewBare(const FewBare&) = delete;
    FewBare& operator=(const FewBare&) = delete;
    ~FewBare() { dtFreeCrowd(crowd_); }

    void frame() {
        bareCrowdFrame(*crowd_, agents_, targets_, [this](int i) { retarget(i); });
    }
    bool intact() const { return placed_; }

  private:
    void retarget(int i) {
        next_[i] += FewAgents;
        const NavPoint& to = level_.plan.destinations[next_[i] % level_.plan.destinations.size()];
        const float target[3] = {to.position.x, to.position.y, to.position.z};
        crowd_->requestMoveTarget(agents_[i], to.polygon, target);
        targets_[i] = to.position;
    }

    CrowdLevel& level_;
    dtCrowd* crowd_;
    int agents_[FewAgents] = {};
    Vector3 targets_[FewAgents];
    std::size_t next_[FewAgents] = {};
    bool placed_ = true;
};

void BM_FewAgentsFrame(benchmark::State& state) {
    CrowdLevel level = crowdLevel();
    std::vector<NavMeshAgent*> agents;
    std::vector<std::size_t> next;
    for (int i = 0; i < FewAgents; ++i) {
        ObjectRef object = level.engine->world().createObject("Agent");
        object->transform().setPosition(level.plan.starts[static_cast<std::size_t>(i)].position);
        agents.push_back(object->addComponent<NavMeshAgent>().get());
        next.push_back(static_cast<std::size_t>(i));
    }
    const auto retarget = [&](int i) {
        next[i] += FewAgents;
        agents[i]->setDestination(level.plan.destinations[next[i] % level.plan.destinations.size()].position);
    };
    for (int i = 0; i < FewAgents; ++i) {
        retarget(i);
    }
    const auto layerFrame = [&] {
        level.nav->update(FrameStep);
        for (int i = 0; i < FewAgents; ++i) {
            if (!agents[i]->hasPath() && !agents[i]->pathPending()) {
                retarget(i);
            }
        }
    };
    FewBare sized(level, 8);
    FewBare fixed(level, 1024);
    for (int i = 0; i < WarmUpFrames; ++i) {
        layerFrame();
        sized.frame();
        fixed.frame();
    }
    using Clock = std::chrono::steady_clock;
    Clock::duration layerTime{};
    Clock::duration sizedTime{};
    Clock::duration fixedTime{};
    for (auto _ : state) {
        const auto t0 = Clock::now();
        layerFrame();
        const auto t1 = Clock::now();
        sized.frame();
        const auto t2 = Clock::now();
        fixed.frame();
        const auto t3 = Clock::now();
        layerTime += t1 - t0;
        sizedTime += t2 - t1;
        fixedTime += t3 - t2;
    }
    if (!sized.intact() || !fixed.intact() || level.nav->agentsOnMesh() != FewAgents) {
        state.SkipWithError("agents were lost");
    }
    const double frames = static_cast<double>(state.iterations());
    const auto us = [&](Clock::duration d) {
        return std::chrono::duration<double, std::micro>(d).count() / frames;
    };
    state.counters["layer_us"] = us(layerTime);
    state.counters["bare8_us"] = us(sizedTime);
    state.counters["bare1024_us"] = us(fixedTime);
    state.counters["places"] = level.nav->crowdCapacity();
    state.counters["ratio_to_bare8"] = us(layerTime) / us(sizedTime);
    state.counters["ratio_to_bare1024"] = us(layerTime) / us(fixedTime);
}
BENCHMARK(BM_FewAgentsFrame)->Unit(benchmark::kMicrosecond)->Iterations(3000);

// Building the mesh of a 300 x 300 m level with 150 obstacles at the default 0.2 m cells (Recast + Detour
// layout, no cache).
void BM_BuildLargeLevel(benchmark::State& state) {
    Engine engine(benchSettings());
    registerNavigationTypes(engine.types());
    buildYard(engine, LargeLevel, 150);
    NavMeshInput input;
    for (const auto& geometry : engine.world().findObjectsOfType<NavigationGeometry>()) {
        input.addBox(geometry->worldCorners(), geometry->walkable);
    }
    const NavMeshBuildSettings settings;
    int polygons = 0;
    for (auto _ : state) {
        NavMeshBuildResult built = buildNavMesh(input, settings);
        polygons = built.polygons;
        benchmark::DoNotOptimize(built.data.data());
    }
    state.counters["polygons"] = polygons;
    if (polygons == 0) {
        state.SkipWithError("no mesh");
    }
}
BENCHMARK(BM_BuildLargeLevel)->Unit(benchmark::kMillisecond)->Iterations(3);

// The same level through the system when its mesh is in the cache: hash, read, check, hand to Detour.
void BM_LoadLargeLevelFromCache(benchmark::State& state) {
    TempFolder cache;
    Engine engine(benchSettings());
    registerNavigationTypes(engine.types());
    NavigationOptions options;
    options.cacheDirectory = cache.path();
    auto& nav = engine.addSystem(std::make_unique<NavigationSystem>(engine, std::move(options)));
    buildYard(engine, LargeLevel, 150);
    nav.rebuild();
    for (auto _ : state) {
        nav.rebuild();
    }
    if (nav.source() != NavMeshSource::Loaded) {
        state.SkipWithError("not loaded from the cache");
    }
}
BENCHMARK(BM_LoadLargeLevelFromCache)->Unit(benchmark::kMillisecond);

}  // namespace salvo::bench
