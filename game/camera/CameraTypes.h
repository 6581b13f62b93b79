#pragma once
// Registers the player camera's behaviours ("CameraControl") so scenes can name them.

namespace salvo {

class TypeRegistry;

void registerCameraTypes(TypeRegistry& types);

}  // namespace salvo
