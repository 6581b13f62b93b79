#pragma once
// Collision layers: every scene object sits on one layer (0 to 31, GameObject::layer), and physics queries
// and the layer collision matrix select layers by a 32-bit mask with one bit per layer.

#include <cstdint>

namespace salvo {

using LayerMask = std::uint32_t;

inline constexpr int LayerCount = 32;
inline constexpr LayerMask AllLayers = 0xFFFFFFFFu;
inline constexpr LayerMask NoLayers = 0u;

// The mask of one layer; the layer must be 0 to 31.
constexpr LayerMask layerBit(int layer) {
    return LayerMask{1} << static_cast<unsigned>(layer);
}

constexpr bool validLayer(int layer) {
    return layer >= 0 && layer < LayerCount;
}

}  // namespace salvo
