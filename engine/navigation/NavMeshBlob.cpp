/*
 * Owns one buffer of Detour tile bytes, allocated with dtAlloc, and judges whether those bytes
 * form a single well-formed tile. Ownership moves between objects and leaves through release();
 * whatever is still held is freed with dtFree. The check works in layers, each relying on the one
 * before: the header fields, then the section sizes derived from its counts, then the contents of
 * the sections at the offsets those sizes give. No section is read before the sizes have been
 * found to add up to the buffer's length.
 */
#include "engine/navigation/NavMeshBlob.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <utility>

#include <DetourAlloc.h>
#include <DetourNavMesh.h>
#include <fmt/format.h>

namespace salvo {

namespace {

// Section sizes as dtNavMesh::addTile walks them; 64-bit so that hostile counts cannot wrap.
std::uint64_t align4(std::uint64_t x) {
    // Rounds up to a multiple of four: 13 becomes 16, and 16 stays 16.
    return (x + 3) & ~std::uint64_t{3};
}

bool finite3(const float* v) {
    return std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]);
}

// The offset is in bytes, whatever T is, and is not checked here; callers compare sizes first.
template <class T>
const T* at(const unsigned char* base, std::uint64_t offset) {
    return reinterpret_cast<const T*>(base + offset);
}

}  // namespace

NavMeshBlob NavMeshBlob::adopt(unsigned char* data, std::size_t size) {
    NavMeshBlob blob;
    blob.data_ = data;
    // A null buffer gets size 0 whatever the caller passed, so bytes() never spans memory that is
    // not there.
    blob.size_ = data != nullptr ? size : 0;
    return blob;
}

NavMeshBlob NavMeshBlob::copyOf(std::span<const std::byte> bytes) {
    if (bytes.empty()) {
        return {};
    }
    // Must come from dtAlloc, because the destructor and any later owner free it with dtFree. A
    // failed allocation gives an empty blob, which problem() reports as "no data".
    auto* data = static_cast<unsigned char*>(dtAlloc(bytes.size(), DT_ALLOC_PERM));
    if (data == nullptr) {
        return {};
    }
    std::memcpy(data, bytes.data(), bytes.size());
    return adopt(data, bytes.size());
}

// The source is left null with size 0, so its destructor has nothing to free.
NavMeshBlob::NavMeshBlob(NavMeshBlob&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)) {}

NavMeshBlob& NavMeshBlob::operator=(NavMeshBlob&& other) noexcept {
    // Without this test a self-move would free the buffer and then keep the dangling pointer.
    if (this != &other) {
        dtFree(data_);
        data_ = std::exchange(other.data_, nullptr);
        size_ = std::exchange(other.size_, 0);
    }
    return *this;
}

NavMeshBlob::~NavMeshBlob() {
    dtFree(data_);
}

unsigned char* NavMeshBlob::release() {
    size_ = 0;
    return std::exchange(data_, nullptr);
}

