/*
 * Chains the cover, the caller's routine and the uncover on the engine's fader, or logs and
 * refuses when there is none.
 */
#include "game/levelselect/PanelHandOver.h"

#include <utility>

#include <fmt/format.h>

#include "engine/runtime/Engine.h"
#include "engine/scene/GameObject.h"

namespace salvo {

bool queuePanelHandOver(Behaviour& panel, FaderRoutine handOver) {
    ScreenFader* fader = panel.engine().system<ScreenFader>();
    if (fader == nullptr) {
        panel.engine().log().error(fmt::format("{}: no screen fader to hand over behind ('{}')",
                                               panel.gameObject().name(), handOver.routine));
        return false;
    }
    // The routine is moved into the queue, so handOver must not be read after this line.
    fader->fadeIn(HandOverFadeSeconds).then(std::move(handOver)).fadeOut(HandOverFadeSeconds);
    return true;
}

}  // namespace salvo
