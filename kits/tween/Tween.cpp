/*
 * Maps the seconds a tween has played to eased progress and a finished flag. positionAt finds the
 * loop and the share of it, mirrors that share on a backward loop and only then applies the ease;
 * it keeps no state between calls.
 */
#include "kits/tween/Tween.h"

#include <cmath>

namespace salvo {

std::string_view toString(LoopType type) {
    return type == LoopType::Yoyo ? "Yoyo" : "Restart";
}

std::optional<LoopType> loopTypeFromName(std::string_view name) {
    if (name == "Restart") {
        return LoopType::Restart;
    }
    if (name == "Yoyo") {
        return LoopType::Yoyo;
    }
    return std::nullopt;
}

TweenPosition positionAt(const Tween& tween, double elapsed) {
    const bool infinite = tween.loops == InfiniteLoops;
    const int loops = tween.loops < 1 ? 1 : tween.loops;
    const auto backwards = [&](double loopIndex) {
        return tween.loopType == LoopType::Yoyo && std::fmod(loopIndex, 2.0) == 1.0;
    };

    double loopIndex = 0.0;
    double local = 1.0;  // time through the current loop, 0 to 1
    bool finished = false;
    if (!(tween.duration > 0.0)) {
        finished = true;
        loopIndex = infinite ? 0.0 : loops - 1;
    } else if (!infinite && elapsed >= tween.duration * loops - FinishTolerance) {
        finished = true;
        loopIndex = loops - 1;
    } else {
        const double clamped = elapsed > 0.0 ? elapsed : 0.0;
        loopIndex = std::floor(clamped / tween.duration);
        local = (clamped - loopIndex * tween.duration) / tween.duration;
        if (local > 1.0) {
            local = 1.0;
        }
    }
    // Mirroring before easing makes a backward loop retrace the forward one. With duration 2 and
    // elapsed 2.5, loop 1 is at 0.25 and eases 0.75; a two-loop Yoyo finishes at 0, its start
    // value.
    if (backwards(loopIndex)) {
        local = 1.0 - local;
    }
    return {evaluate(tween.ease, static_cast<float>(local)), finished};
}

}  // namespace salvo
