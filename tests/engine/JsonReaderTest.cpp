/*
 * Holds readJson to the behaviour of Json::parse, which serves as the reference for both documents
 * and faults. Two things go beyond the library and are checked against written expectations: the
 * list of repeated keys, and the refusal of NUL bytes wherever they stand. Faults are caught and
 * turned into plain values, so that two reads can be compared like any other results.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "engine/content/JsonReader.h"

namespace salvo::testing {
namespace {

using ::testing::ElementsAreArray;
using ::testing::HasSubstr;

struct ReadCase {
    std::string what;
    std::string text;
    // JSON Pointers, one for each repeat in the order of the text, so a key given three times is
    // listed twice.
    std::vector<std::string> duplicates;
};

// Keys k<first> .. k<last - 1>, each with its number as the value.
std::string keys(int first, int last) {
    std::string text;
    for (int i = first; i < last; ++i) {
        // The braces are left to the caller, so ranges can be joined with other keys; keys(0, 2)
        // gives "k0": 0, "k1": 1.
        text += fmt::format("{}\"k{}\": {}", text.empty() ? "" : ", ", i, i);
    }
    return text;
}

// A list of `count` objects of `width` keys each, with nested lists and every kind of value.
std::string generated(int count, int width) {
    std::string text = "[";
    for (int i = 0; i < count; ++i) {
        // Doubled braces are literal ones in a format string. The number i goes into a negative
        // integer, a fraction and a string, so the objects differ from each other.
        text += fmt::format("{}{{{}, \"list\": [null, true, -{}, {}.5, \"s{}\", {{\"k\": [[]]}}]}}",
                            i == 0 ? "" : ", ", keys(0, width), i, i, i);
    }
    return text + "]";
}

TEST(JsonReaderTest, BuildsTheLibrarysDocumentAndNamesEveryRepeatedKey) {
    // In a pointer "~" is written "~0" and "/" is written "~1", so the key "k~/" ends as "k~0~1",
    // and an empty key leaves a closing "/". For the hashing case, keys(0, 15) makes k1 the 16th
    // key, while keys(0, 16) makes k15 the 17th.
    const std::vector<ReadCase> cases = {
        {"a scalar document", R"("text")", {}},
        {"the same key in sibling objects", R"([{"a": 1}, {"a": 2, "b": {"a": 3}}])", {}},
        {"a repeat takes the first place", R"({"a": 1, "b": 2, "a": 3})", {"/a"}},
        {"a repeat with a container value", R"({"a": {"b": 1}, "b": 0, "a": [2]})", {"/a"}},
        {"every repeat, in order", R"({"x": 1, "y": 1, "y": 2, "x": 2, "y": 3})", {"/y", "/x", "/y"}},
        {"inside lists, with escaped and empty keys",
         R"([0, {"x": [{}, {"k~/": 1, "": 0, "k~/": 2, "": 1}]}])",
         {"/1/x/1/k~0~1", "/1/x/1/"}},
        {"below and beyond the hashed size",
         "{" + keys(0, 10) + ", \"k2\": -2, " + keys(10, 40) + ", \"k5\": -5, \"k39\": -39, \"k0\": 0}",
         {"/k2", "/k5", "/k39", "/k0"}},
        {"a repeat in the 16th key of an object, where hashing starts",
         "{\"o\": {" + keys(0, 15) + ", \"k1\": 1}, \"p\": {" + keys(0, 16) + ", \"k15\": 1}}",
         {"/o/k1", "/p/k15"}},
        {"many objects", generated(300, 20), {}},
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> duplicates;
        const Json document = readJson(c.text, duplicates);
        EXPECT_THAT(duplicates, ElementsAreArray(c.duplicates));
        // Ordered documents compare keys in order, so this also checks where repeated keys' values went.
        EXPECT_EQ(document, Json::parse(c.text));
        // Numbers of different types compare equal when their values do, so 1 read as 1.0 would
        // pass the check above; the written text tells them apart.
        EXPECT_EQ(document.dump(), Json::parse(c.text).dump());
    }
}

// What a read threw: its message, and the byte of a parse error (0 for other faults).
struct Thrown {
    std::string what;
    std::size_t byte = 0;
    // Also lets two optionals be compared: a read that threw nothing is unequal to one that threw.
    bool operator==(const Thrown&) const = default;
};

template <class Read>
std::optional<Thrown> thrownBy(Read read) {
    try {
        (void)read();
    } catch (const Json::parse_error& error) {
        // Must come before the handler below: a parse error is a Json::exception too, and its byte
        // would be lost there.
        return Thrown{error.what(), error.byte};
    } catch (const Json::exception& error) {
        return Thrown{error.what(), 0};
    }
    return std::nullopt;
}

TEST(JsonReaderTest, FaultsAreThrownAsTheLibraryThrowsThem) {
    for (const std::string text : {"", "{\"objects\": [", "{\"a\" 1}", "[1, 2,]", "{\"a\": tru}", "[] []",
                                   "\"\\uD800\"", "[1e400]", "{\"a\": {\"b\": -1e400}}"}) {
        SCOPED_TRACE(text);
        std::vector<std::string> duplicates;
        const std::optional<Thrown> library = thrownBy([&] { return Json::parse(text); });
        // Without this, a text that both readers accept would pass as two equal empty results.
        ASSERT_TRUE(library);
        EXPECT_EQ(thrownBy([&] { return readJson(text, duplicates); }), library);
    }
}

// The s suffix keeps a literal's full length; made from a plain literal, the string would end at
// its first NUL.
TEST(JsonReaderTest, ANulByteAnywhereIsAParseErrorAtItsPlace) {
    using namespace std::string_literals;
    struct NulCase {
        std::string text;
        // Counted from 1: {"objects": []} has 15 characters, so a NUL right after it is byte 16.
        // Line breaks count as bytes too, while the column starts again after each.
        std::size_t byte;
        std::string place;
    };
    const std::vector<NulCase> cases = {
        {"{\"objects\": []}\0{\"objects\": 3}"s, 16, "line 1, column 16"},  // the library takes all of it
        {"\0"s, 1, "line 1, column 1"},
        {"{\"a\": \"x\0y\"}"s, 9, "line 1, column 9"},
        {"{\"a\": 12\0}"s, 9, "line 1, column 9"},
        {"[1,\n  2,\n\0 3]\0"s, 10, "line 3, column 1"},  // the first one counts
        {"{\n\"a\": [\n\"\0\"\n]}"s, 11, "line 3, column 2"},
    };
    for (const NulCase& c : cases) {
        // Printed in escaped form, so the NUL shows up in the trace.
        SCOPED_TRACE(::testing::PrintToString(c.text));
        std::vector<std::string> duplicates;
        const std::optional<Thrown> thrown = thrownBy([&] { return readJson(c.text, duplicates); });
        ASSERT_TRUE(thrown);
        EXPECT_EQ(thrown->byte, c.byte);
        EXPECT_EQ(thrown->what, "[json.exception.parse_error.101] parse error at " + c.place +
                                    ": invalid character: a NUL byte (JSON text holds none; a string "
                                    "writes it as \\u0000)");
        // Where the library stops with an error of its own, it places it at the same byte, line and column.
        if (const std::optional<Thrown> library = thrownBy([&] { return Json::parse(c.text); })) {
            EXPECT_EQ(library->byte, c.byte);
            // Only the position is compared, since the library words the rest of the message in
            // its own way.
            EXPECT_THAT(library->what, HasSubstr("parse error at " + c.place + ": "));
        }
    }
}

}  // namespace
}  // namespace salvo::testing
