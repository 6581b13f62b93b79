#pragma once
// The stand-in for a mesh renderer: it draws nothing in the headless engine, but it names the shared
// material its object is drawn with, which is how scripts re-skin a model ("_MainTex" of a gun).

#include "engine/render/AssetName.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/TypeBuilder.h"

namespace salvo {

class Material;

class Renderer : public Behaviour {
  public:
    const MaterialName& sharedMaterialName() const { return sharedMaterial_; }
    // The material every renderer of that name shares. Throws MissingReference when the renderer names
    // none, or one the content does not declare (the hook boundary turns it into one error line).
    Material& sharedMaterial() const;
    // The same, or null.
    Material* findSharedMaterial() const;
    // Draws with another shared material; an empty name for none. An undeclared name is an error line
    // and nothing changes.
    void setSharedMaterial(const MaterialName& material);

    static void describe(TypeBuilder<Renderer>& type) {
        type.field("sharedMaterial", &Renderer::sharedMaterial_);
    }

  private:
    MaterialName sharedMaterial_;
};

}  // namespace salvo
