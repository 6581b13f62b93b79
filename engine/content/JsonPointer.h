#pragma once
// The place of a fault in a content file, as an RFC 6901 JSON pointer
// ("/objects/1/components/0/fields/speed"), so a designer's editor or a script can jump straight to it.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace salvo {

// A key as one pointer token: "~" becomes "~0" and "/" becomes "~1".
std::string escapePointerToken(std::string_view key);

class JsonPointer {
  public:
    JsonPointer() = default;
    explicit JsonPointer(std::string text) : text_(std::move(text)) {}

    void push(std::string_view key);
    void push(std::size_t index);
    // Back out of the last push.
    void pop();

    const std::string& text() const { return text_; }

  private:
    std::string text_;
    std::vector<std::size_t> marks_;  // length of text_ before each push
};

}  // namespace salvo
