/*
 * Each setter returns early when the value is equal, so a script setting the same text every frame
 * adds nothing to the trace; the member is assigned first because the trace reads the new value
 * from it.
 */
#include "engine/ui/Text.h"

#include "engine/ui/WidgetChange.h"

namespace salvo {

void Text::setText(std::string text) {
    if (text == text_) {
        return;
    }
    text_ = std::move(text);
    traceWidgetChange(*this, "widget.text", "text", text_);
}

void Text::setRichText(bool richText) {
    if (richText == richText_) {
        return;
    }
    richText_ = richText;
    traceWidgetChange(*this, "widget.text", "richText", richText_);
}

void Text::setColor(const Color& color) {
    if (color == color_) {
        return;
    }
    color_ = color;
    traceWidgetChange(*this, "widget.text", "color", FieldTraits<Color>::write(color_));
}

}  // namespace salvo
