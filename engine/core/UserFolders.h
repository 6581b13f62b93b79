#pragma once
// The per-user folders the game keeps files in, by the XDG base directory rules: the variable's folder
// when it is set to an absolute path, else the conventional folder under the user's home. A relative or
// empty XDG variable is invalid under those rules and is ignored, as if unset.
//
// The home is $HOME when set and not empty; without it (a bare service environment) the password
// database's entry for the user. When neither knows a home, each folder names its own stand-in, below.

#include <filesystem>

namespace salvo {

// $XDG_DATA_HOME/salvo, or ~/.local/share/salvo: what the player would miss if it went (preferences,
// progress). Without any home the working folder stands in for it, so that the data outlives the run.
std::filesystem::path userDataFolder();

// $XDG_CACHE_HOME/salvo, or ~/.cache/salvo: what can be made again (built navigation meshes). Without
// any home the system's temporary folder stands in for it, since losing a cache costs only time.
std::filesystem::path userCacheFolder();

}  // namespace salvo
