/*
 * Keeps built navigation meshes on disk, one file per hash, each a fixed-size header followed by
 * the raw tile bytes. Reading goes from cheap tests to costly ones: file size, header fields,
 * checksum, and last the tile's own structure; a mesh is returned only when all pass. Writing
 * fills a partial file and renames it into place, so a reader does not meet a half-written entry
 * under the final name. Both directions share the file naming and the header layout.
 */
#include "engine/navigation/NavMeshCache.h"

#include <unistd.h>

#include <array>
#include <cstring>
#include <fstream>
#include <system_error>
#include <vector>

#include <DetourNavMesh.h>
#include <fmt/format.h>

#include "engine/core/UserFolders.h"
#include "engine/core/StableHash.h"

namespace salvo {

namespace {

// Exactly eight bytes with no terminator; the offsets in encode() and decode() start after them.
constexpr std::array<char, 8> Magic = {'S', 'A', 'L', 'V', 'O', 'N', 'A', 'V'};
// Far above any level's mesh; a bigger file is not ours.
constexpr std::uintmax_t MaxFileSize = 512ull * 1024 * 1024;

struct Header {
    std::uint32_t format = 0;
    std::uint32_t detourVersion = 0;
    std::uint64_t hash = 0;
    std::uint64_t size = 0;
    std::uint64_t checksum = 0;
};

// Fields are copied one by one to fixed offsets, so struct padding never reaches the file. They
// end at byte 40, which HeaderSize must cover, and are in the machine's own byte order. Any change
// here needs the same change in decode() and a new FormatVersion.
std::array<unsigned char, NavMeshCache::HeaderSize> encode(const Header& h) {
    std::array<unsigned char, NavMeshCache::HeaderSize> out{};
    std::memcpy(out.data(), Magic.data(), Magic.size());
    std::memcpy(out.data() + 8, &h.format, 4);
    std::memcpy(out.data() + 12, &h.detourVersion, 4);
    std::memcpy(out.data() + 16, &h.hash, 8);
    std::memcpy(out.data() + 24, &h.size, 8);
    std::memcpy(out.data() + 32, &h.checksum, 8);
    return out;
}

// Tests only the length and the magic; load() judges the field values. memcpy is used because the
// byte buffer promises no alignment for the wider fields.
std::optional<Header> decode(const std::vector<unsigned char>& bytes) {
    if (bytes.size() < NavMeshCache::HeaderSize ||
        std::memcmp(bytes.data(), Magic.data(), Magic.size()) != 0) {
        return std::nullopt;
    }
    Header h;
    std::memcpy(&h.format, bytes.data() + 8, 4);
    std::memcpy(&h.detourVersion, bytes.data() + 12, 4);
    std::memcpy(&h.hash, bytes.data() + 16, 8);
    std::memcpy(&h.size, bytes.data() + 24, 8);
    std::memcpy(&h.checksum, bytes.data() + 32, 8);
    return h;
}

}  // namespace

std::filesystem::path NavMeshCache::defaultDirectory() {
    return userCacheFolder() / "navmesh";
}

// Padded to 16 hex digits, so hash 255 gives 00000000000000ff.navmesh.
std::filesystem::path NavMeshCache::fileFor(std::uint64_t hash) const {
    return directory_ / fmt::format("{:016x}.navmesh", hash);
}

// Three outcomes: a mesh, a problem, or neither, which is a miss.
NavMeshCacheRead NavMeshCache::load(std::uint64_t hash) const {
    NavMeshCacheRead result;
    const std::filesystem::path file = fileFor(hash);
    std::error_code error;
    const std::uintmax_t fileSize = std::filesystem::file_size(file, error);
    if (error) {
        return result;  // no entry: an ordinary miss
    }
    // Done before the buffer is allocated, so an oversized file costs no memory; the lower bound
    // also keeps the subtractions of HeaderSize below from wrapping.
    if (fileSize < HeaderSize || fileSize > MaxFileSize) {
        result.problem = fmt::format("{} bytes is no navigation cache file", fileSize);
        return result;
    }
    std::vector<unsigned char> bytes(static_cast<std::size_t>(fileSize));
    std::ifstream in(file, std::ios::binary);
    // The read fails if the file shrank since its size was taken, and the peek notices if it grew.
    if (!in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size())) ||
        in.peek() != std::ifstream::traits_type::eof()) {
        result.problem = "could not be read whole";
        return result;
    }
    const std::optional<Header> header = decode(bytes);
    if (!header) {
        result.problem = "not a navigation cache file";
    } else if (header->format != FormatVersion) {
        result.problem = fmt::format("cache format {}, expected {}", header->format, FormatVersion);
    } else if (header->detourVersion != static_cast<std::uint32_t>(DT_NAVMESH_VERSION)) {
        result.problem =
            fmt::format("Detour version {}, expected {}", header->detourVersion, DT_NAVMESH_VERSION);
    } else if (header->hash != hash) {
        // The file name already carries the hash, so this catches an entry that was renamed or
        // copied over another.
        result.problem = "made for other geometry";
    } else if (header->size != bytes.size() - HeaderSize) {
        result.problem = fmt::format("says {} mesh bytes, holds {}", header->size, bytes.size() - HeaderSize);
    } else {
        const std::span<const std::byte> payload(
            reinterpret_cast<const std::byte*>(bytes.data()) + HeaderSize, bytes.size() - HeaderSize);
        // The checksum covers the mesh bytes only; the header fields were compared one by one
        // above.
        if (StableHash::of(payload) != header->checksum) {
            result.problem = "checksum does not match";
        } else {
            // Copied because Detour needs memory from its own allocator, which the vector's is
            // not.
            NavMeshBlob mesh = NavMeshBlob::copyOf(payload);
            if (std::string problem = mesh.problem(); !problem.empty()) {
                result.problem = std::move(problem);
            } else {
                result.mesh = std::move(mesh);
            }
        }
    }
    return result;
}

