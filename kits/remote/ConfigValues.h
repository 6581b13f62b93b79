#pragma once
// The configuration the game reads remote switches from (the advert switch among them): a flat set of
// key -> value parsed from a JSON object. A missing key or a value of another type reads as the default.

#include <cstddef>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "kits/remote/FetchResult.h"

namespace salvo {

struct ParsedConfig;

class ConfigValues {
  public:
    ConfigValues() : values_(nlohmann::json::object()) {}

    bool getBool(std::string_view key, bool defaultValue) const;
    // Only a JSON integer within the range of int; 3.0 or "3" read as the default.
    int getInt(std::string_view key, int defaultValue) const;
    // Any finite JSON number, integers included.
    float getFloat(std::string_view key, float defaultValue) const;
    std::string getString(std::string_view key, std::string defaultValue) const;

    bool contains(std::string_view key) const { return find(key) != nullptr; }
    std::size_t size() const { return values_.size(); }

  private:
    friend ParsedConfig parseConfig(std::string_view text);

    const nlohmann::json* find(std::string_view key) const;

    nlohmann::json values_;
};

struct ParsedConfig {
    ConfigValues values;  // empty unless failure is None
    FetchFailure failure = FetchFailure::None;
    std::string detail;
};

// The text must be one JSON object; anything else is NotJson or NotObject with the reason.
ParsedConfig parseConfig(std::string_view text);

}  // namespace salvo
