#pragma once
// A designer event: the ordered calls a level designer wires to an event field of a behaviour (target
// object, component type, operation, optional fixed argument). The behaviour only raises it.

#include <string>
#include <vector>

#include "engine/reflect/FieldTraits.h"
#include "engine/reflect/Value.h"

namespace salvo {

class EngineContext;
class TypeInfo;
struct OperationInfo;

struct EventCall {
    ObjectRef target;
    const TypeInfo* component = nullptr;
    const OperationInfo* operation = nullptr;
    Value argument;
};

class DesignerEvent {
  public:
    // Makes the calls in order. A call whose target is gone, or whose target lacks the component, is an
    // error line; the calls after it still run.
    void raise(EngineContext& engine) const;

    void add(EventCall call) { calls_.push_back(std::move(call)); }
    const std::vector<EventCall>& calls() const { return calls_; }
    std::vector<EventCall>& calls() { return calls_; }
    bool empty() const { return calls_.empty(); }

    const char* label() const { return label_; }
    void setLabel(const char* label) { label_ = label; }

  private:
    friend struct FieldTraits<DesignerEvent>;
    std::vector<EventCall> calls_;
    const char* label_ = "event";
};

// In scene data an event is a list of calls:
//   [{"target": "door", "component": "Door", "operation": "Open", "argument": 2.5}]
// The argument must suit the operation: left out (or null) when it takes none.
template <>
struct FieldTraits<DesignerEvent> {
    static std::string name() { return "event"; }
    static bool read(const Json& data, DesignerEvent& out, FieldReader& reader);
    static Json write(const DesignerEvent& event);
    static void visit(DesignerEvent& event, RefVisitor& visitor);
};

}  // namespace salvo
