/*
 * Packs each vertex and triangle into bytes as it is added and counts them. build() writes a
 * header from the override or the true count, then the vertex and triangle bytes, the index list
 * and the grid. placementList separately encodes placement records behind a 16-bit count.
 */
#include "support/MeshWriter.h"

#include "support/ByteWriter.h"

namespace vftest {

MeshWriter& MeshWriter::vertex(int32_t x, int32_t y, int32_t altitude, uint8_t extra, uint8_t fraction)
{
    ByteWriter w;
    // Shifting by 8 makes each whole-metre value 24.8 fixed point, with `fraction` in the low
    // byte, so x = 3 with fraction 128 gives 0x380. The shift is done on the unsigned value, so -1
    // becomes 0xFFFFFF00 | fraction.
    for (int32_t v : {x, y, altitude}) w.i32le(static_cast<int32_t>(static_cast<uint32_t>(v) << 8 | fraction));
    w.u8(extra);
    vertices_.insert(vertices_.end(), w.data().begin(), w.data().end());
    ++vertexCount_;
    return *this;
}

MeshWriter& MeshWriter::triangle(const Triangle& t)
{
    ByteWriter w;
    // The fields take 1 + 2 + 2 + 2 + 1 + 2 bytes, and the six uv bytes after them make the
    // 16-byte triangle.
    w.u8(t.leadByte).u16le(t.a).u16le(t.b).u16le(t.c).u8(t.midByte).u16le(t.material);
    for (uint8_t uv : t.uv) w.u8(uv);
    triangles_.insert(triangles_.end(), w.data().begin(), w.data().end());
    ++triangleCount_;
    return *this;
}

MeshWriter& MeshWriter::indexList(const std::vector<uint16_t>& values)
{
    indexList_ = values;
    return *this;
}

MeshWriter& MeshWriter::grid(uint16_t side, const std::vector<uint16_t>& cells)
{
    gridSide_ = side;
    grid_ = cells;
    return *this;
}

MeshWriter& MeshWriter::vertexCount(uint16_t n) { nv_ = n; return *this; }
MeshWriter& MeshWriter::triangleCount(uint16_t n) { nt_ = n; return *this; }
MeshWriter& MeshWriter::gridSide(uint16_t n) { g_ = n; return *this; }
MeshWriter& MeshWriter::indexCount(uint16_t n) { ni_ = n; return *this; }

std::vector<uint8_t> MeshWriter::build() const
{
    ByteWriter w;
    // Each count comes from its setter when one was called, so a header can disagree with the
    // data. True counts above 65535 wrap in the cast.
    w.u16le(nv_.value_or(static_cast<uint16_t>(vertexCount_)))
        .u16le(nt_.value_or(static_cast<uint16_t>(triangleCount_)))
        .u16le(g_.value_or(gridSide_))
        .u16le(ni_.value_or(static_cast<uint16_t>(indexList_.size())));
    w.bytes(vertices_).bytes(triangles_);
    // The index list comes before the grid. Nothing checks that `cells` holds side x side values.
    for (uint16_t v : indexList_) w.u16le(v);
    for (uint16_t v : grid_) w.u16le(v);
    return w.take();
}

std::vector<uint8_t> placementList(const std::vector<PlacementRecord>& records, std::optional<uint16_t> count)
{
    ByteWriter w;
    w.u16le(count.value_or(static_cast<uint16_t>(records.size())));
    for (const PlacementRecord& r : records) {
        w.fixed(r.name, 8);
        for (int i = 0; i < 5; ++i) w.u8(r.bytes[i]);
        w.fixed(r.secondName, 8);
        w.u8(r.bytes[5]).u8(r.bytes[6]);
        // Only the low 24 bits of each coordinate are kept, followed by `fourthByte`: -1 is
        // written as FF FF FF and then fourthByte.
        for (int32_t v : {r.x, r.y, r.altitude}) w.u24le(static_cast<uint32_t>(v) & 0xFFFFFF).u8(r.fourthByte);
        w.u8(r.bytes[7]).u8(r.bytes[8]);
        for (uint16_t v : r.values) w.u16le(v);
        // These 25 bytes of 0xEE complete the 70-byte record: 8 + 5 + 8 + 2 + 12 + 2 + 8 + 25.
        w.fill(25, 0xEE);
    }
    return w.take();
}

} // namespace vftest
