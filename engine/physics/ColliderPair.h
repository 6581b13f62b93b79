#pragma once
// An unordered pair of colliders, the key of ignored pairs and of the contacts the physics system tracks.

#include <cstddef>
#include <cstdint>
#include <functional>

#include "engine/handle/Ids.h"

namespace salvo {

struct ColliderPair {
    ComponentId first;
    ComponentId second;

    // The same two colliders give the same pair in either order.
    static ColliderPair of(ComponentId a, ComponentId b) {
        return key(a) <= key(b) ? ColliderPair{a, b} : ColliderPair{b, a};
    }
    static std::uint64_t key(ComponentId id) { return (std::uint64_t{id.index} << 32) | id.generation; }
    bool involves(ComponentId id) const { return first == id || second == id; }

    friend bool operator==(const ColliderPair&, const ColliderPair&) = default;
};

struct ColliderPairHash {
    std::size_t operator()(const ColliderPair& pair) const {
        const std::uint64_t a = ColliderPair::key(pair.first);
        const std::uint64_t b = ColliderPair::key(pair.second);
        return std::hash<std::uint64_t>{}(a * 0x9E3779B97F4A7C15ull ^ b);
    }
};

}  // namespace salvo
