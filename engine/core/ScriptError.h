#pragma once
// Faults a running behaviour can hit: a designer reference that is empty, or a list index out of range.
// They are thrown where they happen and caught at the hook boundary, which logs one line naming the kind
// and goes on.

#include <stdexcept>
#include <string>

namespace salvo {

class ScriptError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
    // The name the log line gives the fault.
    virtual const char* kind() const noexcept { return "Error"; }
};

class MissingReference : public ScriptError {
  public:
    using ScriptError::ScriptError;
    const char* kind() const noexcept override { return "MissingReference"; }
};

class IndexOutOfRange : public ScriptError {
  public:
    using ScriptError::ScriptError;
    const char* kind() const noexcept override { return "IndexOutOfRange"; }
};

}  // namespace salvo
