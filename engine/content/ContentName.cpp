#include "engine/content/ContentName.h"

namespace salvo {

bool isContentName(std::string_view name) {
    if (name.empty() || name.front() == '.') {
        return false;
    }
    for (const char c : name) {
        // Spelled out rather than std::isalnum: the rule must not depend on the locale.
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        const bool digit = c >= '0' && c <= '9';
        if (!letter && !digit && c != ' ' && c != '_' && c != '-' && c != '.') {
            return false;
        }
    }
    return true;
}

}  // namespace salvo
