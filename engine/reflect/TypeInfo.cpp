/*
 * Answers questions about a component type by walking from it through its base pointers. Lookups
 * stop at the first match, so a derived type's entry hides a base entry of the same name.
 * Whole-component passes run each field's stored accessor over the component, passed as a void
 * pointer.
 */
#include "engine/reflect/TypeInfo.h"

#include "engine/reflect/FieldReader.h"

namespace salvo {

// Compares addresses, not names, so a type is itself and each of its bases, but never a separate
// description with equal content.
bool TypeInfo::isA(const TypeInfo& other) const {
    for (const TypeInfo* t = this; t != nullptr; t = t->base_) {
        if (t == &other) {
            return true;
        }
    }
    return false;
}

// The result points into the type's field vector, so adding fields to that type later may
// invalidate it.
const FieldInfo* TypeInfo::field(std::string_view name) const {
    for (const TypeInfo* t = this; t != nullptr; t = t->base_) {
        for (const FieldInfo& f : t->fields_) {
            if (f.name == name) {
                return &f;
            }
        }
    }
    return nullptr;
}

const OperationInfo* TypeInfo::operation(std::string_view name) const {
    for (const TypeInfo* t = this; t != nullptr; t = t->base_) {
        for (const OperationInfo& op : t->operations_) {
            if (op.name == name) {
                return &op;
            }
        }
    }
    return nullptr;
}

const OperationInfo* TypeInfo::operationByKey(const void* key) const {
    for (const TypeInfo* t = this; t != nullptr; t = t->base_) {
        for (const OperationInfo& op : t->operations_) {
            if (op.key == key) {
                return &op;
            }
        }
    }
    return nullptr;
}

std::vector<const FieldInfo*> TypeInfo::allFields() const {
    std::vector<const TypeInfo*> chain;
    for (const TypeInfo* t = this; t != nullptr; t = t->base_) {
        // Inserting at the front turns the walk around: for C derived from B derived from A, the
        // chain becomes A, B, C.
        chain.insert(chain.begin(), t);
    }
    std::vector<const FieldInfo*> fields;
    for (const TypeInfo* t : chain) {
        for (const FieldInfo& f : t->fields_) {
            fields.push_back(&f);
        }
    }
    return fields;
}

// The pointer must have been converted from a Component*, as in visitRefs; a derived pointer could
// hold a different address.
void TypeInfo::labelEvents(void* component) const {
    for (const TypeInfo* t = this; t != nullptr; t = t->base_) {
        for (const FieldInfo& f : t->fields_) {
            f.labelEvents(component);
        }
    }
}

void TypeInfo::visitRefs(Component& component, RefVisitor& visitor) const {
    for (const TypeInfo* t = this; t != nullptr; t = t->base_) {
        for (const FieldInfo& f : t->fields_) {
            f.visitRefs(static_cast<void*>(&component), visitor);
        }
    }
}

Json TypeInfo::describe(const Component& component) const {
    Json fields = Json::object();
    for (const FieldInfo* f : allFields()) {
        // If a base and a derived field share a name, the derived value is written last and wins,
        // matching field().
        fields[f->name] = f->write(static_cast<const void*>(&component));
    }
    return fields;
}

}  // namespace salvo
