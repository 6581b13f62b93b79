#pragma once
// Every component type the game's scenes may name, registered in one place: the play command's engine and
// the validate command's checks see the same names.

namespace salvo {

class TypeRegistry;

void registerAllTypes(TypeRegistry& types);

}  // namespace salvo
