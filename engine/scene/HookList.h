#pragma once
// The behaviours that one per-frame hook (update, lateUpdate) must be called on: those whose type has the
// hook and that are live, in creation order (the scene order hooks run in). The frame loop walks this list
// instead of every behaviour, so a behaviour without the hook, disabled or on an inactive object costs a
// frame nothing.
//
// The world adds a behaviour when it becomes live; one that is no longer live is dropped by the next pass
// that reaches it. One that is destroyed is taken off at once (remove), so that every listed address
// names a behaviour that exists: a pass goes from the list straight to the behaviour, without looking its
// id up. A pass calls each listed behaviour at most once, in creation order; one added during the pass is
// reached in this same pass if it was made before the pass began and its turn has not come yet, as if the
// pass had walked every behaviour in order.
//
// A pass over a list in order that nothing joins touches the list (16 bytes an entry) and the behaviours,
// and nothing else.

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <vector>

namespace salvo {

class Behaviour;

// The hooks the frame loop calls every frame, as bits of TypeInfo::frameHooks.
enum FrameHook : unsigned {
    UpdateHook = 1u << 0,
    LateUpdateHook = 1u << 1,
};

class HookList {
  public:
    struct Entry {
        std::uint64_t order = 0;         // the behaviour's creation order
        Behaviour* behaviour = nullptr;  // null once it is removed
    };

    void add(Entry entry) {
        if (inPass_) {
            if (entry.order > passAt_ && entry.order < passEnd_) {
                late_.push_back(entry);
                std::push_heap(late_.begin(), late_.end(), madeAfter);
                steady_ = false;
            } else {
                added_.push_back(entry);
            }
            return;
        }
        inOrder_ = inOrder_ && (entries_.empty() || entries_.back().order < entry.order);
        entries_.push_back(entry);
    }

    // Takes off the listed behaviour of that creation order, which is about to be destroyed: no pass
    // reaches it from now on, this one included. Outside a pass the entry is found by its order (the list
    // is in creation order) and blanked, for the next pass to drop; during one it is noted, and the pass
    // leaves it out wherever it is (still to come, reached already, or being called right now).
    void remove(std::uint64_t order) {
        if (inPass_) {
            removedInPass_.push_back(order);
            steady_ = false;
            return;
        }
        settle();
        blank(order);
    }

    // Visits the listed behaviours in creation order; visit(entry) says whether the entry stays listed.
    // Behaviours made from `end` (a creation order) on, during the pass, wait for the next one.
    template <class Visit>
    void run(std::uint64_t end, Visit&& visit) {
        settle();
        inPass_ = true;
        steady_ = true;
        passAt_ = 0;
        passEnd_ = end;
        std::size_t read = 0;
        std::size_t write = 0;
        const std::size_t count = entries_.size();
        Entry* const entries = entries_.data();
        for (;;) {
            // The common case: nothing came in ahead of the pass and nothing was destroyed during it. The
            // list is not reallocated while the pass runs (what comes in goes to added_ or late_), and an
            // entry is written back only once an earlier one has been dropped. The behaviour a few turns
            // ahead is asked for early: a crowd of behaviours does not fit the caches, and a hook call is
            // too short for the processor to see that far ahead by itself.
            while (steady_ && read < count) {
                const Entry entry = entries[read];
                if (read + FetchAhead < count) {
                    fetch(entries[read + FetchAhead].behaviour);
                }
                ++read;
                if (entry.behaviour == nullptr) [[unlikely]] {
                    continue;
                }
                passAt_ = entry.order;
                if (visit(entry)) [[likely]] {
                    if (write != read - 1) [[unlikely]] {
                        entries[write] = entry;
                    }
                    ++write;
                }
            }
            const bool late = !late_.empty() && (read == count || late_.front().order < entries_[read].order);
            Entry entry;
            if (late) {
                std::pop_heap(late_.begin(), late_.end(), madeAfter);
                entry = late_.back();
                late_.pop_back();
            } else if (read < count) {
                entry = entries_[read++];
            } else {
                break;
            }
            steady_ = late_.empty() && removedInPass_.empty();
            if (entry.behaviour == nullptr || removedDuringPass(entry.order)) {
                continue;
            }
            passAt_ = entry.order;
            // Destroyed by its own call: its entry goes with it.
            const bool keep = visit(entry) && !removedDuringPass(entry.order);
            if (keep && late) {
                added_.push_back(entry);
            } else if (keep) {
                entries_[write++] = entry;
            }
        }
        entries_.resize(write);
        inPass_ = false;
        // Those reached before they were destroyed are still in the list, which is in order until the
        // added ones join it.
        for (const std::uint64_t order : removedInPass_) {
            blank(order);
        }
        for (const Entry& entry : added_) {
            if (!removedDuringPass(entry.order)) {
                add(entry);
            }
        }
        added_.clear();
        removedInPass_.clear();
    }

