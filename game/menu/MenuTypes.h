#pragma once
// The main menu's behaviour types (the menu panel, the remote advert switch), registered under the names
// the menu scene uses.

namespace salvo {

class TypeRegistry;

void registerMenuTypes(TypeRegistry& types);

}  // namespace salvo
