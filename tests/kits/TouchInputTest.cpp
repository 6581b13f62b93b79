/*
 * Sets named controls on VirtualInput and reads them back through TouchInput, stepping the engine
 * in between because changes take effect when a frame starts. The fixture tests have controls from
 * the outset; the last one starts with a bare engine and adds them later.
 */
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/VirtualInput.h"
#include "engine/runtime/Engine.h"
#include "kits/input/TouchInput.h"
#include "tests/kits/KitTestSupport.h"

namespace salvo::testing {
namespace {

using TouchInputTest = KitTest;

TEST_F(TouchInputTest, ReadsTheFramesPressesHoldsReleasesAndAxes) {
    const TouchInput touch(engine);
    controls.press("Fire1");
    controls.setAxis("Mouse Scroll Wheel", 0.5f);
    EXPECT_FALSE(touch.buttonHeld("Fire1"));  // queued until the frame starts
    frames(1);
    EXPECT_TRUE(touch.buttonPressed("Fire1"));
    EXPECT_TRUE(touch.buttonHeld("Fire1"));
    EXPECT_FALSE(touch.buttonReleased("Fire1"));
    EXPECT_EQ(touch.axis("Mouse Scroll Wheel"), 0.5f);

    // A press reads true for one frame, while the hold lasts until the release arrives.
    frames(1);
    EXPECT_FALSE(touch.buttonPressed("Fire1"));
    EXPECT_TRUE(touch.buttonHeld("Fire1"));
    EXPECT_EQ(touch.axis("Mouse Scroll Wheel"), 0.5f);  // an axis keeps its value

    controls.release("Fire1");
    frames(1);
    EXPECT_TRUE(touch.buttonReleased("Fire1"));
    EXPECT_FALSE(touch.buttonHeld("Fire1"));
    // The release also lasts a single frame.
    frames(1);
    EXPECT_FALSE(touch.buttonReleased("Fire1"));
}

TEST_F(TouchInputTest, NamesNoControlUsedReadAsUntouched) {
    const TouchInput touch(engine);
    controls.press("Aim");
    frames(1);
    EXPECT_FALSE(touch.buttonHeld("ThrowGrenade"));
    EXPECT_FALSE(touch.buttonPressed("aim"));  // names are exact
    EXPECT_FALSE(touch.buttonReleased("ThrowGrenade"));
    EXPECT_EQ(touch.axis("Aim"), 0.f);  // a button is not an axis
    // Availability tells whether there are controls at all, not whether a name is known.
    EXPECT_TRUE(touch.available());
}

TEST(TouchInputWithoutControlsTest, ABareEngineReadsUntouchedUntilControlsAreAdded) {
    Engine engine(kitSettings(0.25));
    // Made before any controls exist, so it has to look them up when asked and cannot settle the
    // matter at construction.
    const TouchInput touch(engine);
    engine.step();
    EXPECT_FALSE(touch.available());
    EXPECT_FALSE(touch.buttonHeld("Fire1"));
    EXPECT_EQ(touch.axis("Horizontal"), 0.f);

    // The facade finds controls added after it was made.
    VirtualInput& controls = engine.addSystem(std::make_unique<VirtualInput>());
    controls.setAxis("Horizontal", -1.f);
    engine.step();
    EXPECT_TRUE(touch.available());
    EXPECT_EQ(touch.axis("Horizontal"), -1.f);
}

}  // namespace
}  // namespace salvo::testing
