#include "engine/scene/DelayedCalls.h"

#include <algorithm>
#include <cmath>

#include "engine/reflect/TypeInfo.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/World.h"

namespace salvo {

namespace {

// The queue's heap order: the soonest on top; of those due at the same time, the one made first.
bool later(const auto& a, const auto& b) {
    return a.due != b.due ? a.due > b.due : a.sequence > b.sequence;
}

}  // namespace

void DelayedCalls::add(ComponentId target, const OperationInfo& operation, double due) {
    const Call call{target, &operation, due, nextSequence_++};
    // Not a number compares false with every time: such a call is never due, and it would break the
    // queue's order.
    if (std::isnan(due)) {
        never_.push_back(call);
        return;
    }
    queue_.push_back(call);
    std::push_heap(queue_.begin(), queue_.end(), later<Call, Call>);
}

template <class Match>
void DelayedCalls::cancelWhere(Match&& match) {
    if (std::erase_if(queue_, match) > 0) {
        std::make_heap(queue_.begin(), queue_.end(), later<Call, Call>);
    }
    std::erase_if(never_, match);
}

void DelayedCalls::cancel(ComponentId target) {
    cancelWhere([&](const Call& c) { return c.target == target; });
}

void DelayedCalls::cancel(ComponentId target, std::string_view operation) {
    cancelWhere([&](const Call& c) { return c.target == target && c.operation->name == operation; });
}

bool DelayedCalls::pending(ComponentId target, std::string_view operation) const {
    const auto matches = [&](const Call& c) { return c.target == target && c.operation->name == operation; };
    return std::any_of(queue_.begin(), queue_.end(), matches) ||
           std::any_of(never_.begin(), never_.end(), matches);
}

std::vector<DelayedCalls::Call> DelayedCalls::inOrderMade() const {
    std::vector<Call> calls = queue_;
    calls.insert(calls.end(), never_.begin(), never_.end());
    std::sort(calls.begin(), calls.end(),
              [](const Call& a, const Call& b) { return a.sequence < b.sequence; });
    return calls;
}

void DelayedCalls::fireDue(World& world, double now) {
    if (queue_.empty() || !(queue_.front().due <= now)) {
        return;
    }
    // Taken off the queue in firing order before any fires: a call that fires may add, cancel or fire
    // others (a nested frame in a test), and the batch is its own copy.
    std::vector<Call> due;
    due.swap(firing_);
    due.clear();
    while (!queue_.empty() && queue_.front().due <= now) {
        std::pop_heap(queue_.begin(), queue_.end(), later<Call, Call>);
        due.push_back(queue_.back());
        queue_.pop_back();
    }
    for (const Call& call : due) {
        auto* behaviour = dynamic_cast<Behaviour*>(world.component(call.target));
        if (behaviour == nullptr) {
            continue;  // destroyed meanwhile: the call went with it
        }
        world.callHook(
            *behaviour, Hook::DelayedCall, [&] { call.operation->call(*behaviour, Value()); },
            call.operation->name);
    }
    due.clear();
    if (due.capacity() > firing_.capacity()) {
        firing_.swap(due);
    }
}

}  // namespace salvo
