/*
 * Keeps its own running angle, read once at start and written back whole each frame, so a rotation
 * set elsewhere is overwritten.
 */
#include "game/mission/Rotate.h"

#include "engine/runtime/Engine.h"
#include "engine/scene/Transform.h"

namespace salvo {

void Rotate::start() {
    angle = transform().eulerAngles();
}

void Rotate::update() {
    angle.y += static_cast<float>(engine().clock().deltaTime()) * DegreesPerSecond;
    transform().setEulerAngles(angle);
}

}  // namespace salvo
