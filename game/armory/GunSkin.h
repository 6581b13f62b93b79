#pragma once
// The level designer's record of one gun's skins: the renderer of the gun's model (its shared material
// takes the skin), and per skin its texture, price in cash and name. The skin screen holds one per gun;
// the index is the gun number, as in gun selection.

#include <string>

#include "engine/handle/List.h"
#include "engine/handle/Ref.h"
#include "engine/render/AssetName.h"
#include "engine/render/Renderer.h"
#include "engine/scene/TypeBuilder.h"

namespace salvo {

struct GunSkin {
    Ref<Renderer> GunTexture;
    List<TextureName> Skins;
    List<int> skinPrice;
    List<std::string> SkinName;

    static void describe(RecordBuilder<GunSkin>& record) {
        record.field("GunTexture", &GunSkin::GunTexture)
            .field("Skins", &GunSkin::Skins)
            .field("skinPrice", &GunSkin::skinPrice)
            .field("SkinName", &GunSkin::SkinName);
    }
};

}  // namespace salvo
