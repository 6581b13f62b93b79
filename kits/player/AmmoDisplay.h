#pragma once
// The ammunition display: after every frame it writes what the weapons manager shows, the ammunition of
// the weapon in hand (0 for the knife) and, beside it, the grenades carried, into two texts.

#include "engine/handle/Ref.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/TypeBuilder.h"
#include "engine/ui/Text.h"

namespace salvo {

class WeaponsManager;

class AmmoDisplay : public Behaviour {
  public:
    ObjectRef weaponObject;  // carries the WeaponsManager
    Ref<Text> ammoText;
    Ref<Text> grenadeText;

    void start() override;
    void lateUpdate() override;

    static void describe(TypeBuilder<AmmoDisplay>& type) {
        type.field("weaponObject", &AmmoDisplay::weaponObject)
            .field("ammoText", &AmmoDisplay::ammoText)
            .field("grenadeText", &AmmoDisplay::grenadeText);
    }

  private:
    Ref<WeaponsManager> weapons_;
};

}  // namespace salvo
