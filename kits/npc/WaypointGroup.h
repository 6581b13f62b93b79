#pragma once
// A patrol route: an ordered list of waypoint objects, whose transforms agents walk to in turn. The
// designer lists them in the scene file; an entry may be empty (an agent told to start there guards its
// spawn spot instead).

#include "engine/handle/List.h"
#include "engine/handle/Ref.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/TypeBuilder.h"

namespace salvo {

class WaypointGroup : public Behaviour {
  public:
    List<ObjectRef> wayPoints;

    // The index of the waypoint's first occurrence in the list; -1 when it is not there.
    int indexOf(const ObjectRef& waypoint) const;

    static void describe(TypeBuilder<WaypointGroup>& type) {
        type.field("wayPoints", &WaypointGroup::wayPoints);
    }
};

}  // namespace salvo
