/*
 * Hands out line-aligned blocks by size class: first from the class's free list, then carved from
 * its newest slab, then from a new slab. Each slab's header points to its pool, which is how a
 * returned block finds its free list. The pool deletes itself once its owner is gone and no block
 * is out.
 */
#include "engine/routine/FramePool.h"

#include <cstdint>
#include <new>

#include "engine/core/Sanitizers.h"

namespace salvo {

FramePool::Owner::Owner() : pool_(new FramePool) {}

FramePool::Owner::~Owner() {
    pool_->owned_ = false;
    pool_->releaseIfUnused();
}

FramePool::~FramePool() {
    for (void* slab : slabs_) {
        unpoisonMemory(slab, SlabSize);
        ::operator delete (slab, std::align_val_t{SlabSize});
    }
}

void* FramePool::allocate(FramePool* pool, std::size_t size) {
    if (size > LargestBlock) {
        return ::operator new (size, std::align_val_t{LineSize});
    }
    if (pool == nullptr) {
        pool = new FramePool;
        // No owner holds this pool, so returning its only block deletes it.
        pool->owned_ = false;
    }
    return pool->take(classOf(size));
}

void FramePool::deallocate(void* block, std::size_t size) {
    if (size > LargestBlock) {
        ::operator delete (block, size, std::align_val_t{LineSize});
        return;
    }
    // Blocks start past the slab's first line, so rounding down never lands on another slab.
    const std::size_t intoSlab = reinterpret_cast<std::uintptr_t>(block) & (SlabSize - 1);
    std::byte* const slab = static_cast<std::byte*>(block) - intoSlab;
    std::launder(reinterpret_cast<Slab*>(slab))->pool->give(block, classOf(size));
}

// Under AddressSanitizer everything of a slab but its header is poisoned while the pool holds it: a free
// block is opened only to follow its link.
void* FramePool::take(std::size_t sizeClass) {
    // A 100-byte frame is class 1, so it gets (1 + 1) * 64 = 128 bytes.
    const std::size_t blockSize = (sizeClass + 1) * LineSize;
    if (FreeBlock* block = free_[sizeClass]) {
        unpoisonMemory(block, blockSize);
        free_[sizeClass] = block->next;
        ++live_;
        return block;
    }
    if (carve_[sizeClass] == nullptr ||
        static_cast<std::size_t>(carveEnd_[sizeClass] - carve_[sizeClass]) < blockSize) {
        // Room for the entry comes first, so push_back cannot throw and lose the new slab.
        slabs_.reserve(slabs_.size() + 1);
        auto* slab = static_cast<std::byte*>(::operator new (SlabSize, std::align_val_t{SlabSize}));
        new (slab) Slab{this};
        poisonMemory(slab + LineSize, SlabSize - LineSize);
        slabs_.push_back(slab);
        carve_[sizeClass] = slab + LineSize;
        carveEnd_[sizeClass] = slab + SlabSize;
    }
    std::byte* block = carve_[sizeClass];
    carve_[sizeClass] += blockSize;
    unpoisonMemory(block, blockSize);
    ++live_;
    return block;
}

void FramePool::give(void* block, std::size_t sizeClass) {
    // The link is written into the block itself, so this must come before the poisoning.
    free_[sizeClass] = new (block) FreeBlock{free_[sizeClass]};
    poisonMemory(block, (sizeClass + 1) * LineSize);
    --live_;
    // This may delete the pool, so no member may be touched afterwards.
    releaseIfUnused();
}

void FramePool::releaseIfUnused() {
    if (!owned_ && live_ == 0) {
        delete this;
    }
}

}  // namespace salvo
