#include "engine/scene/DelayedCalls.h"

#include <algorithm>

#include "engine/reflect/TypeInfo.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/World.h"

namespace salvo {

void DelayedCalls::add(ComponentId target, const OperationInfo& operation, double due) {
    calls_.push_back({target, &operation, due, nextSequence_++});
}

void DelayedCalls::cancel(ComponentId target) {
    std::erase_if(calls_, [&](const Call& c) { return c.target == target; });
}

void DelayedCalls::cancel(ComponentId target, std::string_view operation) {
    std::erase_if(calls_,
                  [&](const Call& c) { return c.target == target && c.operation->name == operation; });
}

bool DelayedCalls::pending(ComponentId target, std::string_view operation) const {
    return std::any_of(calls_.begin(), calls_.end(),
                       [&](const Call& c) { return c.target == target && c.operation->name == operation; });
}

void DelayedCalls::fireDue(World& world, double now) {
    std::vector<Call> due;
    std::erase_if(calls_, [&](const Call& c) {
        if (c.due <= now) {
            due.push_back(c);
            return true;
        }
        return false;
    });
    std::sort(due.begin(), due.end(), [](const Call& a, const Call& b) {
        return a.due != b.due ? a.due < b.due : a.sequence < b.sequence;
    });
    for (const Call& call : due) {
        auto* behaviour = dynamic_cast<Behaviour*>(world.component(call.target));
        if (behaviour == nullptr) {
            continue;  // destroyed meanwhile: the call went with it
        }
        world.callHook(
            *behaviour, Hook::DelayedCall, [&] { call.operation->call(*behaviour, Value()); },
            call.operation->name);
    }
}

}  // namespace salvo
