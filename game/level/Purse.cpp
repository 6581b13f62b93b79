/*
 * Reads and changes the stored cash; add and spend share one path: take the balance, work in 64
 * bits, clamp to 32, then store and return the result.
 */
#include "game/level/Purse.h"

#include <algorithm>
#include <limits>

#include "engine/store/PreferenceStore.h"
#include "game/level/StoredKeys.h"

namespace salvo::Purse {
namespace {

std::int32_t clampToInt32(std::int64_t value) {
    constexpr std::int64_t Low = std::numeric_limits<std::int32_t>::min();
    constexpr std::int64_t High = std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(std::clamp(value, Low, High));
}

}  // namespace

std::int32_t saturatingAdd(std::int32_t a, std::int32_t b) {
    // Widening one operand first keeps the sum exact: 2147483647 + 1 reaches the clamp as
    // 2147483648 and returns as 2147483647.
    return clampToInt32(static_cast<std::int64_t>(a) + b);
}

std::int32_t saturatingSubtract(std::int32_t a, std::int32_t b) {
    return clampToInt32(static_cast<std::int64_t>(a) - b);
}

int balance(const PreferenceStore& store, int defaultCash) {
    return store.getInt(StoredKeys::Cash, defaultCash);
}

int add(PreferenceStore& store, int amount, int defaultCash) {
    const int cash = saturatingAdd(balance(store, defaultCash), amount);
    store.setInt(StoredKeys::Cash, cash);
    return cash;
}

int spend(PreferenceStore& store, int price, int defaultCash) {
    // Nothing stops at zero: a price of 50 against 30 stores -20.
    const int cash = saturatingSubtract(balance(store, defaultCash), price);
    store.setInt(StoredKeys::Cash, cash);
    return cash;
}

}  // namespace salvo::Purse
