/*
 * Copies text byte by byte, writing whatever is not printable ASCII as an escape.
 */
#include "engine/core/LogText.h"

namespace salvo {

std::string printableLine(std::string_view text, std::size_t maxShown) {
    std::string out;
    // The limit counts input bytes, not output: the single byte 0xE9 becomes the four characters
    // \xe9.
    for (std::size_t i = 0; i < text.size() && i < maxShown; ++i) {
        // Unsigned, so that bytes from 0x80 up do not turn into negative digit indexes.
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c < 0x20 || c >= 0x7F) {
            constexpr char Digits[] = "0123456789abcdef";
            out += "\\x";
            out += Digits[c >> 4];
            out += Digits[c & 0xF];
        } else {
            out += static_cast<char>(c);
        }
    }
    if (text.size() > maxShown) {
        out += "...";
    }
    return out;
}

}  // namespace salvo
