#include "game/mission/HelicopterCutscene.h"

#include <fmt/format.h>

#include "engine/runtime/Engine.h"
#include "engine/scene/GameObject.h"
#include "kits/fader/ScreenFader.h"

namespace salvo {

void HelicopterCutscene::CallFunc() {
    raise(OnCall);
}

void HelicopterCutscene::FadeInOut() {
    fadeAround("MoveCamera");
}

void HelicopterCutscene::StartMatch() {
    invoke<&HelicopterCutscene::StartGame>(StartDelay);
}

void HelicopterCutscene::StartGame() {
    fadeAround("startmission");
}

Routine HelicopterCutscene::MoveCamera() {
    co_await WaitSeconds{CoveredWait};
    raise(OnCall_2);
}

Routine HelicopterCutscene::startmission() {
    co_await WaitSeconds{CoveredWait};
    raise(OnCall_3);
}

void HelicopterCutscene::fadeAround(const char* routine) {
    ScreenFader* fader = engine().system<ScreenFader>();
    if (fader == nullptr) {
        engine().log().error(
            fmt::format("{}: HelicopterCutscene has no screen fader for '{}'", gameObject().name(), routine));
        return;
    }
    fader->fadeIn(FadeSeconds).then(startRoutineOn(*this, routine)).fadeOut(FadeSeconds);
}

}  // namespace salvo
