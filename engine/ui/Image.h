#pragma once
// An on-screen image: a sprite by name, an override sprite that replaces it while set (a sound button's
// face), and a fill amount from 0 to 1 (a gun's stat bar). Each actual change is traced as "widget.image".

#include "engine/render/AssetName.h"
#include "engine/render/Color.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/TypeBuilder.h"

namespace salvo {

class Image : public Behaviour {
  public:
    const SpriteName& sprite() const { return sprite_; }
    // Sprite names are checked against the declared sprites (when the engine has an asset system): an
    // undeclared one is an error line and nothing changes. An empty name is no sprite.
    void setSprite(const SpriteName& sprite);
    // Empty when none is set.
    const SpriteName& overrideSprite() const { return overrideSprite_; }
    void setOverrideSprite(const SpriteName& sprite);
    void clearOverrideSprite() { setOverrideSprite({}); }
    // What the image shows: the override sprite while one is set, else its sprite.
    const SpriteName& activeSprite() const { return overrideSprite_.empty() ? sprite_ : overrideSprite_; }

    // Always within [0, 1]; values from a scene file outside it read clamped.
    float fillAmount() const;
    // Clamped into [0, 1]; a value that is not a number is an error line and nothing changes.
    void setFillAmount(float amount);

    const Color& color() const { return color_; }
    void setColor(const Color& color);

    static void describe(TypeBuilder<Image>& type) {
        type.field("sprite", &Image::sprite_)
            .field("overrideSprite", &Image::overrideSprite_)
            .field("fillAmount", &Image::fillAmount_)
            .field("color", &Image::color_);
    }

  private:
    bool declared(const SpriteName& sprite, const char* field) const;

    SpriteName sprite_;
    SpriteName overrideSprite_;
    float fillAmount_ = 1.f;
    Color color_;
};

}  // namespace salvo
