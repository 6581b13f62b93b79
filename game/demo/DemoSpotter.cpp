/*
 * Looks along the object's forward axis for as long as its endless routine runs, each look
 * standing alone with nothing kept from the last. One pass over the sorted hits fills both the
 * trace array and the log line, so the two agree in order.
 */
#include "game/demo/DemoSpotter.h"

#include <algorithm>

#include <fmt/format.h>

#include "engine/physics/PhysicsSystem.h"
#include "engine/runtime/Engine.h"
#include "engine/scene/GameObject.h"

namespace salvo {

void DemoSpotter::start() {
    startRoutine<&DemoSpotter::Watch>();
}

Routine DemoSpotter::Watch() {
    for (;;) {
        // Waiting first puts the opening look one interval after the start. The wait also hands
        // control back to the engine, without which this loop would never let a frame finish.
        co_await WaitSeconds{interval};
        look();
    }
}

void DemoSpotter::look() {
    PhysicsSystem* physics = engine().system<PhysicsSystem>();
    if (physics == nullptr) {
        engine().log().warning(
            fmt::format("{}: this engine has no physics to look with", gameObject().name()));
        return;
    }
    const Transform& eye = transform();
    List<RaycastHit> hits = physics->raycastAll(eye.position(), eye.forward(), distance);
    // The query reports hits in the order it finds them; a lookout reads them nearest first.
    std::sort(hits.begin(), hits.end(),
              [](const RaycastHit& a, const RaycastHit& b) { return a.distance < b.distance; });
    Json seen = Json::array();
    std::string names;
    for (const RaycastHit& hit : hits) {
        const std::string name = hit.object ? hit.object->name() : std::string("?");
        seen.push_back({{"object", name}, {"distance", hit.distance}});
        // The separator goes in front of each hit but the first, as in "A at 2.00 m, B at 5.50 m".
        names += fmt::format("{}{} at {:.2f} m", names.empty() ? "" : ", ", name, hit.distance);
    }
    engine().trace("demo.raycast", {{"object", gameObject().name()}, {"hits", std::move(seen)}});
    engine().log().info(fmt::format("{}: sees {}", gameObject().name(), names.empty() ? "nothing" : names));
}

}  // namespace salvo
