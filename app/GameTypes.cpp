#include "app/GameTypes.h"

#include "game/demo/DemoTypes.h"

namespace salvo {

void registerAllTypes(TypeRegistry& types) {
    registerDemoTypes(types);
}

}  // namespace salvo
