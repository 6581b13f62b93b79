#include "engine/scene/ComponentPool.h"

#include <algorithm>
#include <new>

#include "engine/core/Sanitizers.h"

namespace salvo {

namespace {

constexpr std::size_t BlockAlignment = 16;

constexpr bool EachBlockApart = AddressSanitized;

}  // namespace

ComponentPool::Owner::Owner(std::size_t blockSize) : pool_(new ComponentPool(blockSize)) {}

ComponentPool::Owner::~Owner() {
    pool_->owned_ = false;
    pool_->releaseIfUnused();
}

ComponentPool::ComponentPool(std::size_t blockSize)
    : blockSize_((std::max(blockSize, sizeof(FreeBlock)) + BlockAlignment - 1) / BlockAlignment *
                 BlockAlignment) {}

ComponentPool::~ComponentPool() = default;

void ComponentPool::releaseIfUnused() {
    if (!owned_ && live_ == 0) {
        delete this;
    }
}

void ComponentPool::grow() {
    const std::size_t blocks = nextChunkBlocks_;
    nextChunkBlocks_ = std::min(nextChunkBlocks_ * 2, MaxChunkBlocks);
    // operator new[] of bytes is aligned for any fundamental type (16 bytes here), and every block is a
    // multiple of that.
    auto chunk = std::make_unique_for_overwrite<std::byte[]>(blocks * blockSize_);
    // Threaded back to front, so the chunk hands out its blocks in address order.
    for (std::size_t i = blocks; i-- > 0;) {
        auto* block = new (chunk.get() + i * blockSize_) FreeBlock{free_};
        free_ = block;
    }
    chunks_.push_back(std::move(chunk));
}

void* ComponentPool::allocate() {
    if constexpr (EachBlockApart) {
        void* block = ::operator new (blockSize_, std::align_val_t{BlockAlignment});
        ++live_;
        return block;
    }
    if (free_ == nullptr) {
        grow();
    }
    FreeBlock* block = free_;
    free_ = block->next;
    ++live_;
    return block;
}

void ComponentPool::deallocate(void* block) {
    if constexpr (EachBlockApart) {
        ::operator delete (block, std::align_val_t{BlockAlignment});
    } else {
        free_ = new (block) FreeBlock{free_};
    }
    --live_;
    releaseIfUnused();
}

}  // namespace salvo
