#pragma once
// Faults a running behaviour can hit: a designer reference that is empty, or a list index out of range.
// They are thrown where they happen and caught at the hook boundary, which logs one line and goes on.

#include <stdexcept>
#include <string>

namespace salvo {

class ScriptError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

class MissingReference : public ScriptError {
  public:
    using ScriptError::ScriptError;
};

class IndexOutOfRange : public ScriptError {
  public:
    using ScriptError::ScriptError;
};

}  // namespace salvo
