#include "engine/render/RenderTypes.h"

#include "engine/scene/TypeBuilder.h"
#include "engine/render/Renderer.h"

namespace salvo {

void registerRenderTypes(TypeRegistry& types) {
    types.add<Renderer>("Renderer");
}

}  // namespace salvo
