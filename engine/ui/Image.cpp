/*
 * Applies changes to an image's sprites, fill and colour. Each setter drops a value equal to the
 * current one, refuses an unusable one with a fault report, and only then stores and traces it, so
 * the trace holds real changes alone.
 */
#include "engine/ui/Image.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "engine/render/AssetSystem.h"
#include "engine/ui/WidgetChange.h"

namespace salvo {

bool Image::declared(const SpriteName& sprite, const char* field) const {
    // A name can be checked only once the image is placed in an engine with an asset system;
    // before that it is accepted as it is.
    const AssetSystem* assets = placed() ? AssetSystem::of(engine()) : nullptr;
    if (sprite.empty() || assets == nullptr || assets->sprites().contains(sprite.str())) {
        return true;
    }
    reportWidgetFault(*this, fmt::format("{} '{}' is not a sprite declared in {}; unchanged", field,
                                         sprite.str(), SpriteLibrary::FileName));
    return false;
}

void Image::setSprite(const SpriteName& sprite) {
    if (sprite == sprite_ || !declared(sprite, "sprite")) {
        return;
    }
    sprite_ = sprite;
    traceWidgetChange(*this, "widget.image", "sprite", sprite_.str());
}

void Image::setOverrideSprite(const SpriteName& sprite) {
    if (sprite == overrideSprite_ || !declared(sprite, "override sprite")) {
        return;
    }
    overrideSprite_ = sprite;
    traceWidgetChange(*this, "widget.image", "overrideSprite",
                      overrideSprite_.empty() ? Json(nullptr) : Json(overrideSprite_.str()));
}

float Image::fillAmount() const {
    return std::clamp(fillAmount_, 0.f, 1.f);
}

void Image::setFillAmount(float amount) {
    // Tested before the clamp, which would let NaN through.
    if (std::isnan(amount)) {
        reportWidgetFault(*this, "the fill amount must be a number, not NaN; unchanged");
        return;
    }
    const float clamped = std::clamp(amount, 0.f, 1.f);
    // Compares with the clamped reading: a stored 1.5 reads as 1, so setting 1 replaces the raw
    // 1.5 but traces nothing.
    if (clamped == fillAmount()) {
        fillAmount_ = clamped;
        return;
    }
    fillAmount_ = clamped;
    traceWidgetChange(*this, "widget.image", "fillAmount", fillAmount_);
}

void Image::setColor(const Color& color) {
    if (color == color_) {
        return;
    }
    color_ = color;
    traceWidgetChange(*this, "widget.image", "color", FieldTraits<Color>::write(color_));
}

}  // namespace salvo
