#pragma once
// Text from outside the program (an address, a server's answer, a file name) made fit for one log line:
// control and non-ASCII bytes shown as escapes, and long text cut short.

#include <cstddef>
#include <string>
#include <string_view>

namespace salvo {

std::string printableLine(std::string_view text, std::size_t maxShown = 200);

}  // namespace salvo
