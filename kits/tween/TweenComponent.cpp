/*
 * Makes a component's tween once and ties it to the component being enabled, disabled and
 * destroyed. ensureTween runs from start or from the first operation, checks the designer fields,
 * hands the tween to the runner and keeps the handle that the other methods use.
 * state_.playOnEnable carries the wish to play across a disabled spell: ensureTween seeds it from
 * autoplay, onDisable, Play and Restart can set it, Pause clears it and onEnable acts on it.
 */
#include "kits/tween/TweenComponent.h"

#include <fmt/format.h>

#include "engine/reflect/TypeInfo.h"
#include "engine/runtime/Engine.h"
#include "engine/scene/GameObject.h"
#include "kits/tween/TweenRunner.h"

namespace salvo {

void TweenComponent::reportError(const std::string& problem) const {
    engine().log().error(fmt::format("{} on '{}': {}", typeInfo().name(), gameObject().name(), problem));
}

TweenRunner* TweenComponent::runner() const {
    return engine().system<TweenRunner>();
}

bool TweenComponent::ensureTween() {
    if (state_.made) {
        return !state_.tween.empty();
    }
    // Set before anything can fail, so unplayable data is reported once and later calls return
    // false straight away.
    state_.made = true;
    if (runner() == nullptr) {
        reportError("the engine has no tween runner; nothing plays");
        return false;
    }
    std::optional<Tween> made = makeTween();
    if (!made) {
        return false;
    }
    Tween tween = std::move(*made);
    if (const std::optional<Ease> known = easeFromName(ease)) {
        tween.ease = *known;
    } else {
        reportError(fmt::format("unknown ease '{}'; playing it as {}", ease, toString(DefaultEase)));
        tween.ease = DefaultEase;
    }
    if (const std::optional<LoopType> known = loopTypeFromName(loopType)) {
        tween.loopType = *known;
    } else {
        reportError(fmt::format("unknown loop type '{}'; playing it as Restart", loopType));
    }
    tween.loops = loops;
    if (loops < 1 && loops != InfiniteLoops) {
        reportError(fmt::format("loops {} is neither -1 (forever) nor 1 or more; playing once", loops));
        tween.loops = 1;
    }
    if (tween.duration < 0.0) {
        reportError(fmt::format("duration {} is below 0; playing it as 0", tween.duration));
        tween.duration = 0.0;
    }
    tween.unscaledTime = ignoreTimeScale;
    tween.autoKill = false;
    // An operation can make the tween while the component is disabled. It then starts paused, and
    // playOnEnable lets onEnable resume it.
    tween.startPaused = !autoplay || !isActiveAndEnabled();
    state_.playOnEnable = autoplay;
    tween.boundComponent = refAs<TweenComponent>();
    tween.label = fmt::format("{} on '{}'", typeInfo().name(), gameObject().name());
    const Ref<TweenComponent> self = refAs<TweenComponent>();
    // The closure lives in the runner, so it holds a Ref and looks the component up when called
    // instead of keeping a raw pointer.
    tween.onComplete = [self] {
        if (TweenComponent* component = self.get()) {
            component->onComplete.raise(component->engine());
        }
    };
    state_.tween = runner()->start(std::move(tween));
    return !state_.tween.empty();
}

void TweenComponent::holdWhileDisabled() {
    if (!isActiveAndEnabled()) {
        // Must follow the runner's restart or resume, since both clear the paused flag and would
        // undo an earlier pause.
        runner()->pause(state_.tween);
        state_.playOnEnable = true;
    }
}

void TweenComponent::Restart() {
    if (!ensureTween()) {
        return;
    }
    runner()->restart(state_.tween);
    holdWhileDisabled();
}

void TweenComponent::Pause() {
    if (!ensureTween()) {
        return;
    }
    runner()->pause(state_.tween);
    // Also cancels a resume waiting for onEnable, so a tween paused while disabled stays still
    // when the component is enabled.
    state_.playOnEnable = false;
}

void TweenComponent::Play() {
    if (!ensureTween()) {
        return;
    }
    runner()->resume(state_.tween);
    holdWhileDisabled();
}

bool TweenComponent::isPlaying() const {
    const TweenRunner* r = placed() ? runner() : nullptr;
    return r != nullptr && r->playing(state_.tween);
}

bool TweenComponent::isComplete() const {
    const TweenRunner* r = placed() ? runner() : nullptr;
    return r != nullptr && r->finished(state_.tween);
}

void TweenComponent::start() {
    ensureTween();
}

void TweenComponent::onEnable() {
    // Enabling before the tween is made finds an empty handle and does nothing; ensureTween then
    // decides whether it plays.
    if (state_.playOnEnable && !state_.tween.empty()) {
        if (TweenRunner* r = runner()) {
            r->resume(state_.tween);
        }
    }
}

void TweenComponent::onDisable() {
    TweenRunner* r = runner();
    // Only a running tween sets the flag, so one held by Pause is not set going by disabling and
    // enabling the component.
    if (r != nullptr && r->playing(state_.tween)) {
        r->pause(state_.tween);
        state_.playOnEnable = true;
    }
}

void TweenComponent::onDestroy() {
    if (TweenRunner* r = runner()) {
        r->kill(state_.tween);
    }
}

}  // namespace salvo
