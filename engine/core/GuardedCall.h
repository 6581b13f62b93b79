#pragma once
// The one boundary for code that must not let a throw escape into the frame: a behaviour's hook, a routine
// step, a tween's callback, a fader step, a remote answer's handler. Whatever is thrown, standard or not,
// becomes a description the caller logs in its own words; the frame goes on.

#include <optional>
#include <string>
#include <utility>

namespace salvo {

struct CaughtError {
    std::string kind;  // "MissingReference", "IndexOutOfRange", or "Error" for anything else
    std::string what;  // the exception's own text; "unknown exception" for a non-standard one
};

// Describes the exception being handled; call only from inside a catch block.
CaughtError describeCurrentError();

// Runs the body; returns what it threw, or nothing when it returned normally.
template <class Body>
std::optional<CaughtError> guardedCall(Body&& body) {
    try {
        std::forward<Body>(body)();
        return std::nullopt;
    } catch (...) {
        return describeCurrentError();
    }
}

}  // namespace salvo
