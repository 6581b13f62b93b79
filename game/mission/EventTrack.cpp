/*
 * Raises the cues in list order from one routine begun at start.
 */
#include "game/mission/EventTrack.h"

#include "engine/runtime/Engine.h"

namespace salvo {

void EventTrack::start() {
    startRoutine<&EventTrack::Run>();
}

Routine EventTrack::Run() {
    const double begin = engine().clock().time();
    for (int i = 0; i < cues.count(); ++i) {
        // Waits count from begin, so lateness does not add up: with begin 0 and the clock at 2.1,
        // a cue at 5 waits 2.9.
        const double wait = begin + cues[i].at - engine().clock().time();
        co_await WaitSeconds{wait};
        cues[i].event.raise(engine());
    }
}

}  // namespace salvo
