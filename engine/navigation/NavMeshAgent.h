#pragma once
// A character that walks on the navigation mesh: given a destination it gets a path and follows it with
// its speed and acceleration, steering around other agents, and its object's transform follows it
// (position, and a turn toward where it is going). The path is searched at once while the frame's search
// budget lasts (see NavigationSystem); past it the search waits its turn, and meanwhile the agent has no
// path (pathPending() true, hasPath() false, remainingDistance() 0) and brakes to a stand, until its path
// comes, frames later, and it walks. Moving the object by hand, or warp(), places the agent
// anew at the nearest point of the mesh; disabling takes it off the mesh and enabling puts it back.
//
// An agent that is not on the mesh (too far from it, no mesh built, the crowd full) says so through
// isOnNavMesh() and hasPath(), refuses destinations, and stays where it is.

#include "engine/math/Vector3.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/TypeBuilder.h"

namespace salvo {

class NavigationSystem;

class NavMeshAgent : public Behaviour {
  public:
    float speed = 3.5f;            // metres per second, at most
    float angularSpeed = 120.f;    // degrees per second the object turns toward its motion; 0: no turning
    float acceleration = 8.f;      // metres per second squared, speeding up and braking
    float radius = 0.5f;           // metres kept from other agents
    float height = 2.f;            // metres
    float stoppingDistance = 0.f;  // the agent stops this close to its destination (or closer)

    // A path to the point of the mesh nearest the target (or as near as the mesh reaches), now or once its
    // search's turn comes. False, leaving the current path, when the agent is not on the mesh, the target is
    // not finite or no mesh is near it (and, for a search made at once, when there is no way at all).
    bool setDestination(Vector3 target);
    // The last destination set, as placed on the mesh (and, once the path is there, where it ends when the
    // destination itself cannot be reached); the agent's own position when none was set since it was
    // placed.
    Vector3 destination() const;
    // A stopped agent brakes and stands, keeping its path; letting it go again resumes the path.
    bool isStopped() const;
    void setStopped(bool stopped);
    bool hasPath() const;
    // A destination was set and its path search is still waiting; the agent has no path yet.
    bool pathPending() const;
    // Along the path to its end; 0 without a path (so also while the path is pending). Measured at most
    // once per frame and path, however often it is read.
    float remainingDistance() const;
    bool isOnNavMesh() const;
    Vector3 velocity() const;
    // Moves the object to the position and places the agent at the nearest point of the mesh, dropping its
    // path. False, with the agent off the mesh, when there is no mesh near the position.
    bool warp(Vector3 position);
    void resetPath();

    void onEnable() override;
    void onDisable() override;

    // Designer-event forms of the above.
    void Stop() { setStopped(true); }
    void Resume() { setStopped(false); }
    void MoveTo(ObjectRef target);

    static void describe(TypeBuilder<NavMeshAgent>& type) {
        type.field("speed", &NavMeshAgent::speed)
            .field("angularSpeed", &NavMeshAgent::angularSpeed)
            .field("acceleration", &NavMeshAgent::acceleration)
            .field("radius", &NavMeshAgent::radius)
            .field("height", &NavMeshAgent::height)
            .field("stoppingDistance", &NavMeshAgent::stoppingDistance)
            .operation<&NavMeshAgent::Stop>("Stop")
            .operation<&NavMeshAgent::Resume>("Resume")
            .operation<&NavMeshAgent::MoveTo>("MoveTo");
    }

  private:
    friend class NavigationSystem;

    // Where the system keeps this agent. A copy (a template's clone) starts unregistered; it registers
    // itself when it is enabled.
    struct Enrollment {
        NavigationSystem* system = nullptr;
        int slot = -1;
        Enrollment() = default;
        Enrollment(const Enrollment&) {}
        Enrollment& operator=(const Enrollment&) = delete;
    };
    // The system, or null after one error line saying why there is none.
    NavigationSystem* enrolled(const char* operation) const;

    Enrollment enrollment_;
};

}  // namespace salvo
