/*
 * Compares where the player stood at the start and end of each window of walking; a window that
 * covers too little ground raises a count, and the count picks the remedy.
 */
#include "autoplay/StuckWatch.h"

namespace salvo {

Unstick StuckWatch::observe(Vector3 position, bool walking, double time) {
    if (!walking) {
        started_ = false;
        return Unstick::None;
    }
    if (!started_) {
        started_ = true;
        from_ = position;
        since_ = time;
        return Unstick::None;
    }
    if (time - since_ < Window) {
        return Unstick::None;
    }
    const Vector3 moved = position - from_;
    // Height is left out, so jumping on the spot is no progress.
    const float made = Vector3(moved.x, 0.f, moved.z).magnitude();
    from_ = position;
    since_ = time;
    if (made >= MinProgress) {
        attempts_ = 0;
        return Unstick::None;
    }
    // The fourth failure gives remainder 0 and so Repath; the fifth strafes again.
    ++attempts_;
    // Sideways twice, a jump, then another way; round again if that way is blocked too.
    switch (attempts_ % 4) {
        case 1:
        case 2:
            return Unstick::Strafe;
        case 3:
            return Unstick::Jump;
        default:
            return Unstick::Repath;
    }
}

}  // namespace salvo
