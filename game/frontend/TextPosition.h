#pragma once
// A text that drifts into place: when it is created it slides to a random spot near its local origin,
// so floating labels (rewards, hit notes) do not all land on top of each other.

#include "engine/math/Vector3.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/TypeBuilder.h"

namespace salvo {

class TextPosition : public Behaviour {
  public:
    void awake() override;

    // Where the slide ends.
    const Vector3& randomPos() const { return RandomPos; }

    static void describe(TypeBuilder<TextPosition>&) {}

  private:
    Vector3 RandomPos;  // local position in whole units, -150 to 149 on each axis
};

}  // namespace salvo
