#pragma once
// How a menu panel hands over to the next one: the screen fader covers the screen, the panel's hand-over
// routine switches the panels while it is covered, and the screen clears again. While a hand-over is
// under way the panel ignores further requests (its own `clicked` flag).

#include "engine/scene/Behaviour.h"
#include "kits/fader/ScreenFader.h"

namespace salvo {

// Real seconds of each fade (the fader counts real time, so menus fade even at time scale 0).
inline constexpr double HandOverFadeSeconds = 1.0;
// Scaled seconds the hand-over routine waits, once started behind the covered screen, before switching.
inline constexpr double HandOverWaitSeconds = 1.0;

// Queues fade in, the hand-over routine, fade out. False, with one error line, when the engine has no
// screen fader: nothing is queued, so the panel must not count the hand-over as under way.
bool queuePanelHandOver(Behaviour& panel, FaderRoutine handOver);

}  // namespace salvo
