/*
 * Grows and shrinks one pointer string in place: push notes the old length in marks_ before
 * appending a token, and pop cuts back to that length.
 */
#include "engine/content/JsonPointer.h"

namespace salvo {

std::string escapePointerToken(std::string_view key) {
    std::string token;
    token.reserve(key.size());
    for (const char c : key) {
        if (c == '~') {
            token += "~0";
        } else if (c == '/') {
            token += "~1";
        } else {
            token += c;
        }
    }
    return token;
}

void JsonPointer::push(std::string_view key) {
    marks_.push_back(text_.size());
    text_ += '/';
    text_ += escapePointerToken(key);
}

void JsonPointer::push(std::size_t index) {
    marks_.push_back(text_.size());
    text_ += '/';
    text_ += std::to_string(index);
}

void JsonPointer::pop() {
    // Text given to the constructor has no mark, so surplus pops leave it alone.
    if (!marks_.empty()) {
        text_.resize(marks_.back());
        marks_.pop_back();
    }
}

}  // namespace salvo
