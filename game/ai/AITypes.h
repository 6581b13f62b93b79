#pragma once
// Registers the enemy agent's behaviour so scenes and templates can name it.

namespace salvo {

class TypeRegistry;

// Registers "AI".
void registerAITypes(TypeRegistry& types);

}  // namespace salvo
