#pragma once
// The designer's description of an animation controller, written on the Animator in the scene: its
// states (name, length, looping, layer), its parameters (name, type, default) and simple transitions
// between states that parameter conditions or the end of a state set off.

#include <string>
#include <string_view>

#include "engine/scene/TypeBuilder.h"

namespace salvo {

enum class AnimatorParameterType { Int, Bool, Float, Trigger };

// What a transition tests: If a bool for true or a trigger for set, IfNot a bool for false, the
// comparisons an int or float parameter against the threshold; None tests nothing (for transitions that
// wait only for their exit time).
enum class AnimatorCondition { None, If, IfNot, Greater, Less, Equals, NotEqual };

std::string_view toString(AnimatorParameterType type);
std::string_view toString(AnimatorCondition condition);

// Scene files write both enums by these names: "int", "bool", "float", "trigger";
// "none", "if", "ifNot", "greater", "less", "equals", "notEqual".
bool readAnimatorParameterType(const Json& data, AnimatorParameterType& out, FieldReader& reader);
bool readAnimatorCondition(const Json& data, AnimatorCondition& out, FieldReader& reader);

template <>
struct FieldTraits<AnimatorParameterType> {
    static std::string name() { return "animator parameter type"; }
    static bool read(const Json& data, AnimatorParameterType& out, FieldReader& reader) {
        return readAnimatorParameterType(data, out, reader);
    }
    static Json write(const AnimatorParameterType& value) { return std::string(toString(value)); }
    static void visit(AnimatorParameterType&, RefVisitor&) {}
};

template <>
struct FieldTraits<AnimatorCondition> {
    static std::string name() { return "animator condition"; }
    static bool read(const Json& data, AnimatorCondition& out, FieldReader& reader) {
        return readAnimatorCondition(data, out, reader);
    }
    static Json write(const AnimatorCondition& value) { return std::string(toString(value)); }
    static void visit(AnimatorCondition&, RefVisitor&) {}
};

struct AnimatorStateRecord {
    std::string name;
    float length = 1.f;  // seconds at speed 1; 0 finishes at once
    bool loop = false;
    int layer = 0;

    static void describe(RecordBuilder<AnimatorStateRecord>& r) {
        r.field("name", &AnimatorStateRecord::name)
            .field("length", &AnimatorStateRecord::length)
            .field("loop", &AnimatorStateRecord::loop)
            .field("layer", &AnimatorStateRecord::layer);
    }
};

struct AnimatorParameterRecord {
    std::string name;
    AnimatorParameterType type = AnimatorParameterType::Float;
    // Ints take it rounded to the nearest whole number; bools and triggers read any value but 0 as set.
    float defaultValue = 0.f;

    static void describe(RecordBuilder<AnimatorParameterRecord>& r) {
        r.field("name", &AnimatorParameterRecord::name)
            .field("type", &AnimatorParameterRecord::type)
            .field("default", &AnimatorParameterRecord::defaultValue);
    }
};

// Taken at the first animator step at which it holds, in list order, at most one per layer and step.
// "from" names a state on the layer of "to", or is "*" for any state but "to" itself. A trigger that
// a transition tests is used up when the transition is taken.
struct AnimatorTransitionRecord {
    std::string from = "*";
    std::string to;
    std::string parameter;
    AnimatorCondition condition = AnimatorCondition::If;
    float threshold = 0.f;
    // Above 0: also waits until the normalised time of the current state reaches it (1 = played through).
    float exitTime = 0.f;

    static void describe(RecordBuilder<AnimatorTransitionRecord>& r) {
        r.field("from", &AnimatorTransitionRecord::from)
            .field("to", &AnimatorTransitionRecord::to)
            .field("parameter", &AnimatorTransitionRecord::parameter)
            .field("condition", &AnimatorTransitionRecord::condition)
            .field("threshold", &AnimatorTransitionRecord::threshold)
            .field("exitTime", &AnimatorTransitionRecord::exitTime);
    }
};

}  // namespace salvo
