#pragma once
// What every on-screen widget does when the game or the player changes it: one trace event per actual
// change ("widget.text", "widget.image", ...: object, field, new value), and one error line for a bad
// value from game code. Widgets that are not placed in a world change silently.

#include <string>
#include <string_view>

#include "engine/reflect/TypeInfo.h"

namespace salvo {

class Component;

void traceWidgetChange(const Component& widget, std::string_view kind, std::string_view field, Json value);
void reportWidgetFault(const Component& widget, std::string_view text);

}  // namespace salvo