    std::size_t size() const { return entries_.size() + added_.size() + late_.size(); }

  private:
    // How many entries ahead of the one called a pass asks for the behaviour's memory: enough calls to
    // cover a wait on memory, few enough that what is asked for is still there when its turn comes.
    static constexpr std::size_t FetchAhead = 16;
    // The first two cache lines of the behaviour: its own fields and the first ones its type adds.
    static void fetch(const Behaviour* behaviour) {
        const auto* bytes = reinterpret_cast<const char*>(behaviour);
        __builtin_prefetch(bytes);
        __builtin_prefetch(bytes + 64);
    }

    static bool madeBefore(const Entry& a, const Entry& b) { return a.order < b.order; }
    static bool madeAfter(const Entry& a, const Entry& b) { return a.order > b.order; }

    bool removedDuringPass(std::uint64_t order) const {
        return !removedInPass_.empty() &&
               std::find(removedInPass_.begin(), removedInPass_.end(), order) != removedInPass_.end();
    }

    // Blanks the entry of that order in the settled list, if it is there.
    void blank(std::uint64_t order) {
        const auto found =
            std::lower_bound(entries_.begin(), entries_.end(), Entry{order, nullptr}, madeBefore);
        if (found != entries_.end() && found->order == order) {
            found->behaviour = nullptr;
        }
    }

    // Entries come in at the end, mostly in order already (behaviours started one after another); one
    // enabled again after others were started goes to its place here.
    void settle() {
        if (inOrder_) {
            return;
        }
        inOrder_ = true;
        const auto sortedEnd = std::is_sorted_until(entries_.begin(), entries_.end(), madeBefore);
        if (sortedEnd == entries_.end()) {
            return;
        }
        std::sort(sortedEnd, entries_.end(), madeBefore);
        // Merged into a second buffer: std::inplace_merge's temporary buffer is deprecated under clang.
        merged_.clear();
        merged_.reserve(entries_.size());
        std::merge(entries_.begin(), sortedEnd, sortedEnd, entries_.end(), std::back_inserter(merged_),
                   madeBefore);
        entries_.swap(merged_);
    }

    std::vector<Entry> entries_;  // in creation order once settled
    bool inOrder_ = true;         // entries_ is in creation order
    std::vector<Entry> added_;    // added during a pass, behind its position or made during it
    std::vector<Entry> late_;     // added during a pass ahead of its position: a heap, earliest made first
    std::vector<Entry> merged_;   // settle()'s buffer, kept for its capacity
    // Orders of the behaviours destroyed during the pass in progress (a handful at most: destruction is
    // deferred to the end of the frame, but for a scene cleared from a hook).
    std::vector<std::uint64_t> removedInPass_;
    bool inPass_ = false;
    bool steady_ = true;  // in a pass: nothing has come in ahead of it and nothing was destroyed during it
    std::uint64_t passAt_ = 0;
    std::uint64_t passEnd_ = 0;
};

}  // namespace salvo
