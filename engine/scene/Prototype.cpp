/*
 * Joins one prototype onto the end of another. Each object is rebuilt field by field, its
 * components are cloned, and a visitor then walks the clones' references, adding the number of
 * objects that were there before to each local index it meets.
 */
#include "engine/scene/Prototype.h"

#include "engine/reflect/FieldReader.h"
#include "engine/reflect/TypeInfo.h"

namespace salvo {

namespace {

// Moves local references along when a prototype is appended to another.
class ShiftLocal : public RefVisitor {
  public:
    explicit ShiftLocal(std::uint32_t offset) : offset_(offset) {}
    void visit(ObjectRef& ref) override {
        if (ref.id().local()) {
            ref.rebind(nullptr, {ref.id().index + offset_, LocalGeneration});
        }
    }
    void visit(ComponentRefBase& ref) override {
        // The component's place within its object does not change: with an offset of 3, component
        // 2 of object 1 becomes component 2 of object 4.
        if (ref.id().local()) {
            ref.setLocal(ref.id().index + offset_, ref.localComponent());
        }
    }

  private:
    std::uint32_t offset_;
};

}  // namespace

int Prototype::append(const Prototype& other, int parent) {
    const int first = static_cast<int>(objects.size());
    ShiftLocal shift(static_cast<std::uint32_t>(first));
    for (const PrototypeObject& from : other.objects) {
        PrototypeObject to;
        to.id = from.id;
        to.name = from.name;
        to.tag = from.tag;
        to.layer = from.layer;
        to.active = from.active;
        to.asset = from.asset;
        to.position = from.position;
        to.rotation = from.rotation;
        to.scale = from.scale;
        // The given parent is already a position in this prototype, so it is not shifted. With 3
        // objects present, parent 0 becomes 3.
        to.parent = from.parent >= 0 ? from.parent + first : parent;
        for (const auto& component : from.components) {
            auto copy = copyComponent(*component);
            copy->typeInfo().visitRefs(*copy, shift);
            to.components.push_back(std::move(copy));
        }
        objects.push_back(std::move(to));
    }
    return first;
}

ObjectRef localObjectRef(std::uint32_t objectIndex, const char* label) {
    return ObjectRef(nullptr, {objectIndex, LocalGeneration}, label);
}

}  // namespace salvo
