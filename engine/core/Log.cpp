/*
 * Takes each message through fixed steps: flatten it to one line, echo it, count it, store it,
 * then hand the stored line to the observer. The store drops its oldest line when full, while the
 * counts go on.
 */
#include "engine/core/Log.h"

#include <algorithm>
#include <iostream>
#include <string>

namespace salvo {

Log::Log() : Log(&std::cerr) {}

// At least one line is kept: with 0, write would pop from an empty queue.
Log::Log(std::ostream* echo, std::size_t kept) : kept_(std::max<std::size_t>(kept, 1)), echo_(echo) {}

std::string_view toString(LogLevel level) {
    switch (level) {
        case LogLevel::Info:
            return "info";
        case LogLevel::Warning:
            return "warning";
        case LogLevel::Error:
            return "error";
    }
    // Reached only by a value outside the enum.
    return "info";
}

void Log::write(LogLevel level, std::string_view text, bool varies) {
    // One message is one line: a stray newline would split it for every reader of the log.
    std::string line(text);
    std::replace(line.begin(), line.end(), '\n', ' ');
    if (echo_ != nullptr) {
        *echo_ << '[' << toString(level) << "] " << line << '\n';
    }
    ++counts_[static_cast<std::size_t>(level)];
    if (lines_.size() == kept_) {
        lines_.pop_front();
    }
    lines_.push_back({level, std::move(line), varies});
    if (observer_) {
        observer_(lines_.back());
    }
}

void Log::clear() {
    lines_.clear();
    counts_.fill(0);
}

bool Log::contains(LogLevel level, std::string_view text) const {
    return std::any_of(lines_.begin(), lines_.end(), [&](const LogLine& l) {
        return l.level == level && l.text.find(text) != std::string::npos;
    });
}

}  // namespace salvo