// Returns why the mesh was not stored, or an empty string on success.
std::string NavMeshCache::store(std::uint64_t hash, const NavMeshBlob& mesh) const {
    if (mesh.empty()) {
        return "no mesh to store";
    }
    std::error_code error;
    std::filesystem::create_directories(directory_, error);
    if (error) {
        return fmt::format("cannot make {}: {}", directory_.string(), error.message());
    }
    const std::filesystem::path file = fileFor(hash);
    // In the same folder as the final file, so the rename stays within one file system; the
    // process id keeps two running games from writing the same partial file.
    std::filesystem::path partial = file;
    partial += fmt::format(".partial-{}", getpid());
    Header header;
    header.format = FormatVersion;
    header.detourVersion = static_cast<std::uint32_t>(DT_NAVMESH_VERSION);
    header.hash = hash;
    header.size = mesh.size();
    header.checksum = StableHash::of(mesh.bytes());
    const auto head = encode(header);
    {
        std::ofstream out(partial, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(head.data()), static_cast<std::streamsize>(head.size()));
        out.write(reinterpret_cast<const char*>(mesh.data()), static_cast<std::streamsize>(mesh.size()));
        // Closing flushes the buffer, so a full disk may show only now. Stream errors stick, so
        // one test covers the opening, both writes and the close.
        out.close();
        if (!out) {
            std::filesystem::remove(partial, error);
            return fmt::format("cannot write {}", partial.string());
        }
    }
    // On POSIX this replaces an existing entry in one step: readers get the old file or the new
    // one.
    std::filesystem::rename(partial, file, error);
    if (error) {
        // A separate code, so the clean-up does not overwrite the rename's error before it is
        // reported.
        std::error_code ignored;
        std::filesystem::remove(partial, ignored);
        return fmt::format("cannot replace {}: {}", file.string(), error.message());
    }
    return {};
}

}  // namespace salvo
