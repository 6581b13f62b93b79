/*
 * Turns a widget's change into a trace event, and a bad value into an error line, each carrying
 * the object's name.
 */
#include "engine/ui/WidgetChange.h"

#include <fmt/format.h>

#include "engine/runtime/Engine.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"

namespace salvo {

void traceWidgetChange(const Component& widget, std::string_view kind, std::string_view field, Json value) {
    // The placed test comes first, since the engine is reached through the widget; with tracing
    // off, no event is built.
    if (!widget.placed() || !widget.engine().tracing()) {
        return;
    }
    widget.engine().trace(
        kind, {{"object", widget.gameObject().name()}, {"field", field}, {"value", std::move(value)}});
}

void reportWidgetFault(const Component& widget, std::string_view text) {
    if (!widget.placed()) {
        return;
    }
    widget.engine().log().error(
        fmt::format("{} on '{}': {}", widget.typeInfo().name(), widget.gameObject().name(), text));
}

}  // namespace salvo
