#pragma once
// The player's cash purse under "Cash" in the preference store. Every change reads the stored value and
// writes the new one at once. Sums saturate at the 32-bit limits instead of wrapping, so a huge score or
// price can never turn a full purse negative (or an empty one full).

#include <cstdint>

namespace salvo {

class PreferenceStore;

namespace Purse {

// The stored cash; `defaultCash` when the key is absent (0 for most readers, 1000 for the main menu).
int balance(const PreferenceStore& store, int defaultCash = 0);

// Adds `amount` (which may be negative) to the stored cash, writes it, and returns the new balance.
int add(PreferenceStore& store, int amount, int defaultCash = 0);

// Takes `price` from the stored cash, writes it, and returns the new balance. Whether the player can
// afford it is the caller's check.
int spend(PreferenceStore& store, int price, int defaultCash = 0);

// The sum clamped to [INT32_MIN, INT32_MAX].
std::int32_t saturatingAdd(std::int32_t a, std::int32_t b);
std::int32_t saturatingSubtract(std::int32_t a, std::int32_t b);

}  // namespace Purse
}  // namespace salvo
