#pragma once
// The base of the game's behaviours: a component with an enabled flag, the frame-loop hooks, timed
// routines, delayed calls by name and designer events. Everything a behaviour does runs on the main
// thread in the frame order the engine documents.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/reflect/Value.h"
#include "engine/routine/Routine.h"
#include "engine/scene/Component.h"
#include "engine/scene/HookList.h"

namespace salvo {

class Collider;

class Behaviour : public Component {
  public:
    Behaviour() = default;
    // A copy keeps the enabled flag and field values, never the original's routines or lifecycle state.
    Behaviour(const Behaviour& other) : Component(other), enabled_(other.enabled_) {}

    bool enabled() const { return enabled_; }
    void setEnabled(bool enabled);
    bool isActiveAndEnabled() const;

    // Hooks, called by the frame loop. A throw from one is logged with object, behaviour and hook.
    virtual void awake() {}     // once, when its object is first active
    virtual void onEnable() {}  // each time it becomes active and enabled
    virtual void start() {}     // once, on the first frame it is active and enabled, before update
    virtual void update() {}
    virtual void lateUpdate() {}
    virtual void onDisable() {}
    virtual void onDestroy() {}
    virtual void onTriggerEnter(const Ref<Component>& /*other collider*/) {}
    virtual void onCollisionEnter(const ObjectRef& /*other object*/) {}
    virtual void onDrawGizmos() {}

    // Runs the routine's first step at once; the name is what the log shows if a step fails.
    RoutineHandle startRoutine(Routine routine, std::string name = "routine");
    // Starts a routine operation by member, with its arguments: startRoutine<&Spawner::SpawnTargets>(2.f).
    // The log names it as the type describes it.
    template <auto Method, class... Args>
    RoutineHandle startRoutine(Args&&... arguments);
    // Starts the routine operation of that name with one argument (see the type's operations); for names
    // that come from designer data.
    RoutineHandle startRoutine(std::string_view operation, const Value& argument = {});
    void stopRoutine(RoutineHandle handle);
    void stopAllRoutines();
    bool routineRunning(RoutineHandle handle) const;

    // Calls an operation of this behaviour after a delay in scaled seconds. It fires even if the object is
    // deactivated meanwhile; destroying the behaviour cancels it.
    template <auto Method>
    void invoke(double delay);
    void invoke(std::string_view operation, double delay);
    void cancelInvoke();
    template <auto Method>
    void cancelInvoke();
    template <auto Method>
    bool isInvoking() const;
    void cancelInvoke(std::string_view operation);
    bool isInvoking(std::string_view operation) const;

    // Calls an operation of this behaviour by member, behind the boundary a call by name has (Engine::call):
    // a throw becomes one error line naming the type and the operation as described, and the caller goes
    // on. For the operation behind a seam that a kit or another behaviour reaches through an interface. An
    // operation the type does not describe is not called: one error line.
    template <auto Method, class... Args>
    void callGuarded(Args&&... arguments);

  private:
    friend class World;

    void invokeByKey(const void* key, double delay);
    void callGuardedByKey(const void* key, const std::function<void()>& body);
    // The described name of the operation with that key; "routine" when the type does not describe it.
    std::string operationName(const void* key) const;

    // Kept small: a frame pass reads each listed behaviour, and the less of it there is besides what its
    // type adds, the fewer cache lines a pass over a crowd of them waits for.
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool live_ = false;        // onEnable ran and onDisable is still owed
    std::uint8_t listed_ = 0;  // the frame hooks whose lists hold it (FrameHook bits)
    std::uint64_t order_ = 0;  // creation order in its world: the order hooks run in
    // The routines it started, in start order; made with its first routine (most behaviours have none).
    std::unique_ptr<std::vector<RoutineHandle>> routines_;
};

// The per-frame hooks that T overrides: the world lists a behaviour only for those. A member function
// pointer to a hook T does not override names Behaviour's own.
template <class T>
constexpr unsigned frameHooksOf() {
    unsigned hooks = 0;
    if constexpr (!std::is_same_v<decltype(&T::update), void (Behaviour::*)()>) {
        hooks |= UpdateHook;
    }
    if constexpr (!std::is_same_v<decltype(&T::lateUpdate), void (Behaviour::*)()>) {
        hooks |= LateUpdateHook;
    }
    return hooks;
}

template <auto Method>
struct OperationKey {
    static constexpr char Tag = 0;
};

template <class M>
struct MemberClass;
template <class C, class R, class... A>
struct MemberClass<R (C::*)(A...)> {
    using Type = C;
};

template <auto Method>
void Behaviour::invoke(double delay) {
    invokeByKey(&OperationKey<Method>::Tag, delay);
}

template <auto Method>
void Behaviour::cancelInvoke() {
    cancelInvoke(operationName(&OperationKey<Method>::Tag));
}

template <auto Method>
bool Behaviour::isInvoking() const {
    return isInvoking(operationName(&OperationKey<Method>::Tag));
}

template <auto Method, class... Args>
void Behaviour::callGuarded(Args&&... arguments) {
    using Owner = typename MemberClass<decltype(Method)>::Type;
    static_assert(std::is_base_of_v<Behaviour, Owner>, "an operation of a behaviour");
    static_assert(!std::is_same_v<std::invoke_result_t<decltype(Method), Owner&, Args...>, Routine>,
                  "a routine operation is started with startRoutine");
    auto& self = static_cast<Owner&>(*this);
    callGuardedByKey(&OperationKey<Method>::Tag, [&] { (self.*Method)(std::forward<Args>(arguments)...); });
}

template <auto Method, class... Args>
RoutineHandle Behaviour::startRoutine(Args&&... arguments) {
    using Owner = typename MemberClass<decltype(Method)>::Type;
    static_assert(std::is_base_of_v<Behaviour, Owner>, "a routine operation of a behaviour");
    auto& self = static_cast<Owner&>(*this);
    return startRoutine((self.*Method)(std::forward<Args>(arguments)...),
                        operationName(&OperationKey<Method>::Tag));
}

}  // namespace salvo
