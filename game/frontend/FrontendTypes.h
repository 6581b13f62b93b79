#pragma once
// The front end's behaviour types (menus, level selection, dialog texts), registered under the names the
// menu scenes use.

namespace salvo {

class TypeRegistry;

void registerFrontendTypes(TypeRegistry& types);

}  // namespace salvo
