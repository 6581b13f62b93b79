/*
 * Follows a run against a recording in lockstep: frame() reads one recorded frame per call and
 * compares state hashes, and walks the single values only when the hashes differ. The first
 * difference or problem is final, as frame() and finish() then return false without reading on.
 * Frames must come in order from 0, then finish(), which looks for recorded frames left over, then
 * report(), which words what was stored.
 */
#include "app/ReplayCheck.h"

#include <set>

#include <fmt/format.h>

namespace salvo {

bool ReplayCheck::frame(std::int64_t frame, const FlatState& state) {
    if (differingFrame_ || !problem_.empty()) {
        return false;
    }
    const std::optional<ReplayReader::Frame> recorded = reader_.next(problem_);
    if (!recorded) {
        if (problem_.empty()) {
            problem_ = fmt::format("the recording ends before frame {}", frame);
        }
        return false;
    }
    if (recorded->frame != frame) {
        problem_ =
            fmt::format("the recording has frame {} where the run is at frame {}", recorded->frame, frame);
        return false;
    }
    if (recorded->hash == hashText(stateHash(state))) {
        ++matched_;
        return true;
    }
    differingFrame_ = frame;
    // next() has already applied this frame's changes, so this is the recorded state of the same
    // frame, not of the one before it.
    const StateMap& before = reader_.state();
    std::set<std::string, std::less<>> seen;
    const auto note = [this](std::string key, std::string recordedValue, std::string replayedValue) {
        // With 25 differing values, 20 are kept and unlisted_ ends at 5.
        if (differences_.size() < MaxListed) {
            differences_.push_back({std::move(key), std::move(recordedValue), std::move(replayedValue)});
        } else {
            ++unlisted_;
        }
    };
    for (const auto& [key, value] : state) {
        seen.insert(key);
        const auto it = before.find(key);
        if (it == before.end()) {
            note(key, "(none)", value.dump());
        } else if (it->second != value) {
            note(key, it->second.dump(), value.dump());
        }
    }
    // The loop above cannot meet a key that only the recording has, so those are picked out here
    // by their absence from seen.
    for (const auto& [key, value] : before) {
        if (!seen.contains(key)) {
            note(key, value.dump(), "(none)");
        }
    }
    return false;
}

bool ReplayCheck::finish() {
    if (differingFrame_ || !problem_.empty()) {
        return false;
    }
    // A damaged line here returns null but fills problem_, so it fails the check too. Frames count
    // from 0: after five matches the run ended at frame 4, hence matched_ - 1.
    if (std::optional<ReplayReader::Frame> extra = reader_.next(problem_)) {
        problem_ = fmt::format("the run ended at frame {}, the recording goes on to frame {} and beyond",
                               matched_ - 1, extra->frame);
    }
    return problem_.empty();
}

void ReplayCheck::report(std::ostream& out) const {
    if (differingFrame_) {
        out << fmt::format("replay: frame {} differs ({} frame(s) matched before it)\n", *differingFrame_,
                           matched_);
        for (const Difference& d : differences_) {
            out << fmt::format("  {}: recorded {}, replayed {}\n", d.key, d.recorded, d.replayed);
        }
        if (unlisted_ > 0) {
            out << fmt::format("  ... and {} more value(s)\n", unlisted_);
        }
    } else if (!problem_.empty()) {
        out << fmt::format("replay: {} ({} frame(s) matched)\n", problem_, matched_);
    } else {
        out << fmt::format("replay: every frame matched ({} frames)\n", matched_);
    }
}

}  // namespace salvo
