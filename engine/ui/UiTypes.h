#pragma once
// The on-screen widgets scene files may name: Text, Image, Slider and Button, and the WidgetLayout that
// places them in a window. The sprites images name are declared in the content and checked by the asset
// system (engine/render/AssetSystem.h).

namespace salvo {

class TypeRegistry;

void registerUiTypes(TypeRegistry& types);

}  // namespace salvo
