/*
 * Adds three text behaviours to the registry under fixed strings, which have to stay equal to
 * those in the scenes.
 */
#include "game/frontend/FrontendTypes.h"

#include "engine/reflect/TypeRegistry.h"
#include "game/frontend/AnimatedDailog.h"
#include "game/frontend/TextPosition.h"
#include "game/frontend/TextScramble.h"

namespace salvo {

void registerFrontendTypes(TypeRegistry& types) {
    types.add<AnimatedDailog>("AnimatedDailog");
    types.add<TextScramble>("TextScramble");
    types.add<TextPosition>("TextPosition");
}

}  // namespace salvo
