#pragma once
// Lets designer events switch an object on or off (a cutscene camera leaving, a helicopter flying off, a
// hint appearing): put it on the object to switch and wire the event to its "SetActive".

#include "engine/scene/Behaviour.h"
#include "engine/scene/TypeBuilder.h"

namespace salvo {

class ActiveSwitch : public Behaviour {
  public:
    // Reaches the object whether it is active or not, as an event call does.
    void SetActive(bool active);

    static void describe(TypeBuilder<ActiveSwitch>& type) {
        type.operation<&ActiveSwitch::SetActive>("SetActive");
    }
};

}  // namespace salvo
