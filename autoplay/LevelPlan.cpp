/*
 * Turns a written level list into numbers, lays out a full run in order, and checks a plan against
 * the open indices by playing it through on paper. The two results read opposite ways: an empty
 * optional from the parser is a failure, with the reason in `problem`, while an empty one from the
 * lock check means the plan can be played. Both the list's order and its duplicates are kept, and
 * the lock check depends on that order.
 */
#include "autoplay/LevelPlan.h"

#include <charconv>

#include <fmt/format.h>

namespace salvo {

namespace {

constexpr int LastOpenIndex = LevelsPerMode - 1;

// The number must fill the whole text: from_chars has to stop exactly at its end, so "3x", " 3"
// and "10" all give nothing.
std::optional<int> levelNumber(std::string_view text) {
    int value = -1;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || value < 0 ||
        value > LastOpenIndex) {
        return std::nullopt;
    }
    return value;
}

}  // namespace

std::string_view LevelChoice::modeName() const {
    return mode == 1 ? "wave" : chapter == 1 ? "snow" : "city";
}

int& OpenLevels::of(int mode, int chapter) {
    return mode == 1 ? wave : chapter == 1 ? snow : city;
}

std::optional<std::vector<int>> parseLevelList(std::string_view text, std::string& problem) {
    std::vector<int> levels;
    const auto fail = [&](std::string_view part) {
        problem = fmt::format("--levels expects levels 0 to 9 such as 0,3,5-7, not \"{}\"", part);
        return std::nullopt;
    };
    if (text.empty()) {
        return fail(text);
    }
    std::size_t start = 0;
    // The `<=` lets a trailing comma be noticed: for "3," the second start is 2, equal to the
    // size, and the empty part there fails the list.
    while (start <= text.size()) {
        const std::size_t comma = text.find(',', start);
        const std::string_view part =
            text.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
        const std::size_t dash = part.find('-');
        const std::optional<int> first = levelNumber(part.substr(0, dash));
        const std::optional<int> last =
            dash == std::string_view::npos ? first : levelNumber(part.substr(dash + 1));
        // Equal ends pass, so "3-3" is one level, while "7-5" is refused. So is "-3", whose first
        // half is empty.
        if (!first || !last || *last < *first) {
            return fail(part);
        }
        for (int level = *first; level <= *last; ++level) {
            levels.push_back(level);
        }
        if (comma == std::string_view::npos) {
            break;
        }
        start = comma + 1;
    }
    return levels;
}

std::vector<LevelChoice> wholeCampaign() {
    std::vector<LevelChoice> plan;
    for (const auto& [mode, chapter] : {std::pair{1, 1}, std::pair{2, 1}, std::pair{2, 2}}) {
        for (int level = 0; level < LevelsPerMode; ++level) {
            plan.push_back({mode, chapter, level});
        }
    }
    return plan;
}

std::optional<std::string> lockedLevel(const std::vector<LevelChoice>& plan, OpenLevels open) {
    for (const LevelChoice& choice : plan) {
        // Snow's index has to reach 9, which passing snow 8 at index 8 already does; snow 9 itself
        // need not be in the plan.
        if (choice.mode == 2 && choice.chapter == 2 && open.snow < LastOpenIndex) {
            return fmt::format(
                "{} level {} is locked: the city chapter opens once snow level {} is open "
                "(snow is open to level {})",
                choice.modeName(), choice.level, LastOpenIndex, open.snow);
        }
        // The reference is into this function's own copy of the indices, so raising one carries to
        // later choices but leaves the caller's untouched.
        int& index = open.of(choice.mode, choice.chapter);
        if (choice.level > index) {
            return fmt::format("{} level {} is locked: {} is open to level {}", choice.modeName(),
                               choice.level, choice.modeName(), index);
        }
        // With snow at 0, the plan 0,1 passes because 0 raises the index to 1, while 1,0 is locked
        // at once. Replaying a level below the index opens nothing.
        if (choice.level == index && index < LastOpenIndex) {
            ++index;
        }
    }
    return std::nullopt;
}

}  // namespace salvo
