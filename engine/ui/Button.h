#pragma once
// An on-screen button: a click raises onClick, the calls the designer wired to it (start the game, buy a
// gun), but only while the button is interactable and shown. Changes of the flag are traced as
// "widget.button".

#include "engine/events/DesignerEvent.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/TypeBuilder.h"

namespace salvo {

class Button : public Behaviour {
  public:
    bool interactable() const { return interactable_; }
    void setInteractable(bool interactable);

    // The player's click: raises onClick when the button is interactable, enabled and on an active object,
    // and says whether it did. Scripted input and tests reach it by the operation name "Click".
    bool click();

    DesignerEvent onClick;

    static void describe(TypeBuilder<Button>& type) {
        type.field("interactable", &Button::interactable_)
            .field("onClick", &Button::onClick)
            .operation<&Button::click>("Click");
    }

  private:
    bool interactable_ = true;
};

}  // namespace salvo
