/*
 * Owns the component type descriptions and indexes them by name and by C++ type; lookups return
 * null for an unknown key.
 */
#include "engine/reflect/TypeRegistry.h"

#include <stdexcept>

namespace salvo {

TypeRegistry::TypeRegistry() = default;

TypeInfo& TypeRegistry::insert(std::unique_ptr<TypeInfo> info) {
    // Both keys are checked before anything is stored, so a refused registration leaves the
    // registry unchanged.
    if (byName_.contains(info->name()) || byType_.contains(info->type())) {
        throw std::logic_error("component type " + info->name() + " is registered twice");
    }
    // Taken before info is moved from. The object stays at its heap address, so the indexed
    // pointers survive growth of types_.
    TypeInfo& added = *info;
    byName_.emplace(added.name(), &added);
    byType_.emplace(added.type(), &added);
    types_.push_back(std::move(info));
    return added;
}

const TypeInfo* TypeRegistry::find(std::string_view name) const {
    auto it = byName_.find(name);
    return it != byName_.end() ? it->second : nullptr;
}

const TypeInfo* TypeRegistry::find(std::type_index type) const {
    auto it = byType_.find(type);
    return it != byType_.end() ? it->second : nullptr;
}

std::vector<const TypeInfo*> TypeRegistry::all() const {
    std::vector<const TypeInfo*> types;
    types.reserve(types_.size());
    for (const auto& t : types_) {
        types.push_back(t.get());
    }
    return types;
}

}  // namespace salvo
