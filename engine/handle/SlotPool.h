#pragma once
// Generational slots for things that handles name: the world's objects and components, the routine
// frames. A thing's id is its slot index plus the generation the slot had when the thing was put there;
// freeing the slot moves its generation on, so an id kept after its thing is gone never reaches the slot's
// next tenant. Slots are reused most recently freed first; indices stay stable while the pool grows.

#include <cstdint>
#include <utility>
#include <vector>

#include "engine/handle/Ids.h"

namespace salvo {

// Id is any {index, generation} pair of 32-bit numbers (ObjectId, ComponentId, RoutineHandle).
template <class T, class Id>
class SlotPool {
  public:
    // Takes a free slot (a fresh T in it) and returns its id; fill it through at().
    Id acquire() {
        std::uint32_t index = 0;
        if (!free_.empty()) {
            index = free_.back();
            free_.pop_back();
        } else {
            index = static_cast<std::uint32_t>(slots_.size());
            slots_.emplace_back();
        }
        Slot& slot = slots_[index];
        slot.live = true;
        ++live_;
        return Id{index, slot.generation};
    }

    // The thing the id names; null when it is gone, was never here, or the id is empty.
    T* find(Id id) { return const_cast<T*>(std::as_const(*this).find(id)); }
    // A slot's generation is never 0 and, while the slot is free, is the one its next tenant will get:
    // no id handed out matches a free slot, so the generation alone tells a live thing (a hot lookup,
    // for every hook call and routine resume).
    const T* find(Id id) const {
        if (id.index >= slots_.size()) {
            return nullptr;
        }
        const Slot& slot = slots_[id.index];
        return slot.generation == id.generation ? &slot.value : nullptr;
    }
    bool contains(Id id) const {
        return id.index < slots_.size() && slots_[id.index].generation == id.generation;
    }
    // The thing in a live slot, by the index of its id (for an owner that already checked it).
    T& at(std::uint32_t index) { return slots_[index].value; }
    const T& at(std::uint32_t index) const { return slots_[index].value; }
    // The id of the thing in a live slot, by its index.
    Id idAt(std::uint32_t index) const { return Id{index, slots_[index].generation}; }
    T& at(Id id) { return at(id.index); }
    const T& at(Id id) const { return at(id.index); }

    // Frees the id's slot and hands back what was in it, so the caller decides when it is destroyed (after
    // the slot is free, nothing can reach it by its id any more). Does nothing for an id that is gone.
    T release(Id id) {
        if (find(id) == nullptr) {
            return T{};
        }
        Slot& slot = slots_[id.index];
        T value = std::exchange(slot.value, T{});
        slot.live = false;
        // Generation 0 is the empty id and the top value marks prototype-local ids: neither is handed out.
        ++slot.generation;
        if (slot.generation == 0 || slot.generation == LocalGeneration) {
            slot.generation = 1;
        }
        free_.push_back(id.index);
        --live_;
        return value;
    }

    // Live things.
    std::size_t size() const { return live_; }
    // Empties the pool at once, destroying in slot order.
    void clear() {
        slots_.clear();
        free_.clear();
        live_ = 0;
    }

    // Visits every live thing in slot order.
    template <class Fn>
    void forEach(Fn&& fn) {
        for (Slot& slot : slots_) {
            if (slot.live) {
                fn(slot.value);
            }
        }
    }
    template <class Fn>
    void forEach(Fn&& fn) const {
        for (const Slot& slot : slots_) {
            if (slot.live) {
                fn(slot.value);
            }
        }
    }

  private:
    struct Slot {
        T value{};
        std::uint32_t generation = 1;
        bool live = false;
    };
    std::vector<Slot> slots_;
    std::vector<std::uint32_t> free_;
    std::size_t live_ = 0;
};

}  // namespace salvo
