/*
 * Ties each demo behaviour class to the string it is looked up by. The strings match the class
 * names here, and a scene that uses a name must keep finding it, so renaming one means changing
 * those scenes too.
 */
#include "game/demo/DemoTypes.h"

#include "engine/scene/TypeBuilder.h"
#include "game/demo/DemoHitZone.h"
#include "game/demo/DemoLoader.h"
#include "game/demo/DemoRange.h"
#include "game/demo/DemoScoreboard.h"
#include "game/demo/DemoShell.h"
#include "game/demo/DemoSpotter.h"
#include "game/demo/DemoTarget.h"
#include "game/demo/DemoWanderer.h"
#include "game/demo/DemoZone.h"

namespace salvo {

void registerDemoTypes(TypeRegistry& types) {
    types.add<DemoRange>("DemoRange");
    types.add<DemoShell>("DemoShell");
    types.add<DemoTarget>("DemoTarget");
    types.add<DemoHitZone>("DemoHitZone");
    types.add<DemoScoreboard>("DemoScoreboard");
    types.add<DemoWanderer>("DemoWanderer");
    types.add<DemoZone>("DemoZone");
    types.add<DemoSpotter>("DemoSpotter");
    types.add<DemoLoader>("DemoLoader");
}

}  // namespace salvo
