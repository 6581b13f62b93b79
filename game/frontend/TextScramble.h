#pragma once
// The cash label of the menus: each time it is shown, the stored cash balance rolls into the UI text on
// the same object, its digits scrambling until they settle.

#include "engine/scene/Behaviour.h"
#include "engine/scene/TypeBuilder.h"

namespace salvo {

class TextScramble : public Behaviour {
  public:
    void onEnable() override;

    static void describe(TypeBuilder<TextScramble>&) {}
};

}  // namespace salvo
