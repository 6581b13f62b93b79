/*
 * Draws a random local position once, in awake, and hands a 0.6-second slide towards it to the
 * tween runner. Without a runner it logs an error and starts no slide.
 */
#include "game/frontend/TextPosition.h"

#include "engine/runtime/Engine.h"
#include "engine/scene/GameObject.h"
#include "kits/tween/LocalMove.h"
#include "kits/tween/TweenRunner.h"

namespace salvo {

namespace {

// Whole units from -Reach up to Reach - 1 on each axis.
constexpr int Reach = 150;
constexpr double SlideSeconds = 0.6;

}  // namespace

void TextPosition::awake() {
    // Looked up before any number is drawn, so a missing runner leaves the random sequence
    // untouched.
    TweenRunner* runner = engine().system<TweenRunner>();
    if (runner == nullptr) {
        engine().log().error(gameObject().name() +
                             ": TextPosition needs the tween runner; the text stays put");
        return;
    }
    Random& random = engine().random();
    const int x = random.range(-Reach, Reach);
    const int y = random.range(-Reach, Reach);
    const int z = random.range(-Reach, Reach);
    RandomPos = Vector3{static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)};
    runner->start(localMove(object(), RandomPos, SlideSeconds, false));
}

}  // namespace salvo
