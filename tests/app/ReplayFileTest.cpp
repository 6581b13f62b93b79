#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "app/ReplayFile.h"
#include "tests/app/AppTestSupport.h"

namespace salvo::testing {
namespace {

FlatState state(std::initializer_list<std::pair<const char*, Json>> values) {
    FlatState out;
    for (const auto& [key, value] : values) {
        out.emplace_back(key, value);
    }
    return out;
}

std::vector<std::string> lines(const std::string& file) {
    std::ifstream in(file);
    std::vector<std::string> out;
    for (std::string line; std::getline(in, line);) {
        out.push_back(line);
    }
    return out;
}

// A frame line holds only what changed: values that differ, keys that came (also where the keys' order
// moved) and, in key order, keys that went. Read back, every frame gives the state that was written.
TEST(ReplayFileTest, FramesHoldWhatChangedAndReadBackWhole) {
    TempDir dir;
    std::string problem;
    const std::vector<FlatState> frames = {
        state({{"c", 1}, {"a", "x"}, {"b", Json::array({1, 2})}}),
        state({{"c", 1}, {"a", "y"}, {"b", Json::array({1, 2})}}),
        // "c" went, "d" came before "b", "b" moved up a place but kept its value.
        state({{"a", "y"}, {"d", true}, {"b", Json::array({1, 2})}}),
        state({{"d", true}}),
    };
    {
        std::optional<ReplayWriter> writer = ReplayWriter::open(dir.file("run.replay"), problem);
        ASSERT_TRUE(writer) << problem;
        ReplayHeader header;
        header.scene = "Demo";
        header.frames = 3;
        header.step = 1.0 / 60.0;
        writer->header(header);
        for (std::size_t i = 0; i < frames.size(); ++i) {
            writer->frame(static_cast<std::int64_t>(i), frames[i]);
        }
        ASSERT_TRUE(writer->close());
    }
    const std::vector<std::string> written = lines(dir.file("run.replay"));
    ASSERT_EQ(written.size(), 5u);
    const auto line = [&](std::size_t frame) { return Json::parse(written[frame + 1]); };
    EXPECT_EQ(line(0)["set"].dump(), R"({"c":1,"a":"x","b":[1,2]})");
    EXPECT_EQ(line(1)["set"].dump(), R"({"a":"y"})");
    EXPECT_EQ(line(1)["gone"].dump(), "[]");
    EXPECT_EQ(line(2)["set"].dump(), R"({"d":true})");
    EXPECT_EQ(line(2)["gone"].dump(), R"(["c"])");
    EXPECT_EQ(line(3)["gone"].dump(), R"(["a","b"])");
    for (std::size_t i = 0; i < frames.size(); ++i) {
        EXPECT_EQ(line(i)["hash"], hashText(stateHash(frames[i]))) << i;
    }

    std::optional<ReplayReader> reader = ReplayReader::open(dir.file("run.replay"), problem);
    ASSERT_TRUE(reader) << problem;
    for (const FlatState& expected : frames) {
        ASSERT_TRUE(reader->next(problem)) << problem;
        const StateMap whole(expected.begin(), expected.end());
        EXPECT_EQ(reader->state(), whole);
    }
}

// A run whose header is written last (a person at the window, the autoplay player) may stop before the
// frames it was started for: the header says how far it went, so that a replay runs as far.
TEST(ReplayFileTest, AHeaderWrittenLastCountsTheFramesWritten) {
    TempDir dir;
    std::string problem;
    {
        std::optional<ReplayWriter> writer = ReplayWriter::openHeaderLast(dir.file("run.replay"), problem);
        ASSERT_TRUE(writer) << problem;
        ReplayHeader header;
        header.scene = "Demo";
        header.frames = 1000;
        header.step = 1.0 / 60.0;
        writer->header(header);
        for (std::int64_t frame = 0; frame <= 3; ++frame) {
            writer->frame(frame, state({{"a", frame}}));
        }
        writer->setTimeline(Json::parse(R"({"events": []})"));
        ASSERT_TRUE(writer->close());
    }
    std::optional<ReplayReader> reader = ReplayReader::open(dir.file("run.replay"), problem);
    ASSERT_TRUE(reader) << problem;
    EXPECT_EQ(reader->header().frames, 3);
    EXPECT_EQ(reader->header().timeline.dump(), R"({"events":[]})");
    EXPECT_EQ(lines(dir.file("run.replay")).size(), 5u);
}

}  // namespace
}  // namespace salvo::testing
