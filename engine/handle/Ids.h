#pragma once
// Small generational ids for scene objects and components: a slot index plus the generation the slot had
// when the thing was made, so an id kept after its object is gone can never reach the slot's next tenant.

#include <cstdint>

namespace salvo {

// Generation 0 never names a live thing; it is the empty id.
// LocalGeneration marks an id inside a prototype (a parsed scene or template not yet in a world): its index
// is the position of the object in the prototype, not a world slot.
inline constexpr std::uint32_t LocalGeneration = 0xFFFFFFFFu;

struct ObjectId {
    std::uint32_t index = 0;
    std::uint32_t generation = 0;

    bool empty() const { return generation == 0; }
    bool local() const { return generation == LocalGeneration; }
    friend bool operator==(const ObjectId&, const ObjectId&) = default;
};

struct ComponentId {
    std::uint32_t index = 0;
    std::uint32_t generation = 0;

    bool empty() const { return generation == 0; }
    bool local() const { return generation == LocalGeneration; }
    friend bool operator==(const ComponentId&, const ComponentId&) = default;
};

}  // namespace salvo
