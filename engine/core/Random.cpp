#include "engine/core/Random.h"

#include <algorithm>
#include <sstream>
#include <string>

#include "engine/core/StableHash.h"

namespace salvo {

namespace {

constexpr double RawMax = 4294967295.0;
constexpr std::uint64_t RawCount = std::uint64_t{1} << 32;

std::mt19937 seededEngine(std::uint64_t seed) {
    std::seed_seq sequence{static_cast<std::uint32_t>(seed & 0xFFFFFFFFu),
                           static_cast<std::uint32_t>(seed >> 32)};
    return std::mt19937(sequence);
}

}  // namespace

Random::Random(std::uint64_t seed) : engine_(seededEngine(seed)) {}

std::uint32_t Random::nextRaw() {
    // mt19937's result type may be wider than 32 bits on some platforms, but its values never are.
    return static_cast<std::uint32_t>(engine_());
}

float Random::unitFromRaw(std::uint32_t raw) {
    return static_cast<float>(raw / RawMax);
}

float Random::rangeFromRaw(float a, float b, std::uint32_t raw) {
    const double t = raw / RawMax;
    // Weighted form: t == 0 and t == 1 give exactly a and b, which a + (b - a) * t does not promise.
    const double blended = static_cast<double>(a) * (1.0 - t) + static_cast<double>(b) * t;
    // Rounding to float may step just past an end; the range is closed, so clamp back into it.
    return std::clamp(static_cast<float>(blended), std::min(a, b), std::max(a, b));
}

float Random::range(float a, float b) {
    if (a == b) {
        return a;
    }
    return rangeFromRaw(a, b, nextRaw());
}

int Random::range(int a, int b) {
    if (b <= a) {
        return a;
    }
    const auto span = static_cast<std::uint64_t>(static_cast<std::int64_t>(b) - a);
    return static_cast<int>(a + static_cast<std::int64_t>(below(span)));
}

std::size_t Random::index(std::size_t count) {
    if (count == 0) {
        throw std::out_of_range("Random: cannot pick from an empty list");
    }
    if (static_cast<std::uint64_t>(count) > RawCount) {
        throw std::out_of_range("Random: list too long to pick from");
    }
    return below(count);
}

std::uint32_t Random::below(std::uint64_t bound) {
    if (bound == 1) {
        return 0;
    }
    // The largest multiple of bound that fits in the raw range; draws at or above it would favour the
    // low results, so they are drawn again (at most half of all draws are rejected, usually far fewer).
    const std::uint64_t limit = RawCount - RawCount % bound;
    std::uint64_t raw = nextRaw();
    while (raw >= limit) {
        raw = nextRaw();
    }
    return static_cast<std::uint32_t>(raw % bound);
}

}  // namespace salvo

namespace salvo {

std::uint64_t Random::stateHash() const {
    // The standard's text form of a generator is its whole state, the same on every library.
    std::ostringstream state;
    state << engine_;
    const std::string text = state.str();
    return StableHash().addBytes(text.data(), text.size()).value();
}

}  // namespace salvo
