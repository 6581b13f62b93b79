#pragma once
// The rendering components scene files may name (the renderer that holds a shared material). The asset
// system that owns sprites, textures and materials is added to the engine beside them.

namespace salvo {

class TypeRegistry;

void registerRenderTypes(TypeRegistry& types);

}  // namespace salvo
