/*
 * Reads a Value's variant back out as typed optionals, a convertibility answer and short log text.
 * Each getter probes the variant with std::get_if and gives nullopt on a mismatch, so a wrong type
 * never throws. type() is the variant's index cast to ValueType, so the enumerators and the
 * variant's alternatives must keep the same order.
 */
#include "engine/reflect/Value.h"

#include <fmt/format.h>

namespace salvo {

std::string_view toString(ValueType type) {
    switch (type) {
        case ValueType::None:
            return "none";
        case ValueType::Bool:
            return "bool";
        case ValueType::Int:
            return "int";
        case ValueType::Float:
            return "float";
        case ValueType::String:
            return "string";
        case ValueType::Object:
            return "object";
    }
    return "none";
}

std::optional<bool> Value::asBool() const {
    if (const bool* v = std::get_if<bool>(&data_)) {
        return *v;
    }
    return std::nullopt;
}

std::optional<int> Value::asInt() const {
    if (const int* v = std::get_if<int>(&data_)) {
        return *v;
    }
    return std::nullopt;
}

std::optional<float> Value::asFloat() const {
    if (const float* v = std::get_if<float>(&data_)) {
        return *v;
    }
    // A Value holding the int 3 gives 3.0f here; beyond 2^24 the float may round the int.
    if (const int* v = std::get_if<int>(&data_)) {
        return static_cast<float>(*v);
    }
    return std::nullopt;
}

std::optional<std::string> Value::asString() const {
    if (const std::string* v = std::get_if<std::string>(&data_)) {
        return *v;
    }
    return std::nullopt;
}

std::optional<ObjectRef> Value::asObject() const {
    if (const ObjectRef* v = std::get_if<ObjectRef>(&data_)) {
        return *v;
    }
    return std::nullopt;
}

// Must agree with the getters: Int passes for Float because asFloat widens it, but Float does not
// pass for Int.
bool Value::convertsTo(ValueType wanted) const {
    if (wanted == type()) {
        return true;
    }
    return wanted == ValueType::Float && type() == ValueType::Int;
}

std::string Value::describe() const {
    // Each case calls the getter of the type just tested, so the optionals dereferenced below are
    // never empty.
    switch (type()) {
        case ValueType::None:
            return "none";
        case ValueType::Bool:
            return *asBool() ? "true" : "false";
        case ValueType::Int:
            return std::to_string(*asInt());
        case ValueType::Float:
            return fmt::format("{}", *asFloat());
        case ValueType::String:
            return fmt::format("\"{}\"", *asString());
        case ValueType::Object: {
            const std::string* name = std::get<ObjectRef>(data_).name();
            return name != nullptr ? fmt::format("object '{}'", *name) : std::string("object (empty)");
        }
    }
    return "none";
}

}  // namespace salvo
