#include "engine/content/ContentError.h"

namespace salvo {

std::string ContentError::text() const {
    // An empty pointer names the whole document; "(root)" keeps the line readable.
    return file + ": " + (pointer.empty() ? std::string("(root)") : pointer) + ": " + message;
}

}  // namespace salvo
