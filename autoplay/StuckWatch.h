#pragma once
// Notices when the autoplay player walks but gets nowhere (a crate's corner, another body in the way) and
// says what a person would try next, in turn: step sideways, jump, then give up on the way taken and look
// for another. Progress is the distance made towards the walk's next corner over the last `Window`
// seconds; standing still on purpose (no walk wanted) is never stuck.

#include "engine/math/Vector3.h"

namespace salvo {

enum class Unstick { None, Strafe, Jump, Repath };

class StuckWatch {
  public:
    static constexpr double Window = 0.75;       // seconds of walking judged at a time
    static constexpr float MinProgress = 0.35f;  // metres that window must make good

    // Each frame: where the player stands, and whether it is trying to walk. Returns what to try now
    // (None while it gets on, or while the last remedy is still being tried).
    Unstick observe(Vector3 position, bool walking, double time);
    // A new way to walk (a new goal or path): the count of remedies tried starts again.
    void restart() {
        attempts_ = 0;
        started_ = false;
    }
    int attempts() const { return attempts_; }

  private:
    bool started_ = false;
    Vector3 from_;
    double since_ = 0.0;
    int attempts_ = 0;
};

}  // namespace salvo
