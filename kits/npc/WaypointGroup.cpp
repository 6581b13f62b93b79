/*
 * Searches a route from the front; empty entries are skipped, so an empty argument gives -1.
 */
#include "kits/npc/WaypointGroup.h"

namespace salvo {

int WaypointGroup::indexOf(const ObjectRef& waypoint) const {
    for (int i = 0; i < wayPoints.count(); ++i) {
        if (wayPoints[i] && wayPoints[i] == waypoint) {
            return i;
        }
    }
    return -1;
}

}  // namespace salvo
