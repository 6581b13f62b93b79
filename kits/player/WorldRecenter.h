#pragma once
// Marks a recentring of the world around the player (a floating origin for very large levels): whoever
// shifts the world calls Recenter, and the camera then puts its view point on the player at once for a
// moment instead of smoothing across the jump. Our levels are small and nothing shifts them yet: the
// component only keeps the time of the last recentring.

#include "engine/scene/Behaviour.h"
#include "engine/scene/TypeBuilder.h"

namespace salvo {

class WorldRecenter : public Behaviour {
  public:
    double lastRecenterTime = -1.0;  // scaled seconds; -1 before any

    void Recenter();

    static void describe(TypeBuilder<WorldRecenter>& type) {
        type.operation<&WorldRecenter::Recenter>("Recenter");
    }
};

}  // namespace salvo
