#pragma once
// The state-machine animation controller on a character or a camera: the game sets its parameters
// (an enemy's "AnimState", the "Attack" trigger), plays states by name and asks which state a layer is
// in and how far through it is. States, parameters and transitions are the designer's data on the
// component; time runs with the scaled frame step, driven by the AnimationSystem.

#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/animation/AnimatorRecords.h"
#include "engine/core/Log.h"
#include "engine/handle/List.h"
#include "engine/scene/Behaviour.h"

namespace salvo {

// Where a layer is: its current state and how far through it.
struct AnimatorStateInfo {
    std::string name;  // empty when the layer has no state
    int layer = 0;
    float length = 0.f;  // seconds at speed 1
    bool loop = false;
    // Time in the state over its length. A looping state keeps counting (2.25 = a quarter into the
    // third time through); any other stops at 1. A state of length 0 reads 1.
    float normalizedTime = 0.f;

    bool isName(std::string_view state) const { return !name.empty() && name == state; }
};

class Animator : public Behaviour {
  public:
    // Designer data. The first state of each layer is where that layer starts.
    List<AnimatorStateRecord> states;
    List<AnimatorParameterRecord> parameters;
    List<AnimatorTransitionRecord> transitions;
    float speed = 1.f;  // multiplies the scaled step; at 0 the animator stands
    // Off: deactivating the animator puts every layer back at its first state and every parameter at
    // its default, so it comes back fresh.
    bool keepStateOnDisable = false;

    // Parameters by name. A name the animator does not have, or one of another type, is an error line
    // (once per name for this animator) and changes nothing; getters then return 0 or false.
    void setInteger(std::string_view name, int value);
    int getInteger(std::string_view name) const;
    void setBool(std::string_view name, bool value);
    bool getBool(std::string_view name) const;
    void setFloat(std::string_view name, float value);
    float getFloat(std::string_view name) const;
    // A trigger stays set until a transition that tests it is taken, or it is reset.
    void setTrigger(std::string_view name);
    void resetTrigger(std::string_view name);
    bool isTriggerSet(std::string_view name) const;
    bool hasParameter(std::string_view name) const;

    // Puts the layer in the state at once, at a normalised time (0 = its start). Layer -1 means the
    // layer that has the state. An unknown state, a layer without it or a time that is not a finite
    // number >= 0 is an error line and changes nothing.
    void play(std::string_view state, int layer = 0, float normalizedTime = 0.f);
    AnimatorStateInfo currentStateInfo(int layer = 0) const;
    // One more than the highest layer any state is on (0 without states).
    int layerCount() const;

    // Reads the designer data again: every layer at its first state, every parameter at its default.
    // Runs by itself when the animator is first used; data changed in code afterwards needs it.
    void rebuild();

    // One step of the state machine: transitions that hold are taken, then time moves on by the step
    // times speed. The AnimationSystem calls it.
    void advance(double scaledStep);

    void awake() override;
    void onEnable() override;
    void onDisable() override;

    static void describe(TypeBuilder<Animator>& type);

  private:
    struct Parameter {
        std::string name;
        AnimatorParameterType type = AnimatorParameterType::Float;
        int intValue = 0;
        float floatValue = 0.f;
        bool boolValue = false;  // bools and triggers
    };
    struct State {
        std::string name;
        double length = 0.0;  // seconds at speed 1
        bool loop = false;
        int layer = 0;
    };
    struct Layer {
        int state = -1;     // index into states, -1 when the layer has none
        double time = 0.0;  // seconds in the current state
    };
    struct Transition {
        int from = -1;  // -1: any state of the layer
        int to = 0;
        int parameter = -1;
        AnimatorCondition condition = AnimatorCondition::None;
        float threshold = 0.f;
        float exitTime = 0.f;  // normalised time of the current state; 0: no wait
    };
    // What the animator is doing now. A copy of the animator starts again from its designer data.
    struct Runtime {
        Runtime() = default;
        Runtime(const Runtime&) {}
        Runtime& operator=(const Runtime&) = delete;

        bool built = false;
        bool registered = false;
        std::vector<Parameter> parameters;
        std::vector<State> states;
        std::vector<Layer> layers;
        std::vector<Transition> transitions;
        std::set<std::string> reported;  // lines already written, so each appears once
    };

    void playByName(const std::string& state) { play(state, -1); }
    void setTriggerByName(const std::string& name) { setTrigger(name); }
    void resetTriggerByName(const std::string& name) { resetTrigger(name); }

    // The run-time half, built from the designer data on first use.
    Runtime& runtime() const;
    void build() const;
    void buildTransitions(Runtime& r) const;
    static bool hasParameterIn(const Runtime& r, std::string_view name);
    // The parameter of that name and type, or null with the fault reported.
    Parameter* parameter(std::string_view name, AnimatorParameterType type) const;
    int stateIndex(std::string_view name, int layer) const;
    bool holds(const Transition& t, const Layer& layer) const;
    float normalizedTime(const State& state, double time) const;
    void enterState(int layerIndex, int stateIndex, double time);
    void report(const std::string& key, const std::string& text, LogLevel level = LogLevel::Error) const;
    std::string where() const;
    void traceParameter(std::string_view name, Json value) const;

    mutable Runtime runtime_;
};

}  // namespace salvo
