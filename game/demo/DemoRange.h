#pragma once
// The demo scene's director: a firing-range drill. It counts the demo runs in the preference store, raises
// a pop-up target after a timed routine, then fires shells (copies of a template) at it through delayed
// calls of its Fire operation. Escape leaves the range; the on-screen "Fire" button fires one more shell at
// once.

#include <string>

#include "engine/routine/Routine.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/TypeBuilder.h"

namespace salvo {

class DemoRange : public Behaviour {
  public:
    std::string runsKey = "demo.runs";  // store key of the run counter
    float warmUp = 0.5f;                // scaled seconds before the target rises
    int settleFrames = 2;               // frames between the target rising and the first shot
    float fireInterval = 0.25f;         // scaled seconds before each shot of the drill
    int shots = 2;
    std::string fireButton = "Fire";  // the on-screen button that fires an extra shell
    ObjectRef target;                 // the pop-up target, inactive until the drill raises it
    ObjectRef aimPoint;               // what the shells fly at
    ObjectRef muzzle;                 // where the shells start
    ObjectRef shellTemplate;          // "template:Shell" in the scene file

    void start() override;
    void update() override;

    // The drill: waits, raises the target, waits a few frames, then starts the shots.
    Routine Drill();
    // One shot of the drill; schedules the next until the drill's shots are spent.
    void Fire();

    static void describe(TypeBuilder<DemoRange>& type) {
        type.field("runsKey", &DemoRange::runsKey)
            .field("warmUp", &DemoRange::warmUp)
            .field("settleFrames", &DemoRange::settleFrames)
            .field("fireInterval", &DemoRange::fireInterval)
            .field("shots", &DemoRange::shots)
            .field("fireButton", &DemoRange::fireButton)
            .field("target", &DemoRange::target)
            .field("aimPoint", &DemoRange::aimPoint)
            .field("muzzle", &DemoRange::muzzle)
            .field("shellTemplate", &DemoRange::shellTemplate)
            .operation<&DemoRange::Drill>("Drill")
            .operation<&DemoRange::Fire>("Fire");
    }

  private:
    void countRun();
    void launchShell();

    int shotsLeft_ = 0;
};

}  // namespace salvo
