#pragma once
// A dialog text typed out one character at a time, such as the level's story before play: it types each
// text of the list in turn into a UI text, and a control completes the current text or moves on.

#include <string>

#include "engine/handle/List.h"
#include "engine/handle/Ref.h"
#include "engine/routine/Routine.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/TypeBuilder.h"
#include "engine/ui/Text.h"

namespace salvo {

class AnimatedDailog : public Behaviour {
  public:
    Ref<Text> textArea;
    List<std::string> Strings;
    float speed = 0.1f;  // scaled seconds between typing steps

    void onEnable() override;

    // The typing loop: one step every `speed` seconds for as long as the object stays active.
    Routine DisplyTimer();
    // Shows the whole current text at the next step; on a complete text, moves to the next one if any.
    void TextComplete();

    static void describe(TypeBuilder<AnimatedDailog>& type) {
        type.field("textArea", &AnimatedDailog::textArea)
            .field("Strings", &AnimatedDailog::Strings)
            .field("speed", &AnimatedDailog::speed)
            .operation<&AnimatedDailog::DisplyTimer>("DisplyTimer")
            .operation<&AnimatedDailog::TextComplete>("TextComplete");
    }

  private:
    void typeStep();
    bool hasCurrentText() const { return StringIndex >= 0 && StringIndex < Strings.count(); }

    int StringIndex = 0;
    int characterIndex = 0;
    // Disabling the behaviour alone leaves its loop running; enabling again replaces that loop rather than
    // typing with two at once.
    RoutineHandle typing_;
};

}  // namespace salvo
