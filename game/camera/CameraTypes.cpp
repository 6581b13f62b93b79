/*
 * Ties the scene name "CameraControl" to its class in the caller's registry.
 */
#include "game/camera/CameraTypes.h"

#include "engine/scene/TypeBuilder.h"
#include "game/camera/CameraControl.h"

namespace salvo {

void registerCameraTypes(TypeRegistry& types) {
    types.add<CameraControl>("CameraControl");
}

}  // namespace salvo
