#pragma once
// Where routine frames live. The general heap leaves line-aligned blocks of one line three lines apart,
// so a pass over a crowd's routines, which reads the first line of each frame (its resume pointer and the
// scheduler's record, see Routine.h), would wait on three times the memory it needs. Here the frames of
// one size sit side by side in slabs, each on a line's boundary.
//
// A frame of a behaviour's routine is made in its engine's pool (the routine's promise asks the behaviour
// for it). A block finds its slab's header, and so its pool, by the slab's alignment, so a frame carries
// nothing in front of it. The pool lives as long as its owner (the routine scheduler) or its last block,
// whichever is later: a routine made but never started can outlive its engine. Slabs are kept until the
// pool goes, so a pool holds what its busiest moment needed. Main thread only, like the routines.
//
// Under AddressSanitizer the memory the pool holds is poisoned, so a use of a frame after its end is still
// caught.

#include <array>
#include <cstddef>
#include <vector>

namespace salvo {

class FramePool {
  public:
    static constexpr std::size_t LineSize = 64;         // bytes: every block is whole lines, on a line
    static constexpr std::size_t LargestBlock = 1024;   // bytes; a larger frame is a heap block of its own
    static constexpr std::size_t SlabSize = 16 * 1024;  // bytes, and a slab's alignment

    // The scheduler's share of the pool; the pool goes once this and every block are gone.
    class Owner {
      public:
        Owner();
        Owner(const Owner&) = delete;
        Owner& operator=(const Owner&) = delete;
        ~Owner();
        FramePool& pool() const { return *pool_; }

      private:
        FramePool* pool_;
    };

    FramePool(const FramePool&) = delete;
    FramePool& operator=(const FramePool&) = delete;

    // A block for a frame of `size` bytes, aligned to a line. With no pool (the routine of a component
    // outside any world, which can only be dropped) the block comes from a pool of its own that goes with
    // it.
    static void* allocate(FramePool* pool, std::size_t size);
    // Hands a block back to where it came from; `size` is the one it was allocated with.
    static void deallocate(void* block, std::size_t size);

    // Blocks handed out and not yet back.
    std::size_t live() const { return live_; }

  private:
    static constexpr std::size_t ClassCount = LargestBlock / LineSize;  // one per whole number of lines
    struct FreeBlock {
        FreeBlock* next;
    };
    // What the first line of each slab holds.
    struct Slab {
        FramePool* pool;
    };

    FramePool() = default;
    ~FramePool();
    static std::size_t classOf(std::size_t size) { return (size + LineSize - 1) / LineSize - 1; }
    void* take(std::size_t sizeClass);
    void give(void* block, std::size_t sizeClass);
    void releaseIfUnused();

    std::array<FreeBlock*, ClassCount> free_{};
    // Each class carves new blocks in address order from its newest slab, from carve_ up to carveEnd_.
    std::array<std::byte*, ClassCount> carve_{};
    std::array<std::byte*, ClassCount> carveEnd_{};
    std::vector<void*> slabs_;
    std::size_t live_ = 0;
    bool owned_ = true;
};

}  // namespace salvo
