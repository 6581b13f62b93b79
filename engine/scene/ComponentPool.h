#pragma once
// Where the components of one type live: blocks of one size carved from chunks, so that the behaviours of
// a type sit side by side in memory and a frame pass that calls them in scene order walks memory mostly
// in order (one heap block each, the pass would wait on memory for every one of a large level).
//
// A component made in a pool (new (pool) T) names it in front of itself, and deleting it hands the block
// back (Component's operator delete).
// The pool lives as long as its owner (the type's factory) or its last block, whichever is later: a parsed
// scene can keep components after the types are gone. Main thread only, like the rest of the world.
//
// Under AddressSanitizer every block is a heap block of its own, so a use after free is still caught.

#include <cstddef>
#include <memory>
#include <vector>

namespace salvo {

class ComponentPool {
  public:
    // The factory's share of the pool; the pool goes once this and every block are gone.
    class Owner {
      public:
        explicit Owner(std::size_t blockSize);
        Owner(const Owner&) = delete;
        Owner& operator=(const Owner&) = delete;
        ~Owner();
        ComponentPool& pool() const { return *pool_; }

      private:
        ComponentPool* pool_;
    };

    ComponentPool(const ComponentPool&) = delete;
    ComponentPool& operator=(const ComponentPool&) = delete;

    // The block a component of that size needs, with the word in front of it that names its pool.
    static constexpr std::size_t blockFor(std::size_t componentSize) {
        return componentSize + 2 * sizeof(void*);
    }

    // Memory for one block of the pool's size, aligned for any component (16 bytes).
    void* allocate();
    void deallocate(void* block);

    std::size_t blockSize() const { return blockSize_; }
    std::size_t live() const { return live_; }

  private:
    explicit ComponentPool(std::size_t blockSize);
    ~ComponentPool();
    void grow();
    void releaseIfUnused();

    struct FreeBlock {
        FreeBlock* next;
    };
    // The largest chunk, in blocks: a type with a few components keeps a few blocks, one of a crowd
    // grows to chunks of this many (some tens of kilobytes).
    static constexpr std::size_t MaxChunkBlocks = 256;

    std::size_t blockSize_;
    std::size_t nextChunkBlocks_ = 4;
    std::vector<std::unique_ptr<std::byte[]>> chunks_;
    FreeBlock* free_ = nullptr;
    std::size_t live_ = 0;
    bool owned_ = true;
};

}  // namespace salvo
