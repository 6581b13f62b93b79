#include "kits/player/MouseLook.h"

#include "engine/runtime/Engine.h"
#include "engine/store/PreferenceStore.h"

namespace salvo {

void MouseLook::start() {
    const float stored = engine().store().getFloat(SensitivityKey, 0.f);
    sensitivity = stored;
    sensitivityAmount = stored;
}

}  // namespace salvo
