/*
 * Drives the drill from start(): the run is counted, then a routine raises the target and hands
 * over to Fire(), which books itself again until shotsLeft_ runs out. update() watches the
 * controls alongside. Both paths fire through launchShell(), so button shots leave the drill's
 * count alone.
 */
#include "game/demo/DemoRange.h"

#include <limits>

#include <fmt/format.h>

#include "engine/core/VirtualInput.h"
#include "engine/runtime/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "engine/store/PreferenceStore.h"
#include "game/demo/DemoShell.h"

namespace salvo {

void DemoRange::start() {
    countRun();
    startRoutine<&DemoRange::Drill>();
}

void DemoRange::update() {
    if (engine().keys().pressedThisFrame(Key::Escape)) {
        engine().log().info("Range: Escape pressed, leaving the range");
        engine().platform().quit();
    }
    // The controls are an engine system the app adds; a bare engine (a unit test) has none.
    const VirtualInput* controls = engine().system<VirtualInput>();
    if (controls != nullptr && controls->pressedThisFrame(fireButton)) {
        engine().log().info(fmt::format("Range: '{}' button pressed, firing an extra shell", fireButton));
        launchShell();
    }
}

void DemoRange::countRun() {
    PreferenceStore& store = engine().store();
    const int previous = store.getInt(runsKey, 0);
    // At the largest int the count stays put, because adding one would overflow.
    const int runs = previous < std::numeric_limits<int>::max() ? previous + 1 : previous;
    store.setInt(runsKey, runs);
    engine().log().info(fmt::format("Range: demo run {} (counted in the store as '{}')", runs, runsKey));
}

Routine DemoRange::Drill() {
    engine().log().info(fmt::format("Range: the target rises in {} s", warmUp));
    co_await WaitSeconds{warmUp};
    target->setActive(true);
    engine().log().info(
        fmt::format("Range: target up, first shot in {} frame(s) and {} s", settleFrames, fireInterval));
    for (int frame = 0; frame < settleFrames; ++frame) {
        co_await NextFrame{};
    }
    shotsLeft_ = shots;
    // Fire() launches before it tests the count, so this check is what stops a drill of zero shots
    // from firing one.
    if (shotsLeft_ > 0) {
        invoke<&DemoRange::Fire>(fireInterval);
    }
}

void DemoRange::Fire() {
    launchShell();
    --shotsLeft_;
    if (shotsLeft_ > 0) {
        invoke<&DemoRange::Fire>(fireInterval);
    }
}

void DemoRange::launchShell() {
    const Transform& from = muzzle->transform();
    ObjectRef shell = world().instantiate(shellTemplate, from.position(), from.rotation());
    // Set straight after the copy is made, because DemoShell::update() requires a target each time
    // it runs.
    shell->getComponent<DemoShell>().require().target = aimPoint;
    engine().log().info(fmt::format("Range: fired '{}' at '{}'", shell->name(), aimPoint->name()));
}

}  // namespace salvo
