#pragma once
// What the tween kit's designer-placed components share (a button's pulse, a vehicle's path): the timing
// fields, the operations "Restart", "Pause" and "Play" that menus and scene scripts call by name, and the
// tween's life with its behaviour. The component makes its tween on its first frame (or on the first
// operation called before that) and keeps it after it finished, so it can be restarted.
//
// While the behaviour is disabled or its object inactive the tween stands; it goes on when the behaviour
// is enabled again. Play and Restart called meanwhile take effect then (Restart puts the start value in
// place at once). Destroying the behaviour kills the tween.

#include <optional>
#include <string>

#include "engine/events/DesignerEvent.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/TypeBuilder.h"
#include "kits/tween/Tween.h"

namespace salvo {

class TweenRunner;

class TweenComponent : public Behaviour {
  public:
    float duration = 1.f;              // seconds for one loop
    std::string ease = "OutQuad";      // an Ease name; an unknown one plays as OutQuad, with an error line
    int loops = 1;                     // -1 loops forever; 0 or below -1 plays once, with an error line
    std::string loopType = "Restart";  // "Restart" or "Yoyo"
    bool autoplay = true;              // plays from the first frame; otherwise waits for Play or Restart
    bool ignoreTimeScale = false;      // real seconds: goes on while the game is paused
    DesignerEvent onComplete;          // raised when the last loop ends

    // From the beginning, whatever the tween was doing.
    void Restart();
    // Holds the tween where it stands.
    void Pause();
    // Plays a paused tween on; one that finished stays at its end (Restart plays it again).
    void Play();

    bool isPlaying() const;
    bool isComplete() const;

    void start() override;
    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

  protected:
    // The part a derived component adds: duration and what is written. Nothing (after an error line of its
    // own) when its designer data cannot be played.
    virtual std::optional<Tween> makeTween() = 0;

    // Describes the shared fields and operations; a derived describe() calls it first.
    template <class T>
    static void describeCommon(TypeBuilder<T>& type) {
        type.field("duration", &TweenComponent::duration)
            .field("ease", &TweenComponent::ease)
            .field("loops", &TweenComponent::loops)
            .field("loopType", &TweenComponent::loopType)
            .field("autoplay", &TweenComponent::autoplay)
            .field("ignoreTimeScale", &TweenComponent::ignoreTimeScale)
            .field("onComplete", &TweenComponent::onComplete);
        type.template operation<&TweenComponent::Restart>("Restart")
            .template operation<&TweenComponent::Pause>("Pause")
            .template operation<&TweenComponent::Play>("Play");
    }

    // One error line naming this component and its object.
    void reportError(const std::string& problem) const;

  private:
    // Run-time state: a copy of the component (a template copy) starts with none of it.
    struct State {
        State() = default;
        State(const State&) {}
        State& operator=(const State&) = delete;

        TweenHandle tween;
        bool made = false;          // the tween was made (or could not be)
        bool playOnEnable = false;  // stood still by onDisable, or played while disabled
    };

    TweenRunner* runner() const;
    bool ensureTween();
    // After Play or Restart: a disabled behaviour holds the tween until it is enabled.
    void holdWhileDisabled();

    State state_;
};

}  // namespace salvo
