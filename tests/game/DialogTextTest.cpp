// The front end's text effects as the player sees them: a dialog typed out and skipped through, the cash
// label rolling in, a floating text sliding to its spot.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "engine/runtime/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "engine/store/PreferenceStore.h"
#include "engine/ui/Text.h"
#include "game/GameSetup.h"
#include "game/frontend/AnimatedDailog.h"
#include "game/frontend/TextPosition.h"
#include "game/frontend/TextScramble.h"
#include "game/level/StoredKeys.h"

namespace salvo {
namespace {

EngineSettings dialogSettings(double step, std::uint32_t seed) {
    EngineSettings settings;
    settings.echoLog = false;
    settings.step = step;
    settings.seed = seed;
    return settings;
}

// What the text area showed: each change that lasted to the end of a frame, with the frame's time.
struct Shown {
    std::string text;
    double time = 0.0;
};

class TextEffects {
  public:
    explicit TextEffects(double step, std::uint32_t seed = 7) : engine(dialogSettings(step, seed)) {
        setUpEngine(engine);
    }

    // A dialog on a new object whose text area starts with a text the dialog is yet to replace.
    AnimatedDailog& dialog(const List<std::string>& strings, float speed = 0.1f) {
        ObjectRef object = engine.world().createObject("Dialog");
        object->setActive(false);
        text = object->addComponent<Text>();
        text->setText("placeholder");
        Ref<AnimatedDailog> typing = object->addComponent<AnimatedDailog>();
        typing->textArea = text;
        typing->Strings = strings;
        typing->speed = speed;
        object->setActive(true);
        return *typing;
    }

    // Steps frames until `seconds` of scaled time have passed, calling TextComplete at the given times,
    // and records every change of the text area.
    std::vector<Shown> watch(AnimatedDailog& typing, double seconds, std::vector<double> completeAt = {}) {
        std::vector<Shown> shown;
        std::string last = text->text();
        const double end = engine.clock().time() + seconds;
        std::size_t next = 0;
        while (engine.clock().time() < end - 1e-9) {
            engine.step();
            if (text->text() != last) {
                last = text->text();
                shown.push_back({last, engine.clock().time()});
            }
            if (next < completeAt.size() && engine.clock().time() >= completeAt[next] - 1e-9) {
                typing.TextComplete();
                ++next;
            }
        }
        return shown;
    }

    void run(double seconds) {
        const double end = engine.clock().time() + seconds;
        while (engine.clock().time() < end - 1e-9) {
            engine.step();
        }
    }

    std::size_t errors() { return engine.log().count(LogLevel::Error); }
    void dumpLog() {
        for (const LogLine& line : engine.log().lines()) {
            std::fprintf(stderr, "  log %s: %s\n", std::string(toString(line.level)).c_str(),
                         line.text.c_str());
        }
    }

