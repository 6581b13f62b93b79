#pragma once
// The game's random numbers: spawn points, spread, loot picks. Seeded explicitly so that a run can be
// replayed, and mapped to ranges by our own code (not the standard distributions, whose results differ
// between standard libraries) so the same seed gives the same run on every build. Wherever only one result
// is possible nothing is drawn, so degenerate ranges do not shift the rest of the sequence.

#include <cstddef>
#include <cstdint>
#include <random>
#include <span>
#include <stdexcept>
#include <vector>

namespace salvo {

class Random {
  public:
    // The whole 64-bit seed is used: it goes into the generator through std::seed_seq, whose mixing the
    // standard fixes exactly.
    explicit Random(std::uint64_t seed);

    // The next raw 32-bit draw; every other call is built from these.
    std::uint32_t nextRaw();

    // Uniform in [0, 1], both ends included. One draw.
    float value() { return unitFromRaw(nextRaw()); }
    // Uniform between a and b, both ends included; a > b is allowed and gives a value in [b, a].
    // a == b returns a without drawing; otherwise one draw.
    float range(float a, float b);
    // Uniform integer in [a, b): b itself is never returned. When b <= a + 1 only a is possible, so a is
    // returned without drawing. Otherwise one or more draws (rejection keeps it free of modulo bias).
    int range(int a, int b);
    // Uniform index in [0, count); a count of 1 gives 0 without drawing. Throws std::out_of_range when
    // count is 0 or above 2^32.
    std::size_t index(std::size_t count);

    // A uniformly chosen element. Throws std::out_of_range on an empty list; the game treats that like
    // any other index error.
    template <class T>
    const T& pick(std::span<const T> items) {
        return items[index(items.size())];
    }
    template <class T>
    const T& pick(const std::vector<T>& items) {
        return pick(std::span<const T>(items));
    }

    // The mappings from one raw draw, exposed so their ends can be checked exactly: raw 0 gives a (or 0),
    // raw 0xFFFFFFFF gives b (or 1), and results never leave [min(a, b), max(a, b)].
    static float unitFromRaw(std::uint32_t raw);
    static float rangeFromRaw(float a, float b, std::uint32_t raw);

  private:
    // Uniform in [0, bound) for 1 <= bound <= 2^32, by rejecting the draws that would make a modulo biased.
    // A bound of 1 draws nothing.
    std::uint32_t below(std::uint64_t bound);

    std::mt19937 engine_;

  public:
    // A stable fingerprint of where the sequence stands (the generator's whole state), for replays.
    std::uint64_t stateHash() const;
};

}  // namespace salvo
