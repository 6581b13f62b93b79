/*
 * Feeds named inputs and mouse movement to a ControlMapper and compares the changes it reports for
 * each frame. Inputs gather between calls of takeFrame, which hands them over and starts the next
 * frame; what is held, and the axis values last sent, carry over. The changes are turned into text
 * lines first, so a comparison covers their order as well as their content, and a failure prints
 * readably.
 */
#include "window/ControlMap.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace salvo {
namespace {

// A change as one line: "key W hold", "button Fire1 release", "axis Vertical 1".
std::vector<std::string> lines(const std::vector<ControlChange>& changes) {
    std::vector<std::string> out;
    for (const ControlChange& c : changes) {
        switch (c.kind) {
            case ControlChange::Kind::Key:
                out.push_back("key " + std::string(keyName(c.key)) +
                              (c.action == ControlChange::Action::Release ? " release" : " hold"));
                break;
            case ControlChange::Kind::Button:
                out.push_back("button " + c.name +
                              (c.action == ControlChange::Action::Release ? " release" : " hold"));
                break;
            case ControlChange::Kind::Axis:
                out.push_back("axis " + c.name + " " + std::to_string(c.value));
                break;
        }
    }
    return out;
}

// Must format the number just as lines() does. std::to_string writes six decimals, so 0.2f becomes
// "0.200000" on both sides and smaller rounding differences drop out.
std::string axis(const std::string& name, float value) {
    return "axis " + name + " " + std::to_string(value);
}

TEST(ControlMap, EachInputDrivesItsDeclaredControl) {
    struct Case {
        const char* input;
        std::vector<std::string> down;
    };
    const Case cases[] = {
        {"W", {"key W hold", axis("Vertical", 1.f)}},
        {"S", {"key S hold", axis("Vertical", -1.f)}},
        {"A", {"key A hold", axis("Horizontal", -1.f)}},
        {"D", {"key D hold", axis("Horizontal", 1.f)}},
        {"Mouse Left", {"button Fire1 hold", "button Fire hold"}},
        {"Mouse Right", {"button Aim hold"}},
        {"G", {"button ThrowGrenade hold", "key G hold"}},
        {"Escape", {"key Escape hold"}},
        // Keys that the game reads as keys and no table entry takes: only the key.
        {"Return", {"key Return hold"}},
        {"Mouse Middle", {}},
        {"F7", {}},
    };
    // A fresh mapper for each input, so that nothing held or sent by an earlier case shows up in
    // this one.
    for (const Case& c : cases) {
        ControlMapper mapper;
        mapper.inputDown(c.input);
        EXPECT_EQ(lines(mapper.takeFrame()), c.down) << c.input;
    }
}

TEST(ControlMap, ReleasesRepeatsAndOpposites) {
    ControlMapper mapper;
    mapper.inputDown("W");
    mapper.inputDown("W");  // a repeat changes nothing
    mapper.inputDown("S");  // opposite keys cancel
    // W gives +1 and S gives -1. The sum is 0, which the axis already had, so only the two keys
    // are reported.
    EXPECT_EQ(lines(mapper.takeFrame()), (std::vector<std::string>{"key W hold", "key S hold"}));
    EXPECT_TRUE(mapper.takeFrame().empty()) << "an axis is sent only when it changes";
    mapper.inputUp("S");
    // With S gone the W still held counts alone, and the axis goes from 0 to 1.
    EXPECT_EQ(lines(mapper.takeFrame()), (std::vector<std::string>{"key S release", axis("Vertical", 1.f)}));
    mapper.inputUp("Q");  // never down
    mapper.releaseAll();
    // Only W was still held, so releaseAll lets go of that one; the release of Q leaves no trace.
    EXPECT_EQ(lines(mapper.takeFrame()), (std::vector<std::string>{"key W release", axis("Vertical", 0.f)}));
}

TEST(ControlMap, MouseMotionAndWheelLastOneFrame) {
    ControlMapper mapper;
    mapper.wheel(2.f);
    // Each wheel step is worth a tenth: 2 steps give 0.2, and the 50 below would give 5 but stop
    // at 1.
    EXPECT_EQ(lines(mapper.takeFrame()), (std::vector<std::string>{axis("Mouse Scroll Wheel", 0.2f)}));
    // No new wheel movement: the axis falls back to 0, and that fall is itself a change to send.
    EXPECT_EQ(lines(mapper.takeFrame()), (std::vector<std::string>{axis("Mouse Scroll Wheel", 0.f)}));
    mapper.wheel(50.f);
    EXPECT_EQ(lines(mapper.takeFrame()), (std::vector<std::string>{axis("Mouse Scroll Wheel", 1.f)}))
        << "clamped";
    // The look is a drag: a fast flick is not capped at a stick's full tilt.
    mapper.mouseMoved(ControlMapper::PixelsPerFullLook * 6.f, -ControlMapper::PixelsPerFullLook / 2.f);
    // The wheel's return to 0 from the frame before comes first. Upward motion is negative in
    // window pixels and positive on the axis, hence -1/2 becomes 0.5.
    EXPECT_EQ(lines(mapper.takeFrame()),
              (std::vector<std::string>{axis("Mouse Scroll Wheel", 0.f), axis("Mouse X", 6.f),
                                        axis("Mouse Y", 0.5f)}));
}

TEST(ControlMap, EveryRowDrivesADeclaredControlAndAnUndeclaredOneIsInactive) {
    for (const ControlBinding& binding : controlTable()) {
        EXPECT_TRUE(ControlMapper::active(binding)) << binding.input << " -> " << binding.control;
    }
    // A row naming a control the game does not declare drives nothing: a timeline could not replay it.
    static constexpr ControlBinding Stray[] = {{"K", ControlBinding::Kind::Button, "Kick", 0.f, ""}};
    EXPECT_FALSE(ControlMapper::active(Stray[0]));
    ControlMapper stray(Stray);
    stray.inputDown("K");
    // Only the button's name is looked for, because the key K itself may still be reported.
    for (const ControlChange& change : stray.takeFrame()) {
        EXPECT_NE(change.name, "Kick");
    }
    // A button held by two inputs stays down until both are up.
    static constexpr ControlBinding Two[] = {{"F", ControlBinding::Kind::Button, "Fire", 0.f, ""},
                                             {"Mouse Left", ControlBinding::Kind::Button, "Fire", 0.f, ""}};
    ControlMapper mapper(Two);
    mapper.inputDown("F");
    mapper.inputDown("Mouse Left");
    mapper.inputUp("F");
    // The second press adds no second hold, and letting go of F releases the key but not the
    // button, which Mouse Left still holds. A press and release within one frame are both kept, in
    // order.
    EXPECT_EQ(lines(mapper.takeFrame()),
              (std::vector<std::string>{"button Fire hold", "key F hold", "key F release"}));
    mapper.inputUp("Mouse Left");
    EXPECT_EQ(lines(mapper.takeFrame()), (std::vector<std::string>{"button Fire release"}));
}

}  // namespace
}  // namespace salvo
