#pragma once
#include "support/RleWriter.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace vftest {

using Bytes = std::vector<uint8_t>;

// A 24.8 value as object files store it: the whole part (rounded down) in the
// upper 24 bits, the fraction in 255ths in the low byte.
int32_t fixed24_8(double value);

// Writes the chunks of 3D object files (FORM REAL): each function gives one
// chunk's body (or a whole form's body); IffWriter nests them. The last
// functions put whole files together.
namespace objfile {

// ---- Appearance chunks ----

// VERT: vertices as the file stores them, (a, b, c); the reader makes (b, c, a).
Bytes vert(const std::vector<std::array<double, 3>>& abc);
// VERT with the 32-bit values written as given.
Bytes vertRaw(const std::vector<std::array<int32_t, 3>>& abc);
// LVLn: the distance, then the face ids.
Bytes level(uint32_t distance, const std::vector<uint16_t>& faceIds);

struct Triangle {
    uint8_t style = 0;
    uint8_t colour = 0;
    uint16_t a = 0, b = 0, c = 0;
};
struct Vtri {
    uint8_t style = 0;
    uint8_t a = 0, b = 0, c = 0;
    uint8_t colour = 0, extra1 = 0, extra2 = 0, doubleSided = 0;
};
struct Quad {
    uint8_t style = 0;
    uint8_t colour = 0;
    uint16_t v[4] = {};
};
struct Attr {
    uint16_t faceId = 0;
    char type = 'T';
    uint8_t extra = 0;
    uint8_t doubleSided = 0;
};
struct Map {
    uint16_t face = 0;     // triangle or quad index
    uint16_t texture = 0;
    std::vector<uint8_t> uv;  // (u, v) per corner: 6 or 8 values
};

Bytes triangleFaces(const std::vector<Triangle>& faces);  // FACE in TRIS
Bytes vtri(const std::vector<Vtri>& faces);
Bytes quadFaces(const std::vector<Quad>& faces);          // FACE in QUAD
Bytes attr(const std::vector<Attr>& records);
Bytes uvxy(const std::vector<Map>& maps);                 // byte fields
// MAPS in TRIS or QUAD: 16-bit fields; `highBytes` goes into the unused high byte of each u and v.
Bytes maps(const std::vector<Map>& maps, uint8_t highBytes = 0);

// ---- Textures ----

// TXMP: raw pixels, LZW behind "LZ", or the rows of a "P+" image (every
// second row of the picture, imploded).
Bytes txmpRaw(const std::string& name, int16_t width, int16_t height, const Bytes& pixels);
Bytes txmpLz(const std::string& name, int16_t width, int16_t height, const Bytes& pixels);
Bytes txmpPacked(const std::string& name, int16_t width, int16_t height, const Bytes& rows);
// TXMA: frame count, then raw frames, or "LZ", two unused bytes and the LZW
// stream of all frames, or a "P+" chain of imploded frames (each the packed
// rows of one frame), each followed by a marker: "P+" between frames and
// `lastMarker` after the last one.
Bytes txmaRaw(const std::string& name, int16_t width, int16_t height, uint16_t frames, const Bytes& pixels);
Bytes txmaLz(const std::string& name, int16_t width, int16_t height, uint16_t frames, const Bytes& pixels);
Bytes txmaChain(const std::string& name, int16_t width, int16_t height, uint16_t frames,
                const std::vector<Bytes>& frameRows, const std::string& lastMarker = "P+");

// SHAP: a PAK of RLE shapes.
Bytes spriteShapes(const std::vector<RleImage>& images);

// ---- Whole files ----

// FORM REAL { FORM APPR { apprBody }, FORM OBJT { objtBody } }; an empty body leaves its form out.
Bytes realFile(const Bytes& apprBody, const Bytes& objtBody = {});
// An APPR body holding one FORM POLY.
Bytes polyAppr(const Bytes& polyBody);

// A mesh with a known shape: `triangles` triangles over a fan of vertices,
// `levels` levels of detail (level k keeps every 2^k-th face), and
// `textureCount` textures (mixedTextures) mapped onto the triangles in turn.
// The POLY body, for realFile(polyAppr(...)).
Bytes meshPoly(size_t triangles, size_t levels, size_t textureCount = 0);

// The body of a FORM TXMS: `count` 64x64 textures (patternPixels) cycling
// through raw, "LZ" and "P+" TXMP chunks.
Bytes mixedTextures(size_t count);

// A picture of w x h indices in which every pixel differs from its
// neighbours (so row doubling and frame order show).
Bytes patternPixels(int width, int height, uint8_t seed);

} // namespace objfile

} // namespace vftest
