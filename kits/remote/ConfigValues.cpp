/*
 * Parses a JSON object into settings and reads them back by key and type. parseConfig either fills
 * the values or reports a failure with a detail text, and the getters all look up through find. A
 * missing key, a wrong type or a number that doesn't fit gives the caller's default, so reading a
 * setting never reports an error.
 */
#include "kits/remote/ConfigValues.h"

#include <fmt/format.h>

#include <cmath>
#include <cstdint>
#include <limits>

namespace salvo {

// The pointer leads into values_ itself, so it must not be kept past a change to them.
const nlohmann::json* ConfigValues::find(std::string_view key) const {
    const auto found = values_.find(key);
    return found == values_.end() ? nullptr : &*found;
}

bool ConfigValues::getBool(std::string_view key, bool defaultValue) const {
    const nlohmann::json* value = find(key);
    return value != nullptr && value->is_boolean() ? value->get<bool>() : defaultValue;
}

int ConfigValues::getInt(std::string_view key, int defaultValue) const {
    const nlohmann::json* value = find(key);
    if (value == nullptr) {
        return defaultValue;
    }
    // The unsigned case comes first because the library's is_number_integer is true for unsigned
    // numbers too, and a huge one read as signed would wrap: 18446744073709551615 would become -1
    // and pass the range test.
    if (value->is_number_unsigned()) {
        const auto number = value->get<std::uint64_t>();
        return number <= static_cast<std::uint64_t>(std::numeric_limits<int>::max())
                   ? static_cast<int>(number)
                   : defaultValue;
    }
    if (value->is_number_integer()) {
        const auto number = value->get<std::int64_t>();
        return number >= std::numeric_limits<int>::min() && number <= std::numeric_limits<int>::max()
                   ? static_cast<int>(number)
                   : defaultValue;
    }
    // Numbers written with a fraction or exponent end here, so 1.0 and 1e3 give the default rather
    // than being rounded.
    return defaultValue;
}

float ConfigValues::getFloat(std::string_view key, float defaultValue) const {
    const nlohmann::json* value = find(key);
    // Whole numbers are accepted as well, so a setting written as 2 reads as 2.0.
    if (value == nullptr || !value->is_number()) {
        return defaultValue;
    }
    const auto number = value->get<double>();
    // A double beyond float's range would turn into infinity, which no caller expects from a setting.
    if (!std::isfinite(number) ||
        std::fabs(number) > static_cast<double>(std::numeric_limits<float>::max())) {
        return defaultValue;
    }
    return static_cast<float>(number);
}

std::string ConfigValues::getString(std::string_view key, std::string defaultValue) const {
    const nlohmann::json* value = find(key);
    return value != nullptr && value->is_string() ? value->get<std::string>() : std::move(defaultValue);
}

ParsedConfig parseConfig(std::string_view text) {
    ParsedConfig parsed;
    // The JSON library takes a NUL byte for the end of the text and would ignore what follows it.
    if (const std::size_t nul = text.find('\0'); nul != std::string_view::npos) {
        parsed.failure = FetchFailure::NotJson;
        parsed.detail = fmt::format("not JSON: a NUL byte at byte {}", nul + 1);
        return parsed;
    }
    nlohmann::json document;
    try {
        document = nlohmann::json::parse(text);
    } catch (const nlohmann::json::exception& e) {
        parsed.failure = FetchFailure::NotJson;
        parsed.detail = std::string("not JSON: ") + e.what();
        return parsed;
    }
    // Valid JSON such as a list or a bare number has no keys to look up, so it is refused with its
    // own failure kind.
    if (!document.is_object()) {
        parsed.failure = FetchFailure::NotObject;
        parsed.detail = std::string("a JSON ") + document.type_name() + ", not an object";
        return parsed;
    }
    parsed.values.values_ = std::move(document);
    return parsed;
}

}  // namespace salvo
