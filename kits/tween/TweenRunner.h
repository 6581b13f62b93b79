#pragma once
// Plays the game's tweens: every frame it moves each playing tween on by the frame's step (scaled, or real
// for unscaled tweens) and writes its value. Tweens play in the order they were started. Menus and scene
// behaviours reach it as engine().system<TweenRunner>().
//
// Timing: tweens advance at the start of the frame (beginFrame), after the clock has moved on, so the
// behaviours' hooks of that frame see the new values. A tween started during a frame writes its first value
// on the next frame, having played that frame's step. A tween of duration D started during the frame at
// time t stands exactly at its end on the first frame whose time has reached t + D, and short of it before.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

#include "engine/core/EngineSystem.h"
#include "kits/tween/Tween.h"

namespace salvo {

class Engine;

class TweenRunner : public EngineSystem {
  public:
    explicit TweenRunner(Engine& engine) : engine_(engine) {}
    TweenRunner(const TweenRunner&) = delete;
    TweenRunner& operator=(const TweenRunner&) = delete;

    // Takes the tween; it plays from the next step on. A tween without apply is refused with an error line
    // and an empty handle. A duration that is not a finite number counts as 0, with an error line.
    TweenHandle start(Tween tween);

    // Controls by handle. Each returns false, changing nothing, when the tween is not in the runner (never
    // started, killed, stopped with its object, or finished and removed).
    bool pause(TweenHandle handle);
    // Plays a paused tween on from where it stood; a finished one stays finished (restart it instead).
    bool resume(TweenHandle handle);
    // Back to the start at once: the start value is written now (running onStart first if the tween never
    // stepped), then the tween plays from the beginning, even if it was paused or finished.
    bool restart(TweenHandle handle);
    // Stops the tween where it stands; onComplete does not run.
    bool kill(TweenHandle handle);
    // Kills every tween bound to the object; returns how many.
    std::size_t killTweensOf(const ObjectRef& object);

    bool contains(TweenHandle handle) const { return find(handle) != nullptr; }
    bool playing(TweenHandle handle) const;   // in the runner, not paused and not finished
    bool finished(TweenHandle handle) const;  // finished and kept (autoKill off)
    std::size_t count() const;

    void beginFrame() override;
    // One step of every playing tween; beginFrame passes the clock's steps. Public for tests and tools.
    void advance(double scaledStep, double realStep);

  private:
    struct Entry {
        std::uint64_t id = 0;
        Tween tween;
        double elapsed = 0.0;  // seconds since the tween began or restarted, scaled (real if unscaled)
        bool begun = false;
        bool paused = false;
        bool finished = false;
        bool dead = false;
        std::uint32_t restarts = 0;  // lets a step notice a restart made by its own callback
    };

    Entry* find(TweenHandle handle);
    const Entry* find(TweenHandle handle) const;
    bool stillBound(const Entry& entry) const;
    void step(Entry& entry, double scaledStep, double realStep);
    // Runs a callback of the tween; a throw is one error line and kills the tween. False if it threw.
    template <class Body>
    bool guarded(Entry& entry, Body&& body);
    // Drops dead tweens and lets the waiting ones join, when nothing is stepping.
    void compact();

    Engine& engine_;
    std::vector<Entry> entries_;  // by increasing id
    // Tweens started from inside a step or a callback wait here (a deque keeps the entry a callback runs
    // for in place) and join entries_ when the runner is no longer busy.
    std::deque<Entry> incoming_;
    std::uint64_t nextId_ = 1;
    int busy_ = 0;  // > 0 while stepping or running a callback
};

}  // namespace salvo
