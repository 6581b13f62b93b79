/*
 * Converts the two animator enums to and from the names used in scene data. One table per enum
 * serves both directions: toString finds a value's name through nameOf, and the read functions
 * find a name's value through readName, so a listed value that is written reads back as itself.
 * The public functions only choose the table.
 */
#include "engine/animation/AnimatorRecords.h"

#include <array>
#include <utility>

namespace salvo {

namespace {

// An enum value without an entry here is written as "?", which readName then refuses, so a new
// value needs an entry and a larger count.
constexpr std::array<std::pair<AnimatorParameterType, std::string_view>, 4> ParameterTypeNames{{
    {AnimatorParameterType::Int, "int"},
    {AnimatorParameterType::Bool, "bool"},
    {AnimatorParameterType::Float, "float"},
    {AnimatorParameterType::Trigger, "trigger"},
}};

constexpr std::array<std::pair<AnimatorCondition, std::string_view>, 7> ConditionNames{{
    {AnimatorCondition::None, "none"},
    {AnimatorCondition::If, "if"},
    {AnimatorCondition::IfNot, "ifNot"},
    {AnimatorCondition::Greater, "greater"},
    {AnimatorCondition::Less, "less"},
    {AnimatorCondition::Equals, "equals"},
    {AnimatorCondition::NotEqual, "notEqual"},
}};

template <class E, std::size_t N>
std::string_view nameOf(const std::array<std::pair<E, std::string_view>, N>& names, E value) {
    for (const auto& [each, name] : names) {
        if (each == value) {
            return name;
        }
    }
    return "?";
}

template <class E, std::size_t N>
bool readName(const std::array<std::pair<E, std::string_view>, N>& names, const Json& data, E& out,
              FieldReader& reader) {
    if (data.is_string()) {
        for (const auto& [each, name] : names) {
            if (data.get<std::string>() == name) {
                out = each;
                return true;
            }
        }
    }
    // A non-string and an unknown name both end here, with out left unchanged. For the parameter
    // types the text becomes: one of "int", "bool", "float" or "trigger".
    std::string expected = "one of";
    for (std::size_t i = 0; i < N; ++i) {
        expected += (i == 0 ? " \"" : i + 1 == N ? " or \"" : ", \"");
        expected += names[i].second;
        expected += '"';
    }
    reader.expected(expected);
    return false;
}

}  // namespace

std::string_view toString(AnimatorParameterType type) {
    return nameOf(ParameterTypeNames, type);
}

std::string_view toString(AnimatorCondition condition) {
    return nameOf(ConditionNames, condition);
}

bool readAnimatorParameterType(const Json& data, AnimatorParameterType& out, FieldReader& reader) {
    return readName(ParameterTypeNames, data, out, reader);
}

bool readAnimatorCondition(const Json& data, AnimatorCondition& out, FieldReader& reader) {
    return readName(ConditionNames, data, out, reader);
}

}  // namespace salvo
