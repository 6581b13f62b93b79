#include "engine/core/Log.h"

#include <algorithm>
#include <iostream>
#include <string>

namespace salvo {

Log::Log() : echo_(&std::cerr) {}

Log::Log(std::ostream* echo) : echo_(echo) {}

std::string_view toString(LogLevel level) {
    switch (level) {
        case LogLevel::Info:
            return "info";
        case LogLevel::Warning:
            return "warning";
        case LogLevel::Error:
            return "error";
    }
    return "info";
}

void Log::write(LogLevel level, std::string_view text, bool varies) {
    // One message is one line: a stray newline would split it for every reader of the log.
    std::string line(text);
    std::replace(line.begin(), line.end(), '\n', ' ');
    if (echo_ != nullptr) {
        *echo_ << '[' << toString(level) << "] " << line << '\n';
    }
    lines_.push_back({level, std::move(line), varies});
    if (observer_) {
        observer_(lines_.back());
    }
}

std::size_t Log::count(LogLevel level) const {
    return static_cast<std::size_t>(
        std::count_if(lines_.begin(), lines_.end(), [level](const LogLine& l) { return l.level == level; }));
}

bool Log::contains(LogLevel level, std::string_view text) const {
    return std::any_of(lines_.begin(), lines_.end(), [&](const LogLine& l) {
        return l.level == level && l.text.find(text) != std::string::npos;
    });
}

}  // namespace salvo
