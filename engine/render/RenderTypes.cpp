/*
 * Puts Renderer into the type registry so scene files can name it.
 */
#include "engine/render/RenderTypes.h"

#include "engine/render/Renderer.h"
#include "engine/scene/TypeBuilder.h"

namespace salvo {

void registerRenderTypes(TypeRegistry& types) {
    types.add<Renderer>("Renderer");
}

}  // namespace salvo
