/*
 * Checks named buttons and axes that are driven from code. Changes are queued by press, release
 * and setAxis, and become visible together at the next beginFrame. The tests therefore alternate
 * between queueing changes, starting a frame and reading the state. The last test lets an engine
 * start the frames instead of calling beginFrame itself.
 */
#include <gtest/gtest.h>

#include <limits>

#include "engine/core/VirtualInput.h"
#include "engine/runtime/Engine.h"

namespace salvo::testing {
namespace {

TEST(VirtualInputTest, APressIsSeenForOneFrameAndHeldUntilReleased) {
    VirtualInput input;
    input.press("Fire");
    EXPECT_FALSE(input.held("Fire"));  // queued until the frame starts
    input.beginFrame();
    EXPECT_TRUE(input.pressedThisFrame("Fire"));
    EXPECT_TRUE(input.held("Fire"));
    EXPECT_FALSE(input.releasedThisFrame("Fire"));
    // A frame with no new input ends the press mark but leaves the button held.
    input.beginFrame();
    EXPECT_FALSE(input.pressedThisFrame("Fire"));
    EXPECT_TRUE(input.held("Fire"));
    input.release("Fire");
    input.beginFrame();
    EXPECT_TRUE(input.releasedThisFrame("Fire"));
    EXPECT_FALSE(input.held("Fire"));
    input.beginFrame();
    EXPECT_FALSE(input.releasedThisFrame("Fire"));
    EXPECT_FALSE(input.pressedThisFrame("Jump"));  // never touched
}

TEST(VirtualInputTest, ChangesInOneFrameApplyInTheOrderTheyCame) {
    VirtualInput input;
    // Down and up before the frame: both are seen, and the button ends up not held.
    input.press("Fire");
    input.release("Fire");
    input.beginFrame();
    EXPECT_TRUE(input.pressedThisFrame("Fire"));
    EXPECT_TRUE(input.releasedThisFrame("Fire"));
    EXPECT_FALSE(input.held("Fire"));
    // Releasing what is not held does nothing.
    input.release("Jump");
    input.beginFrame();
    EXPECT_FALSE(input.releasedThisFrame("Jump"));
    // A press of a held button counts as a press again.
    input.press("Fire");
    input.beginFrame();
    // No release came in between, yet the second press has to be reported as a new one.
    input.press("Fire");
    input.beginFrame();
    EXPECT_TRUE(input.pressedThisFrame("Fire"));
    EXPECT_TRUE(input.held("Fire"));
}

TEST(VirtualInputTest, AxesDefaultToZeroKeepTheLastValueAndStayInRange) {
    VirtualInput input;
    EXPECT_EQ(input.axis("Horizontal"), 0.f);
    // Two values before one frame: the later -0.5 replaces 0.25, they are not added up.
    input.setAxis("Horizontal", 0.25f);
    input.setAxis("Horizontal", -0.5f);
    // Axes are not limited to the range -1 to 1: 12.5 passes unchanged, while -1e30 is cut to
    // -MaxAxis.
    input.setAxis("Mouse X", 12.5f);  // a fast swipe
    input.setAxis("Mouse Y", -1e30f);
    EXPECT_EQ(input.axis("Horizontal"), 0.f);
    input.beginFrame();
    EXPECT_EQ(input.axis("Horizontal"), -0.5f);
    EXPECT_EQ(input.axis("Mouse X"), 12.5f);
    EXPECT_EQ(input.axis("Mouse Y"), -VirtualInput::MaxAxis);
    // NaN has no place in the range, so it is dropped and the axis keeps -0.5.
    input.setAxis("Horizontal", std::numeric_limits<float>::quiet_NaN());
    input.beginFrame();
    EXPECT_EQ(input.axis("Horizontal"), -0.5f);
}

TEST(VirtualInputTest, AsAnEngineSystemItsChangesLandAtTheStartOfTheNextFrame) {
    EngineSettings settings;
    settings.echoLog = false;
    Engine engine(settings);
    // The engine takes ownership, so the reference is good only as long as the engine lives.
    VirtualInput& input = engine.addSystem(std::make_unique<VirtualInput>());
    EXPECT_EQ(engine.system<VirtualInput>(), &input);
    input.press("Fire");
    // The step starts the frame for its systems, so the press queued before it is visible once it
    // returns.
    engine.step();
    EXPECT_TRUE(input.pressedThisFrame("Fire"));
    engine.step();
    EXPECT_FALSE(input.pressedThisFrame("Fire"));
    EXPECT_TRUE(input.held("Fire"));
}

}  // namespace
}  // namespace salvo::testing
