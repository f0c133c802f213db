#include "support/ObjectWriter.h"

#include "support/ByteWriter.h"
#include "support/DclWriter.h"
#include "support/IffWriter.h"
#include "support/LzwWriter.h"
#include "support/PakWriter.h"

#include <cmath>

namespace vftest {

int32_t fixed24_8(double value)
{
    const double whole = std::floor(value);
    const int32_t fraction = static_cast<int32_t>(std::lround((value - whole) * 255.0));
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<int32_t>(whole)) << 8) + fraction;
}

namespace objfile {

namespace {

ByteWriter imageHeader(const std::string& name, int16_t width, int16_t height)
{
    ByteWriter w;
    w.fixed(name, 8).i16le(width).i16le(height);
    return w;
}

} // namespace

Bytes vert(const std::vector<std::array<double, 3>>& abc)
{
    std::vector<std::array<int32_t, 3>> raw;
    for (const auto& v : abc) raw.push_back({fixed24_8(v[0]), fixed24_8(v[1]), fixed24_8(v[2])});
    return vertRaw(raw);
}

Bytes vertRaw(const std::vector<std::array<int32_t, 3>>& abc)
{
    ByteWriter w;
    for (const auto& v : abc) w.i32le(v[0]).i32le(v[1]).i32le(v[2]);
    return w.take();
}

Bytes level(uint32_t distance, const std::vector<uint16_t>& faceIds)
{
    ByteWriter w;
    w.u32le(distance);
    for (uint16_t id : faceIds) w.u16le(id);
    return w.take();
}

Bytes triangleFaces(const std::vector<Triangle>& faces)
{
    ByteWriter w;
    for (const Triangle& f : faces) w.u8(f.style).u8(f.colour).u16le(f.a).u16le(f.b).u16le(f.c);
    return w.take();
}

Bytes vtri(const std::vector<Vtri>& faces)
{
    ByteWriter w;
    for (const Vtri& f : faces)
        w.u8(f.style).u8(f.a).u8(f.b).u8(f.c).u8(f.colour).u8(f.extra1).u8(f.extra2).u8(f.doubleSided);
    return w.take();
}

Bytes quadFaces(const std::vector<Quad>& faces)
{
    ByteWriter w;
    for (const Quad& f : faces) {
        w.u8(f.style).u8(f.colour);
        for (uint16_t v : f.v) w.u16le(v);
    }
    return w.take();
}

Bytes attr(const std::vector<Attr>& records)
{
    ByteWriter w;
    for (const Attr& a : records)
        w.u16le(a.faceId).u8(static_cast<uint8_t>(a.type)).u8(a.extra).u8(a.doubleSided).fill(4, 0xEE);
    return w.take();
}

Bytes uvxy(const std::vector<Map>& maps)
{
    ByteWriter w;
    for (const Map& m : maps) {
        w.u8(m.face).u8(m.texture);
        for (uint8_t v : m.uv) w.u8(v);
    }
    return w.take();
}

Bytes maps(const std::vector<Map>& maps, uint8_t highBytes)
{
    ByteWriter w;
    for (const Map& m : maps) {
        w.u16le(m.face).u16le(m.texture);
        for (uint8_t v : m.uv) w.u16le(uint32_t{highBytes} << 8 | v);
    }
    return w.take();
}

Bytes txmpRaw(const std::string& name, int16_t width, int16_t height, const Bytes& pixels)
{
    return imageHeader(name, width, height).bytes(pixels).take();
}

Bytes txmpLz(const std::string& name, int16_t width, int16_t height, const Bytes& pixels)
{
    return imageHeader(name, width, height).str("LZ").bytes(LzwWriter::encode(pixels)).take();
}

Bytes txmpPacked(const std::string& name, int16_t width, int16_t height, const Bytes& rows)
{
    return imageHeader(name, width, height).str("P+").bytes(DclWriter::compress(rows)).take();
}

Bytes txmaRaw(const std::string& name, int16_t width, int16_t height, uint16_t frames, const Bytes& pixels)
{
    return imageHeader(name, width, height).u16le(frames).bytes(pixels).take();
}

Bytes txmaLz(const std::string& name, int16_t width, int16_t height, uint16_t frames, const Bytes& pixels)
{
    return imageHeader(name, width, height).u16le(frames).str("LZ").u16le(0).bytes(LzwWriter::encode(pixels)).take();
}

Bytes txmaChain(const std::string& name, int16_t width, int16_t height, uint16_t frames,
                const std::vector<Bytes>& frameRows, const std::string& lastMarker)
{
    ByteWriter w = imageHeader(name, width, height);
    w.u16le(frames).str("P+");
    for (size_t i = 0; i < frameRows.size(); ++i) {
        const Bytes packed = DclWriter::compress(frameRows[i]);
        w.u16le(static_cast<uint32_t>(packed.size())).bytes(packed);
        w.fixed(i + 1 < frameRows.size() ? "P+" : lastMarker, 2);
    }
    return w.take();
}

Bytes spriteShapes(const std::vector<RleImage>& images)
{
    PakWriter pak;
    for (const RleImage& image : images) pak.plain(encodeRleShape(image));
    return pak.build();
}

Bytes realFile(const Bytes& apprBody, const Bytes& objtBody)
{
    IffWriter real;
    if (!apprBody.empty()) real.form("APPR", apprBody);
    if (!objtBody.empty()) real.form("OBJT", objtBody);
    return IffWriter().form("REAL", real).take();
}

Bytes polyAppr(const Bytes& polyBody)
{
    return IffWriter().form("POLY", polyBody).take();
}

Bytes meshPoly(size_t triangles, size_t levels, size_t textureCount)
{
    // A fan: vertex 0 at the centre, the rim on a circle of radius 10 in the
    // model's x-z plane (stored as (a, b, c) = (z, x, y)), waving in y.
    std::vector<std::array<double, 3>> points{{0.0, 0.0, 0.0}};
    const size_t rim = triangles + 1;
    for (size_t i = 0; i < rim; ++i) {
        const double angle = 6.283185307179586 * double(i) / double(rim);
        points.push_back({10.0 * std::sin(angle), 10.0 * std::cos(angle), 2.0 * std::sin(3.0 * angle)});
    }
    std::vector<Triangle> faces;
    std::vector<Map> uv;
    for (size_t i = 0; i < triangles; ++i) {
        faces.push_back({1, uint8_t(i % 250 + 1), 0, uint16_t((i + 1) % 65536), uint16_t((i + 2) % 65536)});
        if (textureCount != 0) uv.push_back({uint16_t(i), uint16_t(i % textureCount), {0, 0, 63, 0, 63, 63}});
    }
    IffWriter deta;
    for (size_t k = 0; k < levels; ++k) {
        std::vector<uint16_t> ids;
        for (size_t f = 0; f < triangles; f += size_t{1} << k) ids.push_back(uint16_t(f));
        deta.chunk("LVL" + std::to_string(k % 4), level(uint32_t(1000 * k), ids));
    }
    IffWriter tris;
    tris.chunk("FACE", triangleFaces(faces));
    if (!uv.empty()) tris.chunk("MAPS", maps(uv));
    IffWriter poly;
    poly.chunk("VERT", vert(points)).form("DETA", deta).form("TRIS", tris);
    if (textureCount != 0) poly.form("TXMS", mixedTextures(textureCount));
    return poly.take();
}

Bytes mixedTextures(size_t count)
{
    IffWriter all;
    for (size_t i = 0; i < count; ++i) {
        const std::string name = "TEX" + std::to_string(i);
        const Bytes pixels = patternPixels(64, 64, uint8_t(i));
        switch (i % 3) {
        case 0: all.chunk("TXMP", txmpRaw(name, 64, 64, pixels)); break;
        case 1: all.chunk("TXMP", txmpLz(name, 64, 64, pixels)); break;
        default: all.chunk("TXMP", txmpPacked(name, 64, 64, Bytes(pixels.begin(), pixels.begin() + 64 * 32))); break;
        }
    }
    return all.take();
}

Bytes patternPixels(int width, int height, uint8_t seed)
{
    Bytes pixels(size_t(width) * size_t(height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) pixels[size_t(y) * width + x] = uint8_t((x * 7 + y * 31 + seed * 13) % 251);
    return pixels;
}

} // namespace objfile

} // namespace vftest
