#pragma once
// The bytes of a built navigation mesh as Detour lays them out (one tile), in memory from Detour's own
// allocator so that a Detour mesh can take them over. The cache stores and reads these bytes; before any
// are handed to Detour, problem() checks that they are what Detour expects, since Detour reads its tile
// data without bounds checks and a damaged file would otherwise crash the game.

#include <cstddef>
#include <span>
#include <string>

namespace salvo {

class NavMeshBlob {
  public:
    NavMeshBlob() = default;
    // Takes memory that came from dtAlloc (as dtCreateNavMeshData returns it).
    static NavMeshBlob adopt(unsigned char* data, std::size_t size);
    static NavMeshBlob copyOf(std::span<const std::byte> bytes);

    NavMeshBlob(const NavMeshBlob&) = delete;
    NavMeshBlob& operator=(const NavMeshBlob&) = delete;
    NavMeshBlob(NavMeshBlob&& other) noexcept;
    NavMeshBlob& operator=(NavMeshBlob&& other) noexcept;
    ~NavMeshBlob();

    bool empty() const { return data_ == nullptr; }
    std::size_t size() const { return size_; }
    const unsigned char* data() const { return data_; }
    std::span<const std::byte> bytes() const { return {reinterpret_cast<const std::byte*>(data_), size_}; }
    // Hands the memory over (to a Detour mesh that frees it with dtFree).
    unsigned char* release();

    // Why these bytes are not a single Detour tile that is safe to load (header, sizes of every section,
    // and every index inside them), or empty when they are.
    std::string problem() const;

  private:
    unsigned char* data_ = nullptr;
    std::size_t size_ = 0;
};

}  // namespace salvo
