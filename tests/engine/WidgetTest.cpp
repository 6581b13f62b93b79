/*
 * Checks the text, image, slider and button widgets: how they limit their values, when they raise
 * events and what they trace. The fixture registers the types, adds the asset system and records
 * each widget trace event in changes. Tests either build widgets by hand or load a fixture scene,
 * act on them, then compare the recorded changes, the values that handlers saw and the number of
 * logged errors. Setting a value that is already there must leave no trace and raise no event. The
 * last test covers asset names that a scene uses without their being declared.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "EngineFixture.h"
#include "engine/content/SceneManager.h"
#include "engine/render/AssetName.h"
#include "engine/render/AssetSystem.h"
#include "engine/render/RenderTypes.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiTypes.h"

namespace salvo::testing {
namespace {

// Reads the slider it is handed, the way a game handler wired to onValueChanged gets the new value.
class SliderWatcher : public Behaviour {
  public:
    // One entry per call of Read, in call order, so both the number of events and their values can
    // be checked.
    std::vector<float> seen;

    // The event passes the slider's object, not the number, so the handler reads the value itself.
    // That shows the new value is stored before the event is raised.
    void Read(ObjectRef slider) { seen.push_back(slider->getComponent<Slider>()->value()); }
    // A handler that moves the slider again from inside its own event.
    void Bump(ObjectRef slider) {
        // Each call changes the value and so raises the event again. Wired to its own slider, this
        // never ends by itself.
        Slider& s = *slider->getComponent<Slider>();
        s.setValue(s.value() + 1.f);
    }

    static void describe(TypeBuilder<SliderWatcher>& type) {
        type.operation<&SliderWatcher::Read>("Read").operation<&SliderWatcher::Bump>("Bump");
    }
};

// A game behaviour with a list of texture names, which the load check covers like the engine's fields.
class SkinList : public Behaviour {
  public:
    List<TextureName> skins;
    static void describe(TypeBuilder<SkinList>& type) { type.field("skins", &SkinList::skins); }
};

// One recorded widget change: the kind of event, the field that changed and its new value.
// Equality and printing let whole lists be compared and shown readably on failure.
struct Change {
    std::string kind;
    std::string field;
    Json value;
    friend bool operator==(const Change&, const Change&) = default;
    friend void PrintTo(const Change& c, std::ostream* os) {
        *os << c.kind << " " << c.field << "=" << c.value.dump();
    }
};

class WidgetTest : public EngineTest {
  protected:
    WidgetTest() : EngineTest(SALVO_TEST_DIR "/engine/fixtures/ui") {
        // The scenes name these types, so they have to be registered before a test loads one.
        registerUiTypes(engine.types());
        registerRenderTypes(engine.types());
        engine.types().add<SliderWatcher>("SliderWatcher");
        engine.types().add<SkinList>("SkinList");
        engine.addSystem(std::make_unique<AssetSystem>(engine));
        engine.setTraceObserver([this](const TraceEvent& event) {
            // Other trace events are left out, so the tests can compare the complete list without
            // knowing what else the engine reports.
            if (event.kind.starts_with("widget.")) {
                changes.push_back(
                    {event.kind, event.fields["field"].get<std::string>(), event.fields["value"]});
            }
        });
    }

    // Finds a widget in the scene already loaded. The object must exist and carry a W, as both
    // results are dereferenced directly.
    template <class W>
    W& widget(const std::string& name) {
        return *world.find(name)->getComponent<W>();
    }
    // Builds a new root object with a W on it, for tests that need no scene.
    template <class W>
    W& made(const std::string& name) {
        return *world.createObject(name)->addComponent<W>();
    }

    std::vector<Change> changes;
};

TEST_F(WidgetTest, TextAndImageTraceEachActualChangeOnce) {
    Text& cash = made<Text>("Cash");
    Image& bar = made<Image>("Bar");
    EXPECT_FLOAT_EQ(bar.fillAmount(), 1.f);

    cash.setText("1000");
    cash.setText("1000");
    cash.setRichText(true);  // already on
    cash.setColor(Color{1.f, 0.f, 0.f, 1.f});
    // The fill starts at 1. The calls give 0.4, 0.4, 1, 1 and 0, then a refused NaN, so three of
    // the six are real changes.
    bar.setFillAmount(0.4f);
    bar.setFillAmount(0.4f);
    bar.setFillAmount(1.7f);  // clamped to 1
    bar.setFillAmount(2.f);   // still 1: no change
    bar.setFillAmount(-3.f);
    bar.setFillAmount(std::numeric_limits<float>::quiet_NaN());

    EXPECT_EQ(cash.text(), "1000");
    EXPECT_FLOAT_EQ(bar.fillAmount(), 0.f);
    EXPECT_EQ(errors(), 1u);  // the NaN
    const std::vector<Change> expected = {
        {"widget.text", "text", "1000"},      {"widget.text", "color", Json::array({1.f, 0.f, 0.f, 1.f})},
        {"widget.image", "fillAmount", 0.4f}, {"widget.image", "fillAmount", 1.f},
        {"widget.image", "fillAmount", 0.f},
    };
    // Comparing the whole list checks the order as well, and that the repeated calls and the NaN
    // left nothing behind.
    EXPECT_EQ(changes, expected);
}

TEST_F(WidgetTest, OverrideSpriteReplacesTheSpriteWhileSetAndOnlyDeclaredSpritesAreTaken) {
    ASSERT_TRUE(engine.scenes().loadSceneNow("Menu"));
    Image& sound = widget<Image>("SoundBtn");
    // The value from the file is limited to 1 during loading, and that correction is not traced:
    // the list at the end holds the override changes alone.
    EXPECT_FLOAT_EQ(sound.fillAmount(), 1.f);  // 3 in the file
    EXPECT_EQ(sound.activeSprite().str(), "Sound_On");

    sound.setOverrideSprite("Sound_Off");
    EXPECT_EQ(sound.activeSprite().str(), "Sound_Off");
    EXPECT_EQ(sound.sprite().str(), "Sound_On");
    // An undeclared name is refused with an error and the earlier override stays in place.
    sound.setOverrideSprite("Sound_Offf");  // a typo in game code
    EXPECT_EQ(sound.overrideSprite().str(), "Sound_Off");
    EXPECT_TRUE(engine.log().contains(LogLevel::Error, "Image on 'SoundBtn': override sprite 'Sound_Offf'"));
    // The first call traces a null value; the second finds no override and traces nothing.
    sound.clearOverrideSprite();
    sound.clearOverrideSprite();
    EXPECT_EQ(sound.activeSprite().str(), "Sound_On");

    const std::vector<Change> expected = {
        {"widget.image", "overrideSprite", "Sound_Off"},
        {"widget.image", "overrideSprite", nullptr},
    };
    EXPECT_EQ(changes, expected);
    EXPECT_EQ(errors(), 1u);
}

TEST_F(WidgetTest, SliderKeepsItsValueInRangeAndRaisesItsEventOnlyOnChange) {
    ASSERT_TRUE(engine.scenes().loadSceneNow("Menu"));
    Slider& slider = widget<Slider>("Sensitivity");
    SliderWatcher& watcher = widget<SliderWatcher>("Listener");
    EXPECT_FLOAT_EQ(slider.value(), 2.f);

    // The lambdas capture nothing, so each one fits in a plain function pointer.
    struct Step {
        const char* what;
        void (*apply)(Slider&);
        float value;
        bool raised;
    };
    // The steps build on each other, starting from 2 in a range of 1 to 10. Setting 40 gives 10
    // and raises the event; 12 is cut to 10 again and raises none. The silent 3.4 becomes 3 when
    // whole numbers are switched on, 4.6 rounds to 5, and lowering the maximum to 4 pulls the
    // value down with an event. Lowering the minimum leaves 4 alone.
    const Step steps[] = {
        {"set inside", [](Slider& s) { s.setValue(5.f); }, 5.f, true},
        {"same value", [](Slider& s) { s.setValue(5.f); }, 5.f, false},
        {"above max", [](Slider& s) { s.setValue(40.f); }, 10.f, true},
        {"above max again", [](Slider& s) { s.setValue(12.f); }, 10.f, false},
        {"below min", [](Slider& s) { s.setValue(-1.f); }, 1.f, true},
        {"NaN", [](Slider& s) { s.setValue(std::nanf("")); }, 1.f, false},
        {"without notify", [](Slider& s) { s.setValueWithoutNotify(3.4f); }, 3.4f, false},
        {"whole numbers round", [](Slider& s) { s.setWholeNumbers(true); }, 3.f, true},
        {"rounded set", [](Slider& s) { s.setValue(4.6f); }, 5.f, true},
        {"max below value", [](Slider& s) { s.setMaxValue(4.f); }, 4.f, true},
        {"min below value", [](Slider& s) { s.setMinValue(0.f); }, 4.f, false},
    };
    for (const Step& step : steps) {
        // The count taken before the step tells a missing event from a doubled one. The ASSERT
        // below also ensures there is an entry before back() is read.
        const std::size_t before = watcher.seen.size();
        step.apply(slider);
        EXPECT_FLOAT_EQ(slider.value(), step.value) << step.what;
        ASSERT_EQ(watcher.seen.size(), before + (step.raised ? 1 : 0)) << step.what;
        if (step.raised) {
            // The handler, given the slider as its fixed argument, reads the new value.
            EXPECT_FLOAT_EQ(watcher.seen.back(), step.value) << step.what;
        }
    }
    EXPECT_EQ(errors(), 1u);  // the NaN
}

TEST_F(WidgetTest, ADragMovesOnlyAnInteractableShownSlider) {
    ASSERT_TRUE(engine.scenes().loadSceneNow("Menu"));
    Slider& slider = widget<Slider>("Sensitivity");
    SliderWatcher& watcher = widget<SliderWatcher>("Listener");

    // Calling the operation by name stands for the user's drag, and it respects the interactable
    // and shown states. The setValue method called from code does not look at them.
    EXPECT_TRUE(engine.call(slider, "SetValue", Value(7.f)));
    EXPECT_FLOAT_EQ(slider.value(), 7.f);
    slider.setInteractable(false);
    engine.call(slider, "SetValue", Value(3.f));
    EXPECT_FLOAT_EQ(slider.value(), 7.f);
    slider.setInteractable(true);
    slider.gameObject().setActive(false);
    engine.call(slider, "SetValue", Value(3.f));
    EXPECT_FLOAT_EQ(slider.value(), 7.f);
    slider.setValue(3.f);  // the game still can
    EXPECT_FLOAT_EQ(slider.value(), 3.f);
    // Two events in all: the accepted drag to 7 and the direct set to 3, which is raised even
    // though the slider's object is inactive.
    EXPECT_EQ(watcher.seen, (std::vector<float>{7.f, 3.f}));
}

TEST_F(WidgetTest, AHandlerThatKeepsMovingTheSliderStopsAtTheNestingLimit) {
    ObjectRef object = world.createObject("Endless");
    Slider& slider = *object->addComponent<Slider>();
    // The maximum must lie above the nesting limit, or the value would stop changing at the
    // maximum and the chain would end for that reason instead.
    slider.setMaxValue(1000.f);
    SliderWatcher& watcher = *object->addComponent<SliderWatcher>();
    const TypeInfo& type = watcher.typeInfo();
    // Slider and watcher sit on one object, so the fixed argument leads Bump back to the slider
    // that raised the event.
    slider.onValueChanged.add({object, &type, type.operation("Bump"), Value(object)});

    slider.setValue(1.f);
    // The first set gives 1 and each nested change adds 1, so the final value counts the nested
    // changes. With a limit of 3 it would go 1, 2, 3, 4 and stop.
    EXPECT_FLOAT_EQ(slider.value(), 1.f + Slider::MaxNestedChanges);
    EXPECT_EQ(errors(), 1u);
    EXPECT_TRUE(engine.log().contains(LogLevel::Error, "Slider on 'Endless'"));
}

TEST_F(WidgetTest, AClickRaisesOnClickWithItsFixedArgumentOnlyWhileInteractableAndShown) {
    ASSERT_TRUE(engine.scenes().loadSceneNow("Menu"));
    Button& play = widget<Button>("Play");
    Probe& listener = widget<Probe>("Listener");

    EXPECT_TRUE(engine.call(play, "Click"));
    // The listener adds up the fixed argument 2.5 on each accepted click, so 5 at the end means
    // exactly two clicks got through and the three refused ones did not.
    EXPECT_FLOAT_EQ(listener.received, 2.5f);
    play.setInteractable(false);
    play.setInteractable(false);
    EXPECT_FALSE(play.click());
    play.setInteractable(true);
    play.gameObject().setActive(false);
    EXPECT_FALSE(play.click());
    play.gameObject().setActive(true);
    // Disabling the component is a third way to block a click, apart from the interactable flag
    // and the object's active state. Only the flag is traced.
    play.setEnabled(false);
    EXPECT_FALSE(play.click());
    play.setEnabled(true);
    EXPECT_TRUE(play.click());

    EXPECT_FLOAT_EQ(listener.received, 5.f);
    const std::vector<Change> expected = {
        {"widget.button", "interactable", false},
        {"widget.button", "interactable", true},
    };
    EXPECT_EQ(changes, expected);
    EXPECT_EQ(errors(), 0u);
}

TEST_F(WidgetTest, UnknownAssetNamesAreReportedOnceEachWhenASceneLoads) {
    ASSERT_TRUE(engine.scenes().loadSceneNow("Menu"));
    // The first scene uses declared names only, so the errors gathered below come from the second
    // one.
    EXPECT_EQ(errors(), 0u);

    ASSERT_TRUE(engine.scenes().loadSceneNow("Typos"));
    std::vector<std::string> lines;
    for (const LogLine& line : engine.log().lines()) {
        if (line.level == LogLevel::Error) {
            lines.push_back(line.text);
        }
    }
    // The order of the reports is left open, but not their number. The same unknown sprite on two
    // objects gives two lines, as each names the place to correct.
    EXPECT_THAT(
        lines,
        ::testing::UnorderedElementsAre(
            "Image.overrideSprite on 'SoundBtn': unknown sprite 'Sound_Of' (not declared in sprites.json)",
            "Image.sprite on 'Lock': unknown sprite 'Lock' (not declared in sprites.json)",
            "Image.sprite on 'Badge': unknown sprite 'Lock' (not declared in sprites.json)",
            "Renderer.sharedMaterial on 'Ghost': unknown material 'Gold' (not declared in materials.json)",
            "SkinList.skins on 'Skins': unknown texture 'Skin_Gold' (not declared in textures.json)"));

    // Loading the scene again must not repeat the reports, so the count stays at what the first
    // load gave.
    ASSERT_TRUE(engine.scenes().loadSceneNow("Typos"));
    EXPECT_EQ(errors(), lines.size());
}

}  // namespace
}  // namespace salvo::testing
