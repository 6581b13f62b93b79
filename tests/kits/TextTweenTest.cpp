/*
 * Checks how a start text gives way to a target text, first on TextReveal alone at chosen progress
 * values, then through textTween stepped by a TweenRunner. The caller passes in the random source,
 * so the scrambling tests fix a seed and compare lengths, patterns or whole runs instead of
 * particular random digits. The direct tests settle which characters count, which stay and which
 * are replaced. The frame tests settle how many texts are written, and that writing stops at the
 * end or with the bound object.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Random.h"
#include "kits/tween/TextTween.h"
#include "kits/tween/TweenRunner.h"
#include "tests/kits/KitTestSupport.h"

namespace salvo::testing {
namespace {

// The empty check matters because find_first_not_of also returns npos for an empty text, which
// would then pass as digits.
bool allDigits(const std::string& text) {
    return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
}

TEST(TextRevealTest, ScramblingKeepsTheLengthAndRevealsTheTargetFromTheFront) {
    const std::string target = "123456";
    const TextReveal reveal("0", target, false, ScrambleMode::Numerals);
    Random random(3);
    std::size_t lastRevealed = 0;
    // The 101 steps take in both ends, 0 and 1. The revealed count may stand still between steps
    // but must not fall, and the part it covers must already equal the target.
    for (int step = 0; step <= 100; ++step) {
        const float progress = static_cast<float>(step) / 100.f;
        const std::string text = reveal.at(progress, random);
        const std::size_t revealed = reveal.revealedAt(progress);
        // The start text "0" has one character, yet six are expected from progress 0 on:
        // scrambling fills the target's length at once.
        ASSERT_EQ(text.size(), target.size()) << "at " << progress;
        ASSERT_TRUE(allDigits(text)) << text;
        ASSERT_EQ(text.substr(0, revealed), target.substr(0, revealed)) << "at " << progress;
        ASSERT_GE(revealed, lastRevealed);
        lastRevealed = revealed;
    }
    EXPECT_EQ(reveal.revealedAt(0.f), 0u);
    // Half of six characters is three.
    EXPECT_EQ(reveal.revealedAt(0.5f), 3u);
    EXPECT_EQ(reveal.at(1.f, random), target);
}

TEST(TextRevealTest, ScrambledCharactersChangeFromStepToStep) {
    const TextReveal reveal("", "00000000", false, ScrambleMode::Numerals);
    Random random(11);
    // Both calls use the same progress, so a difference can come only from the random source,
    // which moves on between them.
    const std::string first = reveal.at(0.f, random);
    const std::string second = reveal.at(0.f, random);
    EXPECT_NE(first, second);
    // At progress 0 nothing is revealed, so the target must not show yet.
    EXPECT_NE(first, "00000000");
}

TEST(TextRevealTest, WithoutScramblingTheStartTextGivesWayToTheTarget) {
    Random random(1);
    const TextReveal shorter("abc", "xy", false, ScrambleMode::None);  // three slots
    EXPECT_EQ(shorter.at(0.f, random), "abc");
    // The longer text sets the slots, here three. 0.34 * 3 = 1.02 turns one slot over and 0.67 * 3
    // = 2.01 turns two. At 1 the third slot has no target character, so the "c" disappears.
    EXPECT_EQ(shorter.at(0.34f, random), "xbc");
    EXPECT_EQ(shorter.at(0.67f, random), "xyc");
    EXPECT_EQ(shorter.at(1.f, random), "xy");
    const TextReveal longer("ab", "wxyz", false, ScrambleMode::None);
    EXPECT_EQ(longer.at(0.f, random), "ab");
    // Four slots, two of them turned over. The start text had characters for just those two, so
    // nothing of it is left and the text grows from here.
    EXPECT_EQ(longer.at(0.5f, random), "wx");
    EXPECT_EQ(longer.at(0.75f, random), "wxy");
}

struct LengthCase {
    const char* text;
    bool richText;
    std::size_t characters;
};

TEST(TextRevealTest, RichTextTagsAreNotCharacters) {
    // Without rich text the tags count in full: 12 for the opening one, 4 digits and 8 for the
    // closing one make 24. The last text is split into two literals because a hex escape takes in
    // every hex digit after it and would swallow the "100".
    const LengthCase cases[] = {
        {"<color=#fff>1500</color>", true, 4},
        {"<color=#fff>1500</color>", false, 24},
        {"<b>x</b><size=20>y</size>", true, 2},
        {"a < b", true, 5},  // a '<' without a tag name is a character
        {"<3 <>", true, 5},
        {"<b unclosed", true, 11},  // no '>': not a tag
        {"<b<i>>", true, 3},        // "<b" is not a tag, "<i>" is, and ">" is a character
        {"\xE2\x82\xAC"
         "100",
         true, 4},  // a UTF-8 character counts once
    };
    for (const LengthCase& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(TextReveal("", c.text, c.richText, ScrambleMode::Numerals).targetLength(), c.characters);
    }
}

TEST(TextRevealTest, RichTextTagsStayInPlaceAndAreNotScrambled) {
    const std::string target = "<color=#ffcc00>12</color>34";
    const TextReveal reveal("", target, true, ScrambleMode::Numerals);
    Random random(5);
    const std::string half = reveal.at(0.5f, random);  // two of four characters revealed
    // MatchesRegex must match the whole text, so a stray character before or after the pattern
    // fails too.
    EXPECT_THAT(half, ::testing::MatchesRegex("<color=#ffcc00>12</color>[0-9][0-9]"));
    const std::string start = reveal.at(0.f, random);
    // Nothing is revealed yet, but both tags already stand around the first two characters.
    EXPECT_THAT(start, ::testing::MatchesRegex("<color=#ffcc00>[0-9][0-9]</color>[0-9][0-9]"));
    EXPECT_EQ(reveal.at(1.f, random), target);
}

class TextTweenTest : public KitTest {
  protected:
    // Every text the tween wrote, one per frame, over the 0.8-second roll-in at 60 frames a second.
    static std::vector<std::string> rollIn(std::uint32_t seed, const std::string& target) {
        // Each call builds its own engine from the seed, so runs share no random state and can be
        // compared.
        Engine engine(kitSettings(1.0 / 60.0, seed));
        TweenRunner& runner = engine.addSystem(std::make_unique<TweenRunner>(engine));
        std::vector<std::string> written;
        runner.start(textTween([&](const std::string& text) { written.push_back(text); }, "0", target, 0.8,
                               true, ScrambleMode::Numerals, engine.random()));
        // 60 frames are a full second, 12 more than the roll-in needs, so a write after the end
        // would show up in the count.
        for (int frame = 0; frame < 60; ++frame) {
            engine.step();
        }
        return written;
    }
};

TEST_F(TextTweenTest, RollsInOverItsDurationAndEndsExactlyOnTheTarget) {
    const std::vector<std::string> written = rollIn(7, "48210");
    ASSERT_EQ(written.size(), 48u);  // one text a frame for 0.8 s, then nothing
    for (const std::string& text : written) {
        EXPECT_EQ(text.size(), 5u);
        EXPECT_TRUE(allDigits(text)) << text;
    }
    EXPECT_EQ(written.back(), "48210");
    // The default ease reveals quickly at first: the first digit is in place within the first quarter.
    EXPECT_EQ(written[11].substr(0, 1), "4");
}

TEST_F(TextTweenTest, TheSameSeedRollsTheSameDigits) {
    EXPECT_EQ(rollIn(7, "99999999"), rollIn(7, "99999999"));
    // Both runs end on the same target, so they can differ only in the scrambled characters of
    // earlier frames.
    EXPECT_NE(rollIn(7, "99999999"), rollIn(8, "99999999"));
}

TEST_F(TextTweenTest, StopsWithTheObjectThatShowsTheText) {
    ObjectRef label = world.createObject("CashLabel");
    std::string text = "0";
    Tween tween = textTween([&](const std::string& t) { text = t; }, text, "1234", 1.0, false,
                            ScrambleMode::None, engine.random());
    tween.boundObject = label;
    runner.start(std::move(tween));
    world.destroy(label);
    frames(1);  // the object goes at the end of this frame
    // Taken after that frame, since the tween may still write during it.
    const std::string before = text;
    frames(4);
    // The four extra frames of 0.25 s would have carried the one-second tween to "1234" had it
    // still been running.
    EXPECT_EQ(text, before);
    EXPECT_EQ(errors(), 0u);
}

}  // namespace
}  // namespace salvo::testing
