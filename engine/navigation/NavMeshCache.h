#pragma once
// Built navigation meshes kept on disk, one file per input hash, so a level whose geometry and settings
// have not changed loads its mesh instead of building it again. Nothing read is trusted: a file must carry
// our header, format and Detour versions, the hash it is named for, its exact size and a checksum, and the
// mesh inside must pass NavMeshBlob::problem(); anything else is reported and treated as a miss.
//
// File layout (native byte order, as Detour's own tile data):
//   0  char[8]  "SALVONAV"
//   8  u32      cache format version
//   12 u32      Detour tile version (DT_NAVMESH_VERSION)
//   16 u64      input hash (NavMeshInput::hash)
//   24 u64      mesh size in bytes
//   32 u64      FNV-1a 64 checksum of the mesh bytes
//   40 ...      the mesh: one Detour tile as dtCreateNavMeshData laid it out

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "engine/navigation/NavMeshBlob.h"

namespace salvo {

struct NavMeshCacheRead {
    std::optional<NavMeshBlob> mesh;  // set on a hit
    std::string problem;              // set when a file was there but could not be used
};

class NavMeshCache {
  public:
    static constexpr std::uint32_t FormatVersion = 1;
    static constexpr std::size_t HeaderSize = 40;

    explicit NavMeshCache(std::filesystem::path directory) : directory_(std::move(directory)) {}

    // navmesh in the user's cache folder (userCacheFolder: $XDG_CACHE_HOME/salvo, or ~/.cache/salvo when
    // XDG_CACHE_HOME is unset, empty or relative).
    static std::filesystem::path defaultDirectory();

    const std::filesystem::path& directory() const { return directory_; }
    std::filesystem::path fileFor(std::uint64_t hash) const;

    NavMeshCacheRead load(std::uint64_t hash) const;
    // Writes through a temporary file and a rename, so a reader never sees half a file. Returns why it
    // could not, or empty.
    std::string store(std::uint64_t hash, const NavMeshBlob& mesh) const;

  private:
    std::filesystem::path directory_;
};

}  // namespace salvo
