#pragma once
// The level designer's navigation settings, on any one object of a scene: how the mesh is built (see
// NavMeshBuildSettings) and how many agents may walk at once. A scene without it uses the defaults.

#include "engine/math/Vector3.h"
#include "engine/navigation/NavMeshBuildSettings.h"
#include "engine/scene/Component.h"
#include "engine/scene/TypeBuilder.h"

namespace salvo {

struct CrowdSettings {
    // Agents on the mesh at once, at most; the crowd is made for the agents there are and grows to this.
    int maxAgents = 1024;
    // Half extents of the box searched for the mesh around an agent being placed or a destination.
    Vector3 placementExtents{2.f, 2.f, 2.f};

    // A copy with values out of range replaced by defaults, one warning line each.
    CrowdSettings checked(Log& log) const;
};

class NavigationSettings : public Component {
  public:
    float cellSize = NavMeshBuildSettings{}.cellSize;
    float cellHeight = NavMeshBuildSettings{}.cellHeight;
    float agentRadius = NavMeshBuildSettings{}.agentRadius;
    float agentHeight = NavMeshBuildSettings{}.agentHeight;
    float maxClimb = NavMeshBuildSettings{}.maxClimb;
    float maxSlope = NavMeshBuildSettings{}.maxSlope;
    int minRegionSize = NavMeshBuildSettings{}.minRegionSize;
    int mergeRegionSize = NavMeshBuildSettings{}.mergeRegionSize;
    float maxEdgeLength = NavMeshBuildSettings{}.maxEdgeLength;
    float maxEdgeError = NavMeshBuildSettings{}.maxEdgeError;
    float detailSampleDistance = NavMeshBuildSettings{}.detailSampleDistance;
    float detailSampleMaxError = NavMeshBuildSettings{}.detailSampleMaxError;
    int maxAgents = CrowdSettings{}.maxAgents;
    Vector3 placementExtents = CrowdSettings{}.placementExtents;

    NavMeshBuildSettings build() const;
    CrowdSettings crowd() const;

    static void describe(TypeBuilder<NavigationSettings>& type) {
        type.field("cellSize", &NavigationSettings::cellSize)
            .field("cellHeight", &NavigationSettings::cellHeight)
            .field("agentRadius", &NavigationSettings::agentRadius)
            .field("agentHeight", &NavigationSettings::agentHeight)
            .field("maxClimb", &NavigationSettings::maxClimb)
            .field("maxSlope", &NavigationSettings::maxSlope)
            .field("minRegionSize", &NavigationSettings::minRegionSize)
            .field("mergeRegionSize", &NavigationSettings::mergeRegionSize)
            .field("maxEdgeLength", &NavigationSettings::maxEdgeLength)
            .field("maxEdgeError", &NavigationSettings::maxEdgeError)
            .field("detailSampleDistance", &NavigationSettings::detailSampleDistance)
            .field("detailSampleMaxError", &NavigationSettings::detailSampleMaxError)
            .field("maxAgents", &NavigationSettings::maxAgents)
            .field("placementExtents", &NavigationSettings::placementExtents);
    }
};

}  // namespace salvo
