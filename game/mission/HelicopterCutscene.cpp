#include "game/mission/HelicopterCutscene.h"

#include <fmt/format.h>

#include "engine/runtime/Engine.h"
#include "engine/scene/GameObject.h"
#include "kits/fader/ScreenFader.h"

namespace salvo {

void HelicopterCutscene::CallFunc() {
    OnCall.raise(engine());
}

void HelicopterCutscene::FadeInOut() {
    fadeAround("MoveCamera");
}

void HelicopterCutscene::StartMatch() {
    invoke("StartGame", StartDelay);
}

void HelicopterCutscene::StartGame() {
    fadeAround("startmission");
}

Routine HelicopterCutscene::MoveCamera() {
    co_await WaitSeconds{CoveredWait};
    OnCall_2.raise(engine());
}

Routine HelicopterCutscene::startmission() {
    co_await WaitSeconds{CoveredWait};
    OnCall_3.raise(engine());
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
