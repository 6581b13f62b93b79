#pragma once
// Field descriptions built from members, and the designer records that use them: plain structs held in
// lists by behaviours (a level's stats, a wave) that describe their fields next to their declaration:
//
//     struct Wave {
//         int count = 0;
//         static void describe(RecordBuilder<Wave>& record) { record.field("count", &Wave::count); }
//     };
//
// Components describe themselves the same way with TypeBuilder (engine/scene/TypeBuilder.h).

#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/reflect/FieldReader.h"
#include "engine/reflect/FieldTraits.h"
#include "engine/reflect/TypeInfo.h"

namespace salvo {

namespace detail {

// Gives every handle and event in a field the field's name, for the error line or the trace that names it.
class LabelSetter : public RefVisitor {
  public:
    explicit LabelSetter(const char* label) : label_(label) {}
    void visit(ObjectRef& ref) override { ref.setLabel(label_); }
    void visit(ComponentRefBase& ref) override { ref.setLabel(label_); }
    void visitEventLabel(const char*& label) override { label = label_; }

  private:
    const char* label_;
};

// Names the events of a field that no scene data wired, so that raising them still says which they are.
class EventLabelSetter : public RefVisitor {
  public:
    explicit EventLabelSetter(const char* label) : label_(label) {}
    void visit(ObjectRef&) override {}
    void visit(ComponentRefBase&) override {}
    void visitEventLabel(const char*& label) override { label = label_; }

  private:
    const char* label_;
};

// The owner of a record's field is the record itself.
template <class Owner>
struct RecordAccess {
    static Owner& of(void* self) { return *static_cast<Owner*>(self); }
};

// Access says how the owner is reached from the void pointer the accessors get.
template <class Access, class T, class Member>
FieldInfo makeField(std::string name, Member member) {
    FieldInfo info;
    info.name = name;
    info.typeName = FieldTraits<T>::name();
    // The type description lives as long as the engine, and so does this copy of the name.
    auto label = std::make_shared<const std::string>(std::move(name));
    info.read = [member, label](void* self, const Json& data, FieldReader& reader) {
        T& field = Access::of(self).*member;
        if (!FieldTraits<T>::read(data, field, reader)) {
            return false;
        }
        // Items read into lists are new: they get the field's name too.
        LabelSetter setter(label->c_str());
        FieldTraits<T>::visit(field, setter);
        return true;
    };
    info.write = [member](const void* self) {
        return FieldTraits<T>::write(Access::of(const_cast<void*>(self)).*member);
    };
    info.visitRefs = [member](void* self, RefVisitor& visitor) {
        FieldTraits<T>::visit(Access::of(self).*member, visitor);
    };
    info.labelEvents = [member, label](void* self) {
        EventLabelSetter setter(label->c_str());
        FieldTraits<T>::visit(Access::of(self).*member, setter);
    };
    return info;
}

}  // namespace detail

template <class S>
class RecordBuilder {
  public:
    template <class F>
    RecordBuilder& field(std::string name, F S::*member) {
        FieldInfo info = detail::makeField<detail::RecordAccess<S>, F>(std::move(name), member);
        info.defaultValue = FieldTraits<F>::write(S{}.*member);
        fields_.push_back(std::move(info));
        return *this;
    }
    std::vector<FieldInfo> build() { return std::move(fields_); }

  private:
    std::vector<FieldInfo> fields_;
};

// A record is a plain struct with describe(RecordBuilder&); components are described by TypeBuilder.
template <class S>
concept Record = std::is_class_v<S> && requires(RecordBuilder<S>& builder) {
    S::describe(builder);
};

template <class S>
const std::vector<FieldInfo>& recordFields() {
    // Built once on first use and never changed after.
    static const std::vector<FieldInfo> fields = [] {
        RecordBuilder<S> builder;
        S::describe(builder);
        return builder.build();
    }();
    return fields;
}

bool readRecord(const std::vector<FieldInfo>& fields, void* self, const Json& data, FieldReader& reader);
Json writeRecord(const std::vector<FieldInfo>& fields, const void* self);

// A record reads from a JSON object of its fields; fields left out keep their defaults.
template <Record S>
struct FieldTraits<S> {
    static std::string name() { return "record"; }
    static bool read(const Json& data, S& out, FieldReader& reader) {
        return readRecord(recordFields<S>(), &out, data, reader);
    }
    static Json write(const S& value) { return writeRecord(recordFields<S>(), &value); }
    static void visit(S& value, RefVisitor& visitor) {
        for (const FieldInfo& field : recordFields<S>()) {
            field.visitRefs(&value, visitor);
        }
    }
};

}  // namespace salvo
