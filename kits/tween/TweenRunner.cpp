/*
 * Keeps the started tweens and plays the running ones on at each beginFrame. Callbacks may start,
 * restart or kill tweens, so busy_ counts the calls in progress: meanwhile new entries wait in
 * incoming_ and killed ones are only marked dead, and compact merges and erases once the count is
 * back at 0. That keeps the Entry references held by step and restart valid. An error caught from
 * a callback is logged and stops that tween alone.
 */
#include "kits/tween/TweenRunner.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

#include <fmt/format.h>

#include "engine/core/GuardedCall.h"
#include "engine/runtime/Engine.h"

namespace salvo {

TweenHandle TweenRunner::start(Tween tween) {
    if (!tween.apply) {
        engine_.log().error(fmt::format("{}: a tween needs something to write; not started", tween.label));
        return {};
    }
    // An infinite duration would make positionAt multiply 0 by infinity, and the resulting NaN
    // would hold the tween at progress 0 forever.
    if (!std::isfinite(tween.duration)) {
        engine_.log().error(fmt::format("{}: duration {} is not a number of seconds; playing it as 0",
                                        tween.label, tween.duration));
        tween.duration = 0.0;
    }
    Entry entry;
    entry.id = nextId_++;
    entry.paused = tween.startPaused;
    entry.tween = std::move(tween);
    const TweenHandle handle{entry.id};
    if (busy_ > 0) {
        incoming_.push_back(std::move(entry));
    } else {
        entries_.push_back(std::move(entry));
    }
    return handle;
}

TweenRunner::Entry* TweenRunner::find(TweenHandle handle) {
    return const_cast<Entry*>(static_cast<const TweenRunner&>(*this).find(handle));
}

const TweenRunner::Entry* TweenRunner::find(TweenHandle handle) const {
    if (handle.empty()) {
        return nullptr;
    }
    const auto search = [&](const auto& list) -> const Entry* {
        // Binary search needs both lists sorted by id. They are, because ids rise with each start,
        // entries are appended, and those in incoming_ are newer than those in entries_ when they
        // join.
        auto it = std::lower_bound(list.begin(), list.end(), handle.id,
                                   [](const Entry& entry, std::uint64_t id) { return entry.id < id; });
        return it != list.end() && it->id == handle.id && !it->dead ? &*it : nullptr;
    };
    const Entry* entry = search(entries_);
    return entry != nullptr ? entry : search(incoming_);
}

bool TweenRunner::pause(TweenHandle handle) {
    Entry* entry = find(handle);
    if (entry == nullptr) {
        return false;
    }
    entry->paused = true;
    return true;
}

bool TweenRunner::resume(TweenHandle handle) {
    Entry* entry = find(handle);
    if (entry == nullptr) {
        return false;
    }
    entry->paused = false;
    return true;
}

bool TweenRunner::restart(TweenHandle handle) {
    Entry* entry = find(handle);
    if (entry == nullptr) {
        return false;
    }
    // A restart writes at once, without waiting for step, so it has to make the same check for a
    // destroyed target.
    if (!stillBound(*entry)) {
        entry->dead = true;
        return false;
    }
    entry->elapsed = 0.0;
    entry->paused = false;
    entry->finished = false;
    ++entry->restarts;
    bool ok = true;
    // A tween restarted before its first step captures its start value now. begun then stays true,
    // so later restarts return to that same start instead of capturing wherever the object has got
    // to.
    if (!entry->begun) {
        entry->begun = true;
        ok = !entry->tween.onStart || guarded(*entry, [&] { entry->tween.onStart(); });
    }
    if (ok) {
        // Only the progress is used here. A tween of zero duration writes its final value now, and
        // its next step marks it finished and runs onComplete.
        const float progress = positionAt(entry->tween, 0.0).progress;
        guarded(*entry, [&] { entry->tween.apply(progress); });
    }
    // Only now: tweens the callbacks started join, and entry may move.
    compact();
    return true;
}

bool TweenRunner::kill(TweenHandle handle) {
    Entry* entry = find(handle);
    if (entry == nullptr) {
        return false;
    }
    // find passes over dead entries, so the handle stops working at once although the entry stays
    // until the next compact.
    entry->dead = true;
    return true;
}

std::size_t TweenRunner::killTweensOf(const ObjectRef& object) {
    std::size_t killed = 0;
    const auto killIn = [&](auto& list) {
        for (Entry& entry : list) {
            // Tweens without a bound object are left out, including those tied to their owner only
            // through boundComponent.
            if (!entry.dead && entry.tween.boundObject.world() != nullptr &&
                entry.tween.boundObject == object) {
                entry.dead = true;
                ++killed;
            }
        }
    };
    killIn(entries_);
    killIn(incoming_);
    return killed;
}

bool TweenRunner::playing(TweenHandle handle) const {
    const Entry* entry = find(handle);
    return entry != nullptr && !entry->paused && !entry->finished;
}

bool TweenRunner::finished(TweenHandle handle) const {
    const Entry* entry = find(handle);
    return entry != nullptr && entry->finished;
}

std::size_t TweenRunner::count() const {
    const auto live = [](const Entry& entry) { return !entry.dead; };
    return static_cast<std::size_t>(std::count_if(entries_.begin(), entries_.end(), live) +
                                    std::count_if(incoming_.begin(), incoming_.end(), live));
}

void TweenRunner::beginFrame() {
    advance(engine_.clock().deltaTime(), engine_.clock().realDeltaTime());
}

bool TweenRunner::stillBound(const Entry& entry) const {
    const Tween& tween = entry.tween;
    if (tween.boundObject.world() != nullptr && !tween.boundObject) {
        return false;
    }
    if (tween.boundComponent.world() != nullptr && tween.boundComponent.getBase() == nullptr) {
        return false;
    }
    return true;
}

template <class Body>
bool TweenRunner::guarded(Entry& entry, Body&& body) {
    // A counter and not a flag, because calls nest: advance holds one count while a callback runs
    // under a second, and that callback may restart another tween under a third.
    ++busy_;
    const std::optional<CaughtError> error = guardedCall(std::forward<Body>(body));
    --busy_;
    if (error) {
        engine_.log().error(fmt::format("{}: {}; the tween is stopped", entry.tween.label, error->what));
        entry.dead = true;
    }
    return !error;
}

void TweenRunner::advance(double scaledStep, double realStep) {
    compact();
    ++busy_;
    // While busy nothing is added to or removed from entries_: callbacks' new tweens wait in incoming_.
    for (Entry& entry : entries_) {
        step(entry, scaledStep, realStep);
    }
    --busy_;
    // Tweens started by callbacks join only now, so they take their first step in the next frame.
    compact();
}

void TweenRunner::step(Entry& entry, double scaledStep, double realStep) {
    if (entry.dead) {
        return;
    }
    // Comes before the paused and finished test, so a tween standing still is also dropped when
    // its target is gone.
    if (!stillBound(entry)) {
        entry.dead = true;
        return;
    }
    if (entry.paused || entry.finished) {
        return;
    }
    Tween& tween = entry.tween;
    if (!entry.begun) {
        entry.begun = true;
        if (tween.onStart && !guarded(entry, [&] { tween.onStart(); })) {
            return;
        }
    }
    // Time is added before the first write, so a linear one-second tween with steps of 0.1 s first
    // writes 0.1, not 0.
    entry.elapsed += tween.unscaledTime ? realStep : scaledStep;
    const TweenPosition position = positionAt(tween, entry.elapsed);
    if (!guarded(entry, [&] { tween.apply(position.progress); }) || !position.finished) {
        return;
    }
    // Set before onComplete runs, because a restart inside the callback clears it again; set
    // afterwards, it would end the tween just restarted.
    entry.finished = true;
    const std::uint32_t restarts = entry.restarts;
    if (tween.onComplete && !guarded(entry, [&] { tween.onComplete(); })) {
        return;
    }
    // The callback may have restarted or killed this very tween; a restart keeps it.
    if (tween.autoKill && entry.restarts == restarts) {
        entry.dead = true;
    }
}

void TweenRunner::compact() {
    // A restart made inside a callback also gets here, while advance may still be iterating over
    // entries_; the outermost call does the work later.
    if (busy_ > 0) {
        return;
    }
    std::erase_if(entries_, [](const Entry& entry) { return entry.dead; });
    for (Entry& entry : incoming_) {
        if (!entry.dead) {
            entries_.push_back(std::move(entry));
        }
    }
    incoming_.clear();
}

}  // namespace salvo
