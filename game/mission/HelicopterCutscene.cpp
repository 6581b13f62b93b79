/*
 * Sequences three designer events. The first is raised directly; the other two share one path that
 * queues a fade in, a waiting routine and a fade out on the engine's fader. The third also has a
 * delay before its fade is queued.
 */
#include "game/mission/HelicopterCutscene.h"

#include <utility>

#include <fmt/format.h>

#include "engine/runtime/Engine.h"
#include "engine/scene/GameObject.h"
#include "kits/fader/ScreenFader.h"

namespace salvo {

void HelicopterCutscene::CallFunc() {
    OnCall.raise(engine());
}

void HelicopterCutscene::FadeInOut() {
    fadeAround(startRoutineOn<&HelicopterCutscene::MoveCamera>(*this));
}

void HelicopterCutscene::StartMatch() {
    // At time scale 1 with an idle fader, the third event comes about 5 seconds after this call: 3
    // of delay, 1 of fade in, 1 covered.
    invoke<&HelicopterCutscene::StartGame>(StartDelay);
}

void HelicopterCutscene::StartGame() {
    fadeAround(startRoutineOn<&HelicopterCutscene::startmission>(*this));
}

Routine HelicopterCutscene::MoveCamera() {
    co_await WaitSeconds{CoveredWait};
    OnCall_2.raise(engine());
}

Routine HelicopterCutscene::startmission() {
    co_await WaitSeconds{CoveredWait};
    OnCall_3.raise(engine());
}

void HelicopterCutscene::fadeAround(FaderRoutine routine) {
    ScreenFader* fader = engine().system<ScreenFader>();
    if (fader == nullptr) {
        engine().log().error(fmt::format("{}: HelicopterCutscene has no screen fader for '{}'",
                                         gameObject().name(), routine.routine));
        // The routine is not queued on this path, so its event is not raised.
        return;
    }
    fader->fadeIn(FadeSeconds).then(std::move(routine)).fadeOut(FadeSeconds);
}

}  // namespace salvo