// Reports the first fault met. The order of the tests matters, since later ones index with values
// that earlier ones have bounded.
std::string NavMeshBlob::problem() const {
    if (data_ == nullptr) {
        return "no data";
    }
    // Detour casts the start of the data to its structures, so the buffer must be aligned for them.
    if (reinterpret_cast<std::uintptr_t>(data_) % alignof(dtMeshHeader) != 0) {
        return "data is not aligned";
    }
    // The upper limit is there because Detour takes the size of tile data as an int.
    if (size_ < sizeof(dtMeshHeader) || size_ > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
        return fmt::format("size {} is not that of a navigation mesh tile", size_);
    }
    const dtMeshHeader& h = *at<dtMeshHeader>(data_, 0);
    if (h.magic != DT_NAVMESH_MAGIC) {
        return "not a Detour navigation mesh tile";
    }
    if (h.version != DT_NAVMESH_VERSION) {
        return fmt::format("Detour tile version {}, expected {}", h.version, DT_NAVMESH_VERSION);
    }
    if (h.x != 0 || h.y != 0 || h.layer != 0) {
        return "not a single-tile mesh";
    }
    const int counts[] = {h.polyCount,       h.vertCount,      h.maxLinkCount, h.detailMeshCount,
                          h.detailVertCount, h.detailTriCount, h.bvNodeCount,  h.offMeshConCount};
    // Must precede the size sums: a count of -1 turned into 64-bit unsigned would be 2^64 - 1 and
    // wrap the products.
    for (const int count : counts) {
        if (count < 0) {
            return "negative count in the tile header";
        }
    }
    // With no off-mesh connections the sum below needs no section for them, and one detail mesh
    // per polygon lets the polygon loop use the same index for both.
    if (h.polyCount == 0 || h.vertCount == 0 || h.offMeshConCount != 0 || h.offMeshBase != h.polyCount ||
        h.detailMeshCount != h.polyCount) {
        return "tile header counts do not fit together";
    }
    if (!finite3(h.bmin) || !finite3(h.bmax) || !(h.bmax[0] > h.bmin[0]) || !(h.bmax[2] > h.bmin[2]) ||
        !(h.bmax[1] >= h.bmin[1]) || !std::isfinite(h.bvQuantFactor) ||
        (h.bvNodeCount > 0 && !(h.bvQuantFactor > 0.f))) {
        return "tile bounds are not finite";
    }

    const std::uint64_t headerSize = align4(sizeof(dtMeshHeader));
    // Three floats a vertex: 10 vertices take 120 bytes. Counts are non-negative ints here, so
    // these products stay far below 2^64.
    const std::uint64_t vertsSize = align4(sizeof(float) * 3 * std::uint64_t(h.vertCount));
    const std::uint64_t polysSize = align4(sizeof(dtPoly) * std::uint64_t(h.polyCount));
    const std::uint64_t linksSize = align4(sizeof(dtLink) * std::uint64_t(h.maxLinkCount));
    const std::uint64_t detailMeshesSize = align4(sizeof(dtPolyDetail) * std::uint64_t(h.detailMeshCount));
    const std::uint64_t detailVertsSize = align4(sizeof(float) * 3 * std::uint64_t(h.detailVertCount));
    const std::uint64_t detailTrisSize = align4(4 * std::uint64_t(h.detailTriCount));
    const std::uint64_t bvTreeSize = align4(sizeof(dtBVNode) * std::uint64_t(h.bvNodeCount));
    const std::uint64_t expected = headerSize + vertsSize + polysSize + linksSize + detailMeshesSize +
                                   detailVertsSize + detailTrisSize + bvTreeSize;
    // Equality refuses both a truncated buffer and one with trailing bytes, and puts every section
    // offset below inside the data.
    if (expected != size_) {
        return fmt::format("tile sections add up to {} bytes, the data has {}", expected, size_);
    }

    const std::uint64_t vertsAt = headerSize;
    const std::uint64_t polysAt = vertsAt + vertsSize;
    // The links lie between the polygons and the detail meshes and are stepped over; Detour sets
    // them up itself when a tile is added.
    const std::uint64_t detailMeshesAt = polysAt + polysSize + linksSize;
    const std::uint64_t detailVertsAt = detailMeshesAt + detailMeshesSize;
    const std::uint64_t detailTrisAt = detailVertsAt + detailVertsSize;
    const std::uint64_t bvTreeAt = detailTrisAt + detailTrisSize;

    const float* verts = at<float>(data_, vertsAt);
    for (int i = 0; i < h.vertCount; ++i) {
        if (!finite3(verts + 3 * i)) {
            return "a vertex is not finite";
        }
    }
    const float* detailVerts = at<float>(data_, detailVertsAt);
    for (int i = 0; i < h.detailVertCount; ++i) {
        if (!finite3(detailVerts + 3 * i)) {
            return "a detail vertex is not finite";
        }
    }
    const dtPoly* polys = at<dtPoly>(data_, polysAt);
    const dtPolyDetail* details = at<dtPolyDetail>(data_, detailMeshesAt);
    const unsigned char* tris = data_ + detailTrisAt;
    for (int i = 0; i < h.polyCount; ++i) {
        const dtPoly& p = polys[i];
        // Bounding the corner count first keeps j inside the polygon's fixed-size corner and
        // neighbour arrays.
        if (p.vertCount < 3 || p.vertCount > DT_VERTS_PER_POLYGON || p.getType() != DT_POLYTYPE_GROUND) {
            return fmt::format("polygon {} is malformed", i);
        }
        for (int j = 0; j < p.vertCount; ++j) {
            // Zero means no neighbour and other values are a polygon index plus one, so with 5
            // polygons 5 is valid and 6 is not. An edge flagged DT_EXT_LINK holds no polygon
            // index, so it skips that test.
            const unsigned short nei = p.neis[j];
            if (p.verts[j] >= h.vertCount || (!(nei & DT_EXT_LINK) && nei > h.polyCount)) {
                return fmt::format("polygon {} points outside the tile", i);
            }
        }
        const dtPolyDetail& d = details[i];
        // Added in 64 bits, so a base near the 32-bit limit cannot wrap round to a small sum.
        if (std::uint64_t(d.vertBase) + d.vertCount > std::uint64_t(h.detailVertCount) ||
            std::uint64_t(d.triBase) + d.triCount > std::uint64_t(h.detailTriCount)) {
            return fmt::format("detail mesh {} points outside the tile", i);
        }
        for (unsigned t = 0; t < d.triCount; ++t) {
            const unsigned char* tri = tris + 4 * (std::uint64_t(d.triBase) + t);
            for (int k = 0; k < 3; ++k) {
                // Indices below p.vertCount name the polygon's own corners, later ones its detail
                // vertices: with 4 corners and 2 detail vertices, 0 to 5 are valid. The fourth
                // byte of each triangle is flags, not an index.
                if (tri[k] >= p.vertCount + d.vertCount) {
                    return fmt::format("detail triangle of polygon {} points outside the tile", i);
                }
            }
        }
    }
    const dtBVNode* nodes = at<dtBVNode>(data_, bvTreeAt);
    for (int i = 0; i < h.bvNodeCount; ++i) {
        // A leaf holds a polygon index, an inner node the negated number of nodes to skip. At node
        // 3 of 10, -7 lands just past the end and is allowed, -8 is not. The 64-bit negation also
        // copes with the lowest int.
        if (nodes[i].i >= h.polyCount || (nodes[i].i < 0 && -std::int64_t(nodes[i].i) > h.bvNodeCount - i)) {
            return fmt::format("bounding volume node {} points outside the tile", i);
        }
    }
    return {};
}

}  // namespace salvo