    Engine engine;
    Ref<Text> text;
};

// Frames of a millisecond: a wait ends at most a frame late, so typing times read to the millisecond.
constexpr double FineStep = 0.001;
// Each typing step may end up to a frame late, and the lateness adds up over the steps of a case.
constexpr double Late = 0.015;

std::vector<std::string> textsOf(const std::vector<Shown>& shown) {
    std::vector<std::string> texts;
    texts.reserve(shown.size());
    for (const Shown& each : shown) {
        texts.push_back(each.text);
    }
    return texts;
}

struct TypingCase {
    const char* name;
    List<std::string> strings;
    std::vector<double> completeAt;  // seconds after enabling
    // Each visible change and when it was due (seconds after enabling).
    std::vector<std::pair<std::string, double>> expected;
    float speedAfter;
};

class DialogTyping : public ::testing::TestWithParam<TypingCase> {};

TEST_P(DialogTyping, ShowsTheTextsStepByStep) {
    const TypingCase& c = GetParam();
    TextEffects fx(FineStep);
    AnimatedDailog& typing = fx.dialog(c.strings);
    const std::vector<Shown> shown = fx.watch(typing, 2.0, c.completeAt);

    std::vector<std::string> expectedTexts;
    expectedTexts.reserve(c.expected.size());
    for (const auto& [text, due] : c.expected) {
        expectedTexts.push_back(text);
    }
    ASSERT_EQ(textsOf(shown), expectedTexts);
    for (std::size_t i = 0; i < shown.size(); ++i) {
        EXPECT_GE(shown[i].time, c.expected[i].second - 1e-6) << "change " << i << " came early";
        EXPECT_LE(shown[i].time, c.expected[i].second + Late) << "change " << i << " came late";
    }
    EXPECT_FLOAT_EQ(typing.speed, c.speedAfter);
    EXPECT_EQ(fx.errors(), 0u);
    if (HasFailure()) {
        fx.dumpLog();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DialogTyping,
    ::testing::Values(
        // The first step clears the area; the first character comes one step later; the last text stays.
        TypingCase{"OneText", {"abc"}, {}, {{"", 0.1}, {"a", 0.2}, {"ab", 0.3}, {"abc", 0.4}}, 0.1f},
        // "ab" is shown and cleared on the same step, so the player never sees it; the second text runs at
        // 0.045 s per step, its first step clearing an area that is already clear.
        TypingCase{"TwoTexts",
                   {"abc", "xy"},
                   {},
                   {{"", 0.1}, {"a", 0.2}, {"", 0.3}, {"x", 0.39}, {"xy", 0.435}},
                   0.045f},
        TypingCase{"CompleteWhileTyping", {"abcd"}, {0.25}, {{"", 0.1}, {"a", 0.2}, {"abcd", 0.3}}, 0.1f},
        // A completed text that is not the last one stays until the control moves on.
        TypingCase{"CompletedTextWaitsForTheControl",
                   {"abcd", "xy"},
                   {0.25},
                   {{"", 0.1}, {"a", 0.2}, {"abcd", 0.3}},
                   0.1f},
        // The second call moves on; the next text is typed at the speed of the moment.
        TypingCase{"SecondCompleteMovesOn",
                   {"abcd", "xy"},
                   {0.25, 0.45},
                   {{"", 0.1}, {"a", 0.2}, {"abcd", 0.3}, {"", 0.5}, {"x", 0.6}, {"xy", 0.7}},
                   0.1f},
        TypingCase{
            "CompleteOnTheFinishedLastText", {"ab"}, {1.0, 1.5}, {{"", 0.1}, {"a", 0.2}, {"ab", 0.3}}, 0.1f},
        // The empty text never moves on by itself (nothing changes from 0.1 s to the call at 0.55 s).
        TypingCase{
            "EmptyTextWaitsForTheControl", {"", "xy"}, {0.55}, {{"", 0.1}, {"x", 0.7}, {"xy", 0.8}}, 0.1f},
        // A letter of two bytes is one character: typing never shows half of it.
        TypingCase{"LettersBeyondAscii",
                   {"a\xC3\xB1"
                    "b"},
                   {},
                   {{"", 0.1},
                    {"a", 0.2},
                    {"a\xC3\xB1", 0.3},
                    {"a\xC3\xB1"
                     "b",
                     0.4}},
                   0.1f},
        // Nothing to type: the area keeps its text, and neither the steps nor the control fail.
        TypingCase{"NoTexts", {}, {0.25, 0.5}, {}, 0.1f}),
    [](const ::testing::TestParamInfo<TypingCase>& info) { return std::string(info.param.name); });

TEST(DialogLifecycle, ReactivatingRestartsTheCurrentTextAtTheCurrentSpeed) {
    TextEffects fx(FineStep);
    AnimatedDailog& typing = fx.dialog({"abc", "wxyz"});
    // Into the second text: "wx" is due at 0.435 s, "wxy" at 0.48 s.
    fx.run(0.46);
    ASSERT_EQ(fx.text->text(), "wx");

    GameObject& object = typing.gameObject();
    object.setActive(false);
    fx.run(1.0);
    EXPECT_EQ(fx.text->text(), "wx") << "an inactive dialog types nothing";

    object.setActive(true);
    const double enabledAt = fx.engine.clock().time();
    const std::vector<Shown> shown = fx.watch(typing, 1.0);
    ASSERT_EQ(textsOf(shown), (std::vector<std::string>{"", "w", "wx", "wxy", "wxyz"}));
    EXPECT_NEAR(shown.front().time - enabledAt, 0.045, Late);
    EXPECT_NEAR(shown.back().time - enabledAt, 5 * 0.045, Late);
}

// Disabling only the behaviour leaves its loop running; enabling it again must not add a second loop
// that would type twice as fast.
TEST(DialogLifecycle, ReEnablingTheBehaviourKeepsOneTypingLoop) {
    TextEffects fx(FineStep);
    AnimatedDailog& typing = fx.dialog({"abcdef"});
    fx.run(0.25);
    ASSERT_EQ(fx.text->text(), "a");
    typing.setEnabled(false);
    typing.setEnabled(true);

    const std::vector<Shown> shown = fx.watch(typing, 0.45);
    ASSERT_EQ(textsOf(shown), (std::vector<std::string>{"", "a", "ab", "abc"}));
    EXPECT_NEAR(shown[0].time, 0.35, Late);
    EXPECT_NEAR(shown[3].time, 0.65, Late);
}

// The rolling label: every frame's text, from enabling until the roll-in is over.
std::vector<std::string> rollIn(TextEffects& fx, GameObject& label, int frames) {
    label.setActive(true);
    std::vector<std::string> seen;
    for (int i = 0; i < frames; ++i) {
        fx.engine.step();
        seen.push_back(fx.text->text());
    }
    return seen;
}

GameObject& cashLabel(TextEffects& fx) {
    ObjectRef object = fx.engine.world().createObject("Cash");
    object->setActive(false);
    fx.text = object->addComponent<Text>();
    fx.text->setText("Cash");
    object->addComponent<TextScramble>();
    return *object;
}

bool allDigits(const std::string& text) {
    return !text.empty() && std::all_of(text.begin(), text.end(),
                                        [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
}

class CashRollIn : public ::testing::TestWithParam<std::tuple<bool, int, std::string>> {};

TEST_P(CashRollIn, EndsOnTheStoredCashAfterScramblingDigits) {
    const auto& [stored, cash, expected] = GetParam();
    TextEffects fx(1.0 / 60.0);
    if (stored) {
        fx.engine.store().setInt(StoredKeys::Cash, cash);
    }
    GameObject& label = cashLabel(fx);
    // 0.8 s is 48 frames; one more shows the end stays.
    const std::vector<std::string> seen = rollIn(fx, label, 49);

    EXPECT_EQ(seen[47], expected);
    EXPECT_EQ(seen[48], expected);
    // Meanwhile the text has the number's length and shows digits only.
    for (int frame = 0; frame < 47; ++frame) {
        EXPECT_EQ(seen[frame].size(), expected.size()) << "frame " << frame << ": " << seen[frame];
        EXPECT_TRUE(allDigits(seen[frame])) << "frame " << frame << ": " << seen[frame];
    }
    EXPECT_EQ(fx.errors(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Balances, CashRollIn,
                         ::testing::Values(std::make_tuple(false, 0, std::string("0")),
                                           std::make_tuple(true, 1250, std::string("1250")),
                                           std::make_tuple(true, 2147483647, std::string("2147483647"))));

TEST(CashRollInScramble, ScramblesTheUnrevealedDigitsTheSameWayForTheSameSeed) {
    const auto roll = [](std::uint32_t seed) {
        TextEffects fx(1.0 / 60.0, seed);
        fx.engine.store().setInt(StoredKeys::Cash, 123456789);
        return rollIn(fx, cashLabel(fx), 48);
    };
    const std::vector<std::string> first = roll(11);
    EXPECT_EQ(first, roll(11));
    EXPECT_NE(first, roll(12));
    // Early on most digits are still scrambled, so the text is not yet the balance.
    EXPECT_NE(first[0], "123456789");
    EXPECT_NE(first[2], "123456789");
    EXPECT_EQ(first.back(), "123456789");
}

TEST(CashRollInScramble, ShowingTheLabelAgainRollsInTheNewBalance) {
    TextEffects fx(1.0 / 60.0);
    fx.engine.store().setInt(StoredKeys::Cash, 40);
    GameObject& label = cashLabel(fx);
    EXPECT_EQ(rollIn(fx, label, 60).back(), "40");

    label.setActive(false);
    fx.engine.store().setInt(StoredKeys::Cash, 5040);
    EXPECT_EQ(rollIn(fx, label, 60).back(), "5040");

    // Shown again while still rolling: the newest roll-in is what shows, and it ends on the balance.
    fx.engine.store().setInt(StoredKeys::Cash, 7);
    label.setActive(false);
    label.setActive(true);
    fx.run(0.2);
    fx.engine.store().setInt(StoredKeys::Cash, 99);
    label.setActive(false);
    const std::vector<std::string> seen = rollIn(fx, label, 60);
    for (const std::string& text : seen) {
        EXPECT_EQ(text.size(), 2u) << text;
    }
    EXPECT_EQ(seen.back(), "99");
    EXPECT_EQ(fx.errors(), 0u);
}

struct Slide {
    Ref<TextPosition> text;
    ObjectRef object;
};

Slide floatingText(TextEffects& fx) {
    ObjectRef panel = fx.engine.world().createObject("Panel");
    panel->transform().setLocalPosition({1000.f, -500.f, 20.f});
    ObjectRef object = fx.engine.world().createObject("Floating", panel);
    object->transform().setLocalPosition(Vector3::zero());
    return {object->addComponent<TextPosition>(), object};
}

class TextSlide : public ::testing::TestWithParam<std::uint32_t> {};

TEST_P(TextSlide, EndsOnAWholeNumberTargetWithinReach) {
    TextEffects fx(1.0 / 60.0, GetParam());
    const Slide slide = floatingText(fx);
    const Vector3 target = slide.text->randomPos();
    for (const float axis : {target.x, target.y, target.z}) {
        EXPECT_GE(axis, -150.f);
        EXPECT_LE(axis, 149.f);
        EXPECT_EQ(axis, std::floor(axis)) << "not a whole number";
    }
    fx.run(0.6);
    const Vector3 at = slide.object->transform().localPosition();
    EXPECT_EQ(at.x, target.x);
    EXPECT_EQ(at.y, target.y);
    EXPECT_EQ(at.z, target.z);
    EXPECT_EQ(fx.errors(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Seeds, TextSlide,
                         ::testing::Values(0u, 1u, 2u, 3u, 7u, 42u, 99u, 1234u, 65535u, 4000000000u));

TEST(TextSlideTargets, DifferBetweenSeedsAndCoverTheRange) {
    std::set<float> xs;
    float lowest = 0.f;
    float highest = 0.f;
    for (std::uint32_t seed = 0; seed < 200; ++seed) {
        TextEffects fx(1.0 / 60.0, seed);
        const Vector3 target = floatingText(fx).text->randomPos();
        for (const float axis : {target.x, target.y, target.z}) {
            lowest = std::min(lowest, axis);
            highest = std::max(highest, axis);
        }
        xs.insert(target.x);
    }
    EXPECT_GT(xs.size(), 100u);
    EXPECT_GE(lowest, -150.f);
    EXPECT_LE(highest, 149.f);
    // 600 draws from 300 values reach near both ends.
    EXPECT_LT(lowest, -140.f);
    EXPECT_GT(highest, 139.f);
}

TEST(TextSlideTiming, ReachesTheTargetAfterSixTenthsOfASecond) {
    TextEffects fx(FineStep, 3);
    const Slide slide = floatingText(fx);
    const Vector3 target = slide.text->randomPos();
    ASSERT_GT(target.magnitude(), 1.f);

    fx.run(0.3);
    const Vector3 halfway = slide.object->transform().localPosition();
    EXPECT_GT(halfway.magnitude(), 0.1f * target.magnitude()) << "the text moves from the start";
    EXPECT_GT((target - halfway).magnitude(), 0.01f) << "not there after 0.3 s";

    fx.run(0.299);
    EXPECT_GT((target - slide.object->transform().localPosition()).magnitude(), 0.f)
        << "not there before 0.6 s";
    fx.run(0.001);
    EXPECT_EQ((target - slide.object->transform().localPosition()).magnitude(), 0.f);
    // The parent's place is untouched: the slide is local.
    EXPECT_EQ(slide.object->parent()->transform().localPosition().x, 1000.f);
}

}  // namespace
}  // namespace salvo
