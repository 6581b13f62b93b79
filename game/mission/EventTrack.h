#pragma once
// A timed track of designer events: raises each cue's event at its time after the track's first frame.
// It stands in for a cutscene's animation events (the intro calling its sequencer) and lets a scene stage
// its own story without anyone pressing a control. Switching its object off stops the track.

#include "engine/events/DesignerEvent.h"
#include "engine/handle/List.h"
#include "engine/routine/Routine.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/TypeBuilder.h"

namespace salvo {

struct EventCue {
    float at = 0.f;  // scaled seconds after the track's first frame
    DesignerEvent event;

    static void describe(RecordBuilder<EventCue>& record) {
        record.field("at", &EventCue::at).field("event", &EventCue::event);
    }
};

class EventTrack : public Behaviour {
  public:
    List<EventCue> cues;  // in order of their times

    void start() override;
    Routine Run();

    static void describe(TypeBuilder<EventTrack>& type) {
        type.field("cues", &EventTrack::cues).operation<&EventTrack::Run>("Run");
    }
};

}  // namespace salvo
