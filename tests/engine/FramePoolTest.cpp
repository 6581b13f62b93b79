#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/core/Random.h"
#include "engine/routine/FramePool.h"

namespace salvo::testing {
namespace {

std::uintptr_t address(const void* block) {
    return reinterpret_cast<std::uintptr_t>(block);
}

// What the pool is for: the frames of a crowd's routines, made one after another, sit side by side, each
// on a line's boundary, so a pass over them reads every line it fetches.
TEST(FramePool, FramesOfOneSizeSitSideBySideOnLines) {
    for (const std::size_t size :
         {std::size_t{1}, std::size_t{64}, std::size_t{65}, std::size_t{200}, FramePool::LargestBlock}) {
        const FramePool::Owner owner;
        const std::size_t stride =
            (size + FramePool::LineSize - 1) / FramePool::LineSize * FramePool::LineSize;
        // As many as fit one slab, so that every pair is next to each other.
        const std::size_t count = (FramePool::SlabSize - FramePool::LineSize) / stride;
        std::vector<void*> blocks;
        for (std::size_t i = 0; i < count; ++i) {
            blocks.push_back(FramePool::allocate(&owner.pool(), size));
            EXPECT_EQ(address(blocks.back()) % FramePool::LineSize, 0u) << size;
        }
        for (std::size_t i = 1; i < count; ++i) {
            ASSERT_EQ(address(blocks[i]) - address(blocks[i - 1]), stride) << size << " #" << i;
        }
        for (void* block : blocks) {
            FramePool::deallocate(block, size);
        }
        EXPECT_EQ(owner.pool().live(), 0u);
    }
}

// Frames of every size, pooled and too large for the pool, made and ended in any order: none shares
// memory with another, and a block handed back serves the next frame of its size whole.
TEST(FramePool, FramesOfEverySizeKeepApartThroughChurn) {
    const FramePool::Owner owner;
    Random random(11);
    struct Made {
        unsigned char* block;
        std::size_t size;
        unsigned char fill;
    };
    std::vector<Made> made;
    const auto make = [&](unsigned char fill) {
        const auto size = static_cast<std::size_t>(random.range(1, 1500));
        auto* block = static_cast<unsigned char*>(FramePool::allocate(&owner.pool(), size));
        ASSERT_EQ(address(block) % FramePool::LineSize, 0u) << size;
        std::memset(block, fill, size);
        made.push_back({block, size, fill});
    };
    for (int i = 0; i < 2000; ++i) {
        make(static_cast<unsigned char>(i));
    }
    for (std::size_t i = 0; i < made.size(); i += 2) {
        FramePool::deallocate(made[i].block, made[i].size);
        made[i].block = nullptr;
    }
    std::erase_if(made, [](const Made& m) { return m.block == nullptr; });
    for (int i = 0; i < 1000; ++i) {
        make(static_cast<unsigned char>(i * 7));
    }
    std::size_t pooled = 0;
    for (const Made& m : made) {
        for (std::size_t b = 0; b < m.size; ++b) {
            ASSERT_EQ(m.block[b], m.fill) << "a frame of " << m.size << " bytes, at byte " << b;
        }
        pooled += m.size <= FramePool::LargestBlock ? 1 : 0;
    }
    EXPECT_EQ(owner.pool().live(), pooled);
    for (const Made& m : made) {
        FramePool::deallocate(m.block, m.size);
    }
    EXPECT_EQ(owner.pool().live(), 0u);
}

// The pool stays while a frame of it is alive, whoever goes first; a frame made with no pool has one of its
// own. Under the sanitizers, a pool that went too early or never went is reported.
TEST(FramePool, APoolLastsUntilItsOwnerAndItsLastFrameAreGone) {
    void* kept = nullptr;
    {
        const FramePool::Owner owner;
        kept = FramePool::allocate(&owner.pool(), 100);
    }
    std::memset(kept, 0x5a, 100);
    FramePool::deallocate(kept, 100);

    void* alone = FramePool::allocate(nullptr, 64);
    std::memset(alone, 0x5a, 64);
    FramePool::deallocate(alone, 64);
}

}  // namespace
}  // namespace salvo::testing
