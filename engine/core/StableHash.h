#pragma once
// A hash that stays the same across runs, builds and machines of one byte order (FNV-1a, 64 bits). The
// navigation cache names its files by it and checks their contents with it, replays compare world states
// by it; std::hash promises neither.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

namespace salvo {

class StableHash {
  public:
    static constexpr std::uint64_t Offset = 0xcbf29ce484222325ull;
    static constexpr std::uint64_t Prime = 0x100000001b3ull;

    StableHash& addBytes(std::span<const std::byte> bytes) {
        for (const std::byte b : bytes) {
            value_ = (value_ ^ static_cast<std::uint64_t>(b)) * Prime;
        }
        return *this;
    }
    StableHash& addBytes(const void* data, std::size_t size) {
        return addBytes(std::span(static_cast<const std::byte*>(data), size));
    }
    // -0 and +0 are the same length or position: they hash alike.
    StableHash& add(float value) {
        const float normal = value == 0.f ? 0.f : value;
        return addBytes(&normal, sizeof normal);
    }
    StableHash& add(std::int64_t value) { return addBytes(&value, sizeof value); }
    StableHash& add(std::uint64_t value) { return addBytes(&value, sizeof value); }
    StableHash& add(int value) { return add(static_cast<std::int64_t>(value)); }

    std::uint64_t value() const { return value_; }

    static std::uint64_t of(std::span<const std::byte> bytes) { return StableHash().addBytes(bytes).value(); }

  private:
    std::uint64_t value_ = Offset;
};

}  // namespace salvo
