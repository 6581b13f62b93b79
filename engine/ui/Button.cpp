/*
 * Guards a button's flag and its click: setting the flag to the value it has traces nothing, and a
 * refused click raises nothing.
 */
#include "engine/ui/Button.h"

#include "engine/ui/WidgetChange.h"

namespace salvo {

void Button::setInteractable(bool interactable) {
    if (interactable == interactable_) {
        return;
    }
    interactable_ = interactable;
    traceWidgetChange(*this, "widget.button", "interactable", interactable_);
}

bool Button::click() {
    if (!interactable_ || !isActiveAndEnabled()) {
        return false;
    }
    onClick.raise(engine());
    return true;
}

}  // namespace salvo
