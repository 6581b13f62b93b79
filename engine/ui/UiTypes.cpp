/*
 * Puts the five widget components in a type registry under the names scene files use, so changing
 * a string here breaks scenes that hold it.
 */
#include "engine/ui/UiTypes.h"

#include "engine/scene/TypeBuilder.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/WidgetLayout.h"

namespace salvo {

void registerUiTypes(TypeRegistry& types) {
    types.add<Text>("Text");
    types.add<Image>("Image");
    types.add<Slider>("Slider");
    types.add<Button>("Button");
    types.add<WidgetLayout>("WidgetLayout");
}

}  // namespace salvo
