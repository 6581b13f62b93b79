#pragma once
// An on-screen text: timers, kill counts, cash, stories and prices. Scripts set the string; each actual
// change is traced as "widget.text".

#include <string>

#include "engine/render/Color.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/TypeBuilder.h"

namespace salvo {

class Text : public Behaviour {
  public:
    const std::string& text() const { return text_; }
    void setText(std::string text);
    // Whether markup such as <color=red> in the string is drawn as style rather than shown.
    bool richText() const { return richText_; }
    void setRichText(bool richText);
    const Color& color() const { return color_; }
    void setColor(const Color& color);

    static void describe(TypeBuilder<Text>& type) {
        type.field("text", &Text::text_).field("richText", &Text::richText_).field("color", &Text::color_);
    }

  private:
    std::string text_;
    bool richText_ = true;
    Color color_;
};

}  // namespace salvo
