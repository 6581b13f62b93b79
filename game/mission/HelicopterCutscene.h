#pragma once
// The intro cutscene's event sequencer: its animation calls these operations, and it raises the designer's
// three events, the second and third behind a full screen fade. The last event ends the cutscene; the
// level controller raises it at once for every level but the first.

#include "engine/events/DesignerEvent.h"
#include "engine/routine/Routine.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/TypeBuilder.h"

namespace salvo {

struct FaderRoutine;

class HelicopterCutscene : public Behaviour {
  public:
    static constexpr double StartDelay = 3.0;   // scaled seconds from StartMatch to the final fade
    static constexpr double FadeSeconds = 1.0;  // each way, on the fader's own clock
    static constexpr double CoveredWait = 1.0;  // scaled seconds behind the covered screen

    DesignerEvent OnCall;
    DesignerEvent OnCall_2;  // raised while the screen is covered
    DesignerEvent OnCall_3;  // ends the intro cutscene

    void CallFunc();
    void FadeInOut();
    void StartMatch();

    static void describe(TypeBuilder<HelicopterCutscene>& type) {
        type.field("OnCall", &HelicopterCutscene::OnCall)
            .field("OnCall_2", &HelicopterCutscene::OnCall_2)
            .field("OnCall_3", &HelicopterCutscene::OnCall_3)
            .operation<&HelicopterCutscene::CallFunc>("CallFunc")
            .operation<&HelicopterCutscene::FadeInOut>("FadeInOut")
            .operation<&HelicopterCutscene::StartMatch>("StartMatch")
            .operation<&HelicopterCutscene::StartGame>("StartGame")
            .operation<&HelicopterCutscene::MoveCamera>("MoveCamera")
            .operation<&HelicopterCutscene::startmission>("startmission");
    }

  private:
    // Only the delayed call and the fader's queue call these.
    void StartGame();
    Routine MoveCamera();
    Routine startmission();

    // Fade in, the routine, fade out. Without a fader in the engine, one error line.
    void fadeAround(FaderRoutine routine);
};

}  // namespace salvo
