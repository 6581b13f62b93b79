#pragma once
// A zone that reacts to whatever the designer tags for it (a vehicle, an escorted hostage): raises the
// designer's event each time an object with that exact tag enters. Silent.

#include <string>

#include "engine/events/DesignerEvent.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/TypeBuilder.h"

namespace salvo {

class CustomTrigger : public Behaviour {
  public:
    DesignerEvent OnEnterTrigger;
    std::string TagToTrigger;

    void onTriggerEnter(const Ref<Component>& other) override;

    static void describe(TypeBuilder<CustomTrigger>& type) {
        type.field("OnEnterTrigger", &CustomTrigger::OnEnterTrigger)
            .field("TagToTrigger", &CustomTrigger::TagToTrigger);
    }
};

}  // namespace salvo
