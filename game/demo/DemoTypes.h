#pragma once
// The demo scene's behaviours, registered by name so that scene files and calls by name can use them.

namespace salvo {

class TypeRegistry;

void registerDemoTypes(TypeRegistry& types);

}  // namespace salvo
