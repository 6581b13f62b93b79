/*
 * Keeps a navigation agent moving between random points: start picks the first, and update picks
 * another once the agent has no path or is within arrivalDistance. Both go through
 * pickDestination, which needs a NavMeshAgent on the same object.
 */
#include "game/demo/DemoWanderer.h"

#include <fmt/format.h>

#include "engine/navigation/NavMeshAgent.h"
#include "engine/runtime/Engine.h"
#include "engine/scene/GameObject.h"

namespace salvo {

void DemoWanderer::start() {
    pickDestination();
}

void DemoWanderer::update() {
    NavMeshAgent& agent = gameObject().getComponent<NavMeshAgent>().require();
    // A destination still being searched is no reason to pick another.
    if (!agent.isOnNavMesh() || agent.pathPending()) {
        return;
    }
    if (!agent.hasPath() || agent.remainingDistance() <= arrivalDistance) {
        pickDestination();
    }
}

void DemoWanderer::pickDestination() {
    NavMeshAgent& agent = gameObject().getComponent<NavMeshAgent>().require();
    Random& random = engine().random();
    // With the default extent of 10 around centre 0, x and z fall between -10 and 10; areaExtent.y
    // plays no part.
    const Vector3 point{areaCenter.x + random.range(-areaExtent.x, areaExtent.x), areaCenter.y,
                        areaCenter.z + random.range(-areaExtent.z, areaExtent.z)};
    // A refused point does not count as a trip.
    if (!agent.setDestination(point)) {
        engine().log().warning(fmt::format("{}: no way to ({:.1f}, {:.1f}, {:.1f})", gameObject().name(),
                                           point.x, point.y, point.z));
        return;
    }
    ++trips_;
    const Vector3 to = agent.destination();
    engine().log().info(fmt::format("{}: trip {} to ({:.1f}, {:.1f}, {:.1f})", gameObject().name(), trips_,
                                    to.x, to.y, to.z));
}

}  // namespace salvo
