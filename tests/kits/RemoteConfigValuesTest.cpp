// Reading typed values out of a remote configuration: which JSON values count as which type, and what a
// wrong type or a missing key gives.

#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "kits/remote/ConfigValues.h"

namespace salvo {
namespace {

ConfigValues sample() {
    const ParsedConfig parsed = parseConfig(R"({
        "flag": true, "off": false, "count": 3, "negative": -7, "huge": 3000000000, "whole": 3.0,
        "ratio": 0.25, "tooBig": 1e300, "name": "desert", "nothing": null, "list": [true], "nested": {"a": 1}
    })");
    EXPECT_EQ(parsed.failure, FetchFailure::None) << parsed.detail;
    return parsed.values;
}

TEST(RemoteConfigValues, BoolsAreOnlyJsonBooleans) {
    const ConfigValues values = sample();
    EXPECT_TRUE(values.getBool("flag", false));
    EXPECT_FALSE(values.getBool("off", true));
    for (const char* key : {"count", "name", "nothing", "list", "nested", "absent"}) {
        SCOPED_TRACE(key);
        EXPECT_TRUE(values.getBool(key, true));
        EXPECT_FALSE(values.getBool(key, false));
    }
}

TEST(RemoteConfigValues, IntsAreJsonIntegersInRange) {
    const ConfigValues values = sample();
    EXPECT_EQ(values.getInt("count", 0), 3);
    EXPECT_EQ(values.getInt("negative", 0), -7);
    for (const char* key : {"huge", "whole", "ratio", "flag", "name", "absent"}) {
        SCOPED_TRACE(key);
        EXPECT_EQ(values.getInt(key, 11), 11);
    }
}

TEST(RemoteConfigValues, FloatsAreAnyNumberWithinFloatRange) {
    const ConfigValues values = sample();
    EXPECT_FLOAT_EQ(values.getFloat("ratio", 0.f), 0.25f);
    EXPECT_FLOAT_EQ(values.getFloat("count", 0.f), 3.f);
    EXPECT_FLOAT_EQ(values.getFloat("whole", 0.f), 3.f);
    for (const char* key : {"tooBig", "flag", "name", "nothing", "absent"}) {
        SCOPED_TRACE(key);
        EXPECT_FLOAT_EQ(values.getFloat(key, 9.5f), 9.5f);
    }
}

TEST(RemoteConfigValues, StringsAreOnlyJsonStrings) {
    const ConfigValues values = sample();
    EXPECT_EQ(values.getString("name", "x"), "desert");
    EXPECT_EQ(values.getString("count", "x"), "x");
    EXPECT_EQ(values.getString("absent", "x"), "x");
    EXPECT_EQ(values.size(), 12u);
}

}  // namespace
}  // namespace salvo

namespace salvo::testing {
namespace {

// The JSON library stops at a NUL byte as at the end of the text: an answer with one is no answer.
TEST(RemoteConfigValues, AnAnswerWithANulByteIsNotJson) {
    const std::string text = std::string(R"({"EnableAds": true})") + '\0' + "garbage";
    const ParsedConfig parsed = parseConfig(text);
    EXPECT_EQ(parsed.failure, FetchFailure::NotJson);
    EXPECT_EQ(parsed.detail, "not JSON: a NUL byte at byte 20");
}

}  // namespace
}  // namespace salvo::testing
