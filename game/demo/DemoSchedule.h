#pragma once
// A demo director: raises designer events at set times after its first frame, so a scene can stage its
// own story (a cutscene's calls, a scene change) without anyone pressing a control.

#include "engine/events/DesignerEvent.h"
#include "engine/reflect/TypeBuilder.h"
#include "engine/routine/Routine.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/List.h"

namespace salvo {

struct DemoCue {
    float at = 0.f;  // scaled seconds after the schedule's first frame
    DesignerEvent event;

    static void describe(RecordBuilder<DemoCue>& record) {
        record.field("at", &DemoCue::at).field("event", &DemoCue::event);
    }
};

class DemoSchedule : public Behaviour {
  public:
    List<DemoCue> cues;  // in order of their times

    void start() override;
    Routine Run();

    static void describe(TypeBuilder<DemoSchedule>& type) {
        type.field("cues", &DemoSchedule::cues).operation<&DemoSchedule::Run>("Run");
    }
};

}  // namespace salvo
