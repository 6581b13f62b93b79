#pragma once
// The one argument that calls by name, messages and designer events carry: none, bool, int, float, string or
// a scene object.

#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "engine/handle/Ref.h"

namespace salvo {

enum class ValueType { None, Bool, Int, Float, String, Object };

std::string_view toString(ValueType type);

class Value {
  public:
    Value() = default;
    Value(bool v) : data_(v) {}
    Value(int v) : data_(v) {}
    Value(float v) : data_(v) {}
    Value(double v) : data_(static_cast<float>(v)) {}
    Value(const char* v) : data_(std::string(v)) {}
    Value(std::string v) : data_(std::move(v)) {}
    Value(ObjectRef v) : data_(v) {}

    ValueType type() const { return static_cast<ValueType>(data_.index()); }
    bool isNone() const { return type() == ValueType::None; }

    // The value as the wanted type: ints widen to floats, nothing else converts.
    std::optional<bool> asBool() const;
    std::optional<int> asInt() const;
    std::optional<float> asFloat() const;
    std::optional<std::string> asString() const;
    std::optional<ObjectRef> asObject() const;
    bool convertsTo(ValueType wanted) const;

    // A short form for log lines and the trace: 3, 2.5, true, "text", object 'Player'.
    std::string describe() const;

    ObjectRef* objectRef() { return std::get_if<ObjectRef>(&data_); }

  private:
    std::variant<std::monostate, bool, int, float, std::string, ObjectRef> data_;
};

}  // namespace salvo
