/*
 * Runs a layered state machine from three designer lists: states, parameters and transitions.
 * build() checks the lists and turns names into indices in a run-time half, which runtime() fills
 * on first use. Each layer holds one current state and its time, while the parameters are shared
 * by all layers. Game code sets parameters or jumps with play(); advance() then takes at most one
 * transition per layer and moves the time on. Faulty records are reported and left out, so the
 * stepping code can use the indices unchecked.
 */
#include "engine/animation/Animator.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <fmt/format.h>

#include "engine/animation/AnimationSystem.h"
#include "engine/runtime/Engine.h"
#include "engine/scene/GameObject.h"

namespace salvo {

namespace {

// More layers than any character needs; a bigger number is a typing mistake, not a plan.
constexpr int MaxLayers = 32;

// Clamps before rounding, since a float can lie far outside the range of int and converting such a
// value is undefined. Halves round away from zero: 2.5 gives 3 and -2.5 gives -3.
int roundedToInt(float value) {
    const double low = std::numeric_limits<int>::min();
    const double high = std::numeric_limits<int>::max();
    return static_cast<int>(std::lround(std::clamp(static_cast<double>(value), low, high)));
}

// Says whether a condition can read a parameter of this type. If and IfNot read the flag, the
// other tests read the number; a trigger can be tested only for being set. buildTransitions()
// relies on this, so holds() need not check types again.
bool conditionFits(AnimatorCondition condition, AnimatorParameterType type) {
    switch (condition) {
        case AnimatorCondition::None:
            return true;
        case AnimatorCondition::If:
            return type == AnimatorParameterType::Bool || type == AnimatorParameterType::Trigger;
        case AnimatorCondition::IfNot:
            return type == AnimatorParameterType::Bool;
        case AnimatorCondition::Greater:
        case AnimatorCondition::Less:
        case AnimatorCondition::Equals:
        case AnimatorCondition::NotEqual:
            return type == AnimatorParameterType::Int || type == AnimatorParameterType::Float;
    }
    // Reached only by a value outside the enumeration, which fits nothing.
    return false;
}

std::string withArticle(AnimatorParameterType type) {
    return (type == AnimatorParameterType::Int ? "an " : "a ") + std::string(toString(type));
}

}  // namespace

// Layers have no field of their own: build() derives them from the layer number in each state.
void Animator::describe(TypeBuilder<Animator>& type) {
    type.field("states", &Animator::states)
        .field("parameters", &Animator::parameters)
        .field("transitions", &Animator::transitions)
        .field("speed", &Animator::speed)
        .field("keepStateOnDisable", &Animator::keepStateOnDisable)
        .operation<&Animator::playByName>("Play")
        .operation<&Animator::setTriggerByName>("SetTrigger")
        .operation<&Animator::resetTriggerByName>("ResetTrigger");
}

void Animator::awake() {
    // Reads the designer data now, so faults in it show when the scene starts.
    runtime();
}

void Animator::onEnable() {
    if (AnimationSystem* system = AnimationSystem::of(engine())) {
        system->add(id());
        // Remembered so that onDisable() leaves the system only if this animator joined it.
        runtime_.registered = true;
    } else {
        report("system", where() + ": the engine has no animation system; its time stands",
               LogLevel::Warning);
    }
}

void Animator::onDisable() {
    if (AnimationSystem* system = runtime_.registered ? AnimationSystem::of(engine()) : nullptr) {
        system->remove(id());
    }
    runtime_.registered = false;
    // Clearing the flag makes the next runtime() call build afresh, which puts parameters back to
    // their defaults and each layer back to its first state. That call may come while the animator
    // is still disabled; values set after it are kept, because enabling does not build again. With
    // keepStateOnDisable set, parameters, states and times all stay as they were.
    if (!keepStateOnDisable) {
        runtime_.built = false;  // read again on next use
    }
}

// Needed after the designer lists change at run time, because a built animator does not look at
// them again. Current states, times and parameter values are lost. Reports already written are
// still remembered and are not repeated.
void Animator::rebuild() {
    build();
}

// Fills only the run-time half, which is there to be filled in whenever it is first needed.
void Animator::build() const {
    Runtime& r = runtime_;
    // All four lists are emptied together because they refer to each other by index: transitions
    // point into parameters and states, layers into states. Parameter pointers obtained before
    // this are no longer valid.
    r.parameters.clear();
    r.states.clear();
    r.layers.clear();
    r.transitions.clear();
    for (std::size_t i = 0; i < parameters.size(); ++i) {
        const AnimatorParameterRecord& record = parameters[static_cast<std::ptrdiff_t>(i)];
        // The first parameter of a name wins and later ones are skipped, so names are unique and a
        // lookup can stop at its first match.
        if (record.name.empty() || hasParameterIn(r, record.name)) {
            report("data", fmt::format("{}: parameter {} {}", where(), i,
                                       record.name.empty() ? "has no name"
                                                           : "'" + record.name + "' is declared twice"));
            continue;
        }
        Parameter p;
        p.name = record.name;
        p.type = record.type;
        // The single default fills all three forms, and the type decides which one is read. A
        // default of 2.5 gives the integer 3, the float 2.5 and a set flag; a trigger with a
        // default other than 0 therefore starts out set.
        p.intValue = roundedToInt(record.defaultValue);
        p.floatValue = record.defaultValue;
        p.boolValue = record.defaultValue != 0.f;
        r.parameters.push_back(std::move(p));
    }
    for (std::size_t i = 0; i < states.size(); ++i) {
        const AnimatorStateRecord& record = states[static_cast<std::ptrdiff_t>(i)];
        // Holds the first fault found; a state with a fault never enters the run-time list. The
        // same name may be used again on another layer.
        std::string fault;
        if (record.name.empty()) {
            fault = "has no name";
        } else if (record.length < 0.f) {
            fault = "has a negative length";
        } else if (record.layer < 0 || record.layer >= MaxLayers) {
            fault = fmt::format("is on layer {} (layers are 0 to {})", record.layer, MaxLayers - 1);
        } else if (std::any_of(r.states.begin(), r.states.end(), [&](const State& s) {
                       return s.name == record.name && s.layer == record.layer;
                   })) {
            fault = fmt::format("is declared twice on layer {}", record.layer);
        }
        if (!fault.empty()) {
            report("data", fmt::format("{}: state {} '{}' {}", where(), i, record.name, fault));
            continue;
        }
        r.states.push_back({record.name, record.length, record.loop, record.layer});
        // The range check above makes this cast sound: a negative layer would become a huge index
        // here.
        const auto layer = static_cast<std::size_t>(record.layer);
        // The list grows to the highest layer in use. States on layers 0 and 2 alone give three
        // layers, and layer 1 has no current state.
        if (r.layers.size() <= layer) {
            r.layers.resize(layer + 1);
        }
        // The first accepted state of a layer, in list order, is the one it starts in.
        if (r.layers[layer].state < 0) {
            r.layers[layer].state = static_cast<int>(r.states.size() - 1);
        }
    }
    // Must come after both loops, because transitions are resolved against the finished lists of
    // parameters and states.
    buildTransitions(r);
    r.built = true;
}

bool Animator::hasParameterIn(const Runtime& r, std::string_view name) {
    return std::any_of(r.parameters.begin(), r.parameters.end(),
                       [&](const Parameter& p) { return p.name == name; });
}

// Turns each transition record into indices and keeps the list order, which is the order of
// preference in advance(). A record that fails a check is reported and dropped, so a kept
// transition has a valid target and, unless it tests nothing, a valid parameter.
void Animator::buildTransitions(Runtime& r) const {
    // A negative layer searches all layers, and the first state in list order wins.
    const auto find = [&](std::string_view name, int layer) {
        for (std::size_t i = 0; i < r.states.size(); ++i) {
            if (r.states[i].name == name && (layer < 0 || r.states[i].layer == layer)) {
                return static_cast<int>(i);
            }
        }
        return -1;
    };
    for (std::size_t i = 0; i < transitions.size(); ++i) {
        const AnimatorTransitionRecord& record = transitions[static_cast<std::ptrdiff_t>(i)];
        const auto fault = [&](const std::string& text) {
            report("data",
                   fmt::format("{}: transition {} ({} -> {}) {}", where(), i, record.from, record.to, text));
        };
        Transition t;
        // For "*" the source index stays negative, which holds() reads as any state but the
        // target.
        if (record.from != "*") {
            t.from = find(record.from, -1);
            if (t.from < 0) {
                fault(fmt::format("starts from no state: there is no state '{}'", record.from));
                continue;
            }
        }
        // A transition stays on one layer. If 'Idle' is on layer 0 and 'Run' is on layers 0 and 1,
        // Idle -> Run finds the 'Run' of layer 0. From "*" there is no source to give a layer, so
        // the first 'Run' in the list is taken and its layer is the one that moves.
        t.to = find(record.to, t.from < 0 ? -1 : r.states[static_cast<std::size_t>(t.from)].layer);
        if (t.to < 0) {
            fault(fmt::format("leads to no state: there is no state '{}'{}", record.to,
                              t.from < 0 ? "" : " on the layer of '" + record.from + "'"));
            continue;
        }
        t.condition = record.condition;
        t.threshold = record.threshold;
        // An exit time of 0 means no waiting, and a negative one is treated the same way.
        t.exitTime = std::max(record.exitTime, 0.f);
        if (t.condition == AnimatorCondition::None) {
            // With neither a test nor a wait the transition would hold whenever its source is
            // current, so its source state could never play.
            if (t.exitTime <= 0.f) {
                fault("tests nothing and has no exit time, so it would be taken at every step");
                continue;
            }
        } else {
            const auto p = std::find_if(r.parameters.begin(), r.parameters.end(),
                                        [&](const Parameter& each) { return each.name == record.parameter; });
            if (p == r.parameters.end()) {
                fault(fmt::format("tests a parameter the animator does not have: '{}'", record.parameter));
                continue;
            }
            if (!conditionFits(t.condition, p->type)) {
                fault(fmt::format("cannot test the {} parameter '{}' with \"{}\"", toString(p->type), p->name,
                                  toString(t.condition)));
                continue;
            }
            // An index and not a pointer, counted in the list of accepted parameters, which may be
            // shorter than the designer's list.
            t.parameter = static_cast<int>(p - r.parameters.begin());
        }
        r.transitions.push_back(t);
    }
}

// Entry point to the run-time half: it builds on first use, even from const getters. stateIndex(),
// enterState() and holds() read runtime_ directly, so their callers must have come through here
// first.
Animator::Runtime& Animator::runtime() const {
    if (!runtime_.built) {
        build();
    }
    return runtime_;
}

std::string Animator::where() const {
    return placed() ? fmt::format("Animator on '{}'", gameObject().name()) : std::string("Animator");
}

// Writes each pair of key and text once in the life of this animator, so a fault met at every
// frame does not flood the log. The key keeps equal texts from different kinds of fault apart.
void Animator::report(const std::string& key, const std::string& text, LogLevel level) const {
    if (runtime_.reported.insert(key + '\n' + text).second && placed()) {
        engine().log().write(level, text);
    }
}

void Animator::traceParameter(std::string_view name, Json value) const {
    if (placed()) {
        engine().trace("animator.parameter",
                       {{"object", gameObject().name()}, {"name", name}, {"value", std::move(value)}});
    }
}

// Finds a parameter by name and insists on the type. An unknown name and a wrong type are reported
// differently, and both return null, which setters ignore and getters turn into 0 or false. The
// pointer leads into the run-time list and holds only until the next build.
Animator::Parameter* Animator::parameter(std::string_view name, AnimatorParameterType type) const {
    Runtime& r = runtime();
    for (Parameter& p : r.parameters) {
        if (p.name != name) {
            continue;
        }
        if (p.type != type) {
            report("type", fmt::format("{}: parameter '{}' is {}, not {}", where(), name, withArticle(p.type),
                                       withArticle(type)));
            return nullptr;
        }
        return &p;
    }
    report("parameter", fmt::format("{}: no parameter '{}'", where(), name));
    return nullptr;
}

void Animator::setInteger(std::string_view name, int value) {
    // Only a change is an observable effect: game code often sets the same value every frame.
    if (Parameter* p = parameter(name, AnimatorParameterType::Int); p != nullptr && p->intValue != value) {
        p->intValue = value;
        traceParameter(name, value);
    }
}

int Animator::getInteger(std::string_view name) const {
    const Parameter* p = parameter(name, AnimatorParameterType::Int);
    return p != nullptr ? p->intValue : 0;
}

void Animator::setBool(std::string_view name, bool value) {
    // Only a change is an observable effect: game code often sets the same value every frame.
    if (Parameter* p = parameter(name, AnimatorParameterType::Bool); p != nullptr && p->boolValue != value) {
        p->boolValue = value;
        traceParameter(name, value);
    }
}

bool Animator::getBool(std::string_view name) const {
    const Parameter* p = parameter(name, AnimatorParameterType::Bool);
    return p != nullptr && p->boolValue;
}

void Animator::setFloat(std::string_view name, float value) {
    // Refused before the comparison below: a NaN differs from itself, so it would count as a
    // change at every call, and no threshold test on it would make sense.
    if (!std::isfinite(value)) {
        report("value", fmt::format("{}: parameter '{}' cannot take {}", where(), name, value));
        return;
    }
    // Only a change is an observable effect: game code often sets the same value every frame.
    if (Parameter* p = parameter(name, AnimatorParameterType::Float);
        p != nullptr && p->floatValue != value) {
        p->floatValue = value;
        traceParameter(name, value);
    }
}

float Animator::getFloat(std::string_view name) const {
    const Parameter* p = parameter(name, AnimatorParameterType::Float);
    return p != nullptr ? p->floatValue : 0.f;
}

// The flag stays set until a transition that tests it is taken or resetTrigger() clears it. Unlike
// setBool(), each call is traced, even if the trigger was already set.
void Animator::setTrigger(std::string_view name) {
    if (Parameter* p = parameter(name, AnimatorParameterType::Trigger)) {
        p->boolValue = true;
        traceParameter(name, true);
    }
}

void Animator::resetTrigger(std::string_view name) {
    if (Parameter* p = parameter(name, AnimatorParameterType::Trigger)) {
        p->boolValue = false;
        traceParameter(name, false);
    }
}

// Turns false once advance() has used the trigger for a transition.
bool Animator::isTriggerSet(std::string_view name) const {
    const Parameter* p = parameter(name, AnimatorParameterType::Trigger);
    return p != nullptr && p->boolValue;
}

bool Animator::hasParameter(std::string_view name) const {
    return hasParameterIn(runtime(), name);
}

// One more than the highest layer with an accepted state, so layers without states below it are
// counted too.
int Animator::layerCount() const {
    return static_cast<int>(runtime().layers.size());
}

// Jumps to a state at once, without regard to transitions; naming the current state starts it
// over. Layer -1 takes the first state of that name on any layer. The start is a fraction of the
// length: 0.25 of a 2 s state begins at 0.5 s. A bad time, layer or name is reported and changes
// nothing.
void Animator::play(std::string_view state, int layer, float normalizedTime) {
    Runtime& r = runtime();
    if (!std::isfinite(normalizedTime) || normalizedTime < 0.f) {
        report("time",
               fmt::format("{}: cannot play '{}' from normalised time {}", where(), state, normalizedTime));
        return;
    }
    if (layer < -1 || layer >= static_cast<int>(r.layers.size())) {
        report("layer", fmt::format("{}: cannot play '{}' on layer {}: it has {} layer(s)", where(), state,
                                    layer, r.layers.size()));
        return;
    }
    const int index = stateIndex(state, layer);
    if (index < 0) {
        report("state", layer < 0 ? fmt::format("{}: no state '{}'", where(), state)
                                  : fmt::format("{}: no state '{}' on layer {}", where(), state, layer));
        return;
    }
    // The state's own layer is used from here on, since the argument may be -1.
    const State& target = r.states[static_cast<std::size_t>(index)];
    enterState(target.layer, index, static_cast<double>(normalizedTime) * target.length);
    if (placed()) {
        engine().trace("animator.play", {{"object", gameObject().name()},
                                         {"name", target.name},
                                         {"layer", target.layer},
                                         {"normalizedTime", normalizedTime}});
    }
}

// Follows the same rule as the lookup in buildTransitions(): a negative layer matches any, and the
// first in list order wins.
int Animator::stateIndex(std::string_view name, int layer) const {
    const Runtime& r = runtime_;
    for (std::size_t i = 0; i < r.states.size(); ++i) {
        if (r.states[i].name == name && (layer < 0 || r.states[i].layer == layer)) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// Sets both the state and its time, and also serves advance() for moving time on within the same
// state. An unlooped state stops at its length and stays current there. A looping one keeps its
// full time, so passes can be counted.
void Animator::enterState(int layerIndex, int stateIndex, double time) {
    Runtime& r = runtime_;
    const State& state = r.states[static_cast<std::size_t>(stateIndex)];
    Layer& layer = r.layers[static_cast<std::size_t>(layerIndex)];
    layer.state = stateIndex;
    layer.time = state.loop ? time : std::min(time, state.length);
}

// Time as a fraction of the length. Looping states go past 1: 5 s in a 2 s loop gives 2.5, halfway
// through the third pass. A state without length reads 1, which avoids a division by zero and
// counts as played to its end.
float Animator::normalizedTime(const State& state, double time) const {
    if (state.length <= 0.0) {
        return 1.f;
    }
    const double fraction = time / state.length;
    return static_cast<float>(state.loop ? fraction : std::min(fraction, 1.0));
}

// A layer out of range is reported and a layer without a state is not; both return an info with
// only the layer filled in.
AnimatorStateInfo Animator::currentStateInfo(int layer) const {
    const Runtime& r = runtime();
    AnimatorStateInfo info;
    info.layer = layer;
    if (layer < 0 || layer >= static_cast<int>(r.layers.size())) {
        report("layer", fmt::format("{}: no layer {}: it has {} layer(s)", where(), layer, r.layers.size()));
        return info;
    }
    const Layer& current = r.layers[static_cast<std::size_t>(layer)];
    if (current.state < 0) {
        return info;
    }
    const State& state = r.states[static_cast<std::size_t>(current.state)];
    info.name = state.name;
    info.length = static_cast<float>(state.length);
    info.loop = state.loop;
    info.normalizedTime = normalizedTime(state, current.time);
    return info;
}

// Decides whether a transition may be taken now: the current state must fit, the exit time must be
// reached and the condition must be met.
bool Animator::holds(const Transition& t, const Layer& layer) const {
    const Runtime& r = runtime_;
    // From a named state, that state must be current, and it may lead back to itself. From any
    // state, the target must not be current yet, or a condition that stays true would restart it
    // at every step.
    if (layer.state < 0 || (t.from >= 0 ? layer.state != t.from : layer.state == t.to)) {
        return false;
    }
    const State& state = r.states[static_cast<std::size_t>(layer.state)];
    // In a 2 s state an exit time of 0.75 is reached at 1.5 s. An unlooped state never reads above
    // 1, so only a looping one can reach a later exit time.
    if (t.exitTime > 0.f && normalizedTime(state, layer.time) < t.exitTime) {
        return false;
    }
    if (t.condition == AnimatorCondition::None) {
        return true;
    }
    const Parameter& p = r.parameters[static_cast<std::size_t>(t.parameter)];
    // Means something only for number parameters; the flag tests below do not read it.
    const double value =
        p.type == AnimatorParameterType::Int ? static_cast<double>(p.intValue) : p.floatValue;
    switch (t.condition) {
        case AnimatorCondition::None:
            return true;
        case AnimatorCondition::If:
            return p.boolValue;
        case AnimatorCondition::IfNot:
            return !p.boolValue;
        case AnimatorCondition::Greater:
            return value > t.threshold;
        case AnimatorCondition::Less:
            return value < t.threshold;
        case AnimatorCondition::Equals:
            // Equality is exact, with no tolerance for a float that was calculated.
            return value == t.threshold;
        case AnimatorCondition::NotEqual:
            return value != t.threshold;
    }
    return false;
}

// Handles the layers in ascending order: first a transition, then the time. Transitions are judged
// on the time reached by earlier steps, so an exit time crossed in this step takes effect in the
// next one.
void Animator::advance(double scaledStep) {
    Runtime& r = runtime();
    double step = scaledStep * speed;
    if (!std::isfinite(speed) || speed < 0.f) {
        report("speed", fmt::format("{}: speed {} is not a number >= 0; its time stands", where(), speed));
        // Only time stands still at a bad speed; transitions are still tested and taken.
        step = 0.0;
    }
    for (std::size_t layerIndex = 0; layerIndex < r.layers.size(); ++layerIndex) {
        Layer& layer = r.layers[layerIndex];
        for (const Transition& t : r.transitions) {
            // The target's layer decides which layer a transition belongs to, since one from any
            // state has no source to ask.
            if (r.states[static_cast<std::size_t>(t.to)].layer != static_cast<int>(layerIndex) ||
                !holds(t, layer)) {
                continue;
            }
            if (t.parameter >= 0) {
                Parameter& p = r.parameters[static_cast<std::size_t>(t.parameter)];
                // Taking the transition uses the trigger up. Parameters are shared, so a higher
                // layer testing the same trigger in this step already finds it cleared.
                if (p.type == AnimatorParameterType::Trigger) {
                    p.boolValue = false;
                }
            }
            // Traced before enterState(), while the layer still names the state it is leaving.
            if (placed()) {
                engine().trace("animator.transition",
                               {{"object", gameObject().name()},
                                {"layer", layerIndex},
                                {"from", r.states[static_cast<std::size_t>(layer.state)].name},
                                {"to", r.states[static_cast<std::size_t>(t.to)].name}});
            }
            enterState(static_cast<int>(layerIndex), t.to, 0.0);
            // The first transition that holds wins, and a layer takes no second one in the same
            // step, so a chain of states needs one step for each link.
            break;
        }
        if (layer.state >= 0) {
            // A state entered just above also gets this step: at 60 frames a second and speed 1 it
            // ends its first step at 1/60 s, not 0.
            enterState(static_cast<int>(layerIndex), layer.state, layer.time + step);
        }
    }
}

}  // namespace salvo
