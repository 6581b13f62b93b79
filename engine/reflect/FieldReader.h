#pragma once
// What field parsing needs from whoever reads scene data: where in the file it is (for the error's JSON
// pointer), a way to report what was expected, and the resolution of references.

#include <optional>
#include <string_view>

#include "engine/handle/Ref.h"

namespace salvo {

class TypeInfo;
class TypeRegistry;

class FieldReader {
  public:
    virtual ~FieldReader() = default;

    // Reports that the data at the current place is not what was expected ("a number", "a list of 3
    // numbers").
    virtual void expected(std::string_view what) = 0;
    // Moves into a key or an index of the current place, and back out.
    virtual void enter(std::string_view key) = 0;
    virtual void enter(std::size_t index) = 0;
    virtual void leave() = 0;

    // A reference by its text in the file; reports and returns nothing when it names nothing.
    virtual std::optional<ObjectRef> object(std::string_view reference) = 0;
    // The first component of the type (or of a type derived from it) on the referenced object.
    virtual std::optional<ComponentRefBase> component(std::string_view reference, const TypeInfo& type) = 0;

    virtual const TypeRegistry& registry() const = 0;
};

// Enters a place for the length of a scope.
class ReaderScope {
  public:
    ReaderScope(FieldReader& reader, std::string_view key) : reader_(reader) { reader_.enter(key); }
    ReaderScope(FieldReader& reader, std::size_t index) : reader_(reader) { reader_.enter(index); }
    ~ReaderScope() { reader_.leave(); }
    ReaderScope(const ReaderScope&) = delete;
    ReaderScope& operator=(const ReaderScope&) = delete;

  private:
    FieldReader& reader_;
};

// Sees every handle a component holds; copies and loads use it to point references at the new objects.
class RefVisitor {
  public:
    virtual ~RefVisitor() = default;
    virtual void visit(ObjectRef& ref) = 0;
    virtual void visit(ComponentRefBase& ref) = 0;
    // An event's name slot, seen before its targets, so that events can be named too.
    virtual void visitEventLabel(const char*& /*label*/) {}
};

}  // namespace salvo
