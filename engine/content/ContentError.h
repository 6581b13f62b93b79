#pragma once
// One fault found in designer data: the file, the place in it (a JSON pointer) and what was expected there.

#include <string>

namespace salvo {

struct ContentError {
    std::string file;     // as given to the loader, e.g. "content/scenes/Demo.json"
    std::string pointer;  // JSON pointer into the file, e.g. "/objects/2/components/0/fields/speed"
    std::string message;  // what was expected, e.g. "expected a finite number"

    // "file: pointer: message", one line.
    std::string text() const;
};

}  // namespace salvo
