#pragma once
// Every component type the scenes may name, by name and by C++ type. The game registers its behaviours
// once at start-up; scene files are checked against what is here.

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/reflect/TypeInfo.h"

namespace salvo {

class TypeRegistry {
  public:
    TypeRegistry();  // registers the engine's own component types
    TypeRegistry(const TypeRegistry&) = delete;
    TypeRegistry& operator=(const TypeRegistry&) = delete;

    // Registers T under a name, with the fields and operations of T::describe. A registered base type
    // lends its fields and operations. Defined in TypeBuilder.h.
    template <class T, class Base = void>
    const TypeInfo& add(const std::string& name);

    const TypeInfo* find(std::string_view name) const;
    const TypeInfo* find(std::type_index type) const;
    template <class T>
    const TypeInfo* find() const {
        return find(std::type_index(typeid(T)));
    }
    // In registration order.
    std::vector<const TypeInfo*> all() const;

  private:
    TypeInfo& insert(std::unique_ptr<TypeInfo> info);

    std::vector<std::unique_ptr<TypeInfo>> types_;
    std::map<std::string, const TypeInfo*, std::less<>> byName_;
    std::unordered_map<std::type_index, const TypeInfo*> byType_;
};

}  // namespace salvo
