#pragma once
#include "support/RleWriter.h"
#include "support/TempDir.h"
#include "support/TreWriter.h"

#include <array>
#include <optional>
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

// ---- Object chunks ----

// An 8-byte name field, NUL-padded, written as given (not upper-cased).
Bytes name8(const std::string& name);
Bytes expl(const std::string& name, int16_t valueA = 0, int16_t valueB = 0);
Bytes dest(const std::string& name);
struct Child {
    std::string name;
    int32_t o1 = 0, o2 = 0, o3 = 0;
    uint8_t extra = 0;  // the twelve extra bytes are extra, extra + 1, ...
};
Bytes chld(const std::vector<Child>& children);
struct SystemPoints {
    uint16_t points = 0;
    std::string system;
    std::string section;
};
Bytes sysm(int16_t total, const std::vector<SystemPoints>& records);
// A DAMG body of SYSM chunks (for FORM DAMG, or a DAMG chunk of 3 bytes or more).
Bytes damageTable(const std::vector<Bytes>& sysmChunks);
Bytes jinf(uint8_t classByte);
Bytes toff(int16_t a, int16_t b, int16_t c, int16_t d);
Bytes land(int16_t speed, uint32_t value, int16_t aim, int16_t steps);
Bytes ckpt(const std::string& cockpit);

// ---- Flight-model and weapon chunks ----

Bytes dynm(int32_t mass);                   // the 4-byte chunk: a skipped byte, then int24
Bytes thrsShort(int32_t thrust, uint8_t a, uint8_t b, std::optional<uint8_t> limit = std::nullopt);
Bytes thrsLong(int32_t thrust);             // 19 bytes, the thrust at offset 5
// JDYN: 73 bytes whose fields are filled from `seed` (every field distinct).
Bytes jdyn(uint8_t seed = 1);
Bytes missData(int32_t first, int32_t second);
// A 24.8 value alone: the body of STBL (stability gain) and ATMO (parasite drag).
Bytes fixedValue(double value);
// JDYN with every field as given (24.8 values round to 255ths).
struct JdynValues {
    double fuelCapacity = 3000.0;
    double fuelFlow = 0.0;
    double airbrakeDrag = 0.0;
    double gearDrag = 0.0;
    double rollingFriction = 0.0;
    double brakeFriction = 0.0;
    double rateLimit = 90.0;
    double maxTurnRate = 30.0;
    uint8_t stallAlpha = 20;
    uint8_t wingIncidence = 4;
    uint8_t flapLift = 0;
    uint8_t pitchRateLimit = 15;
    double fullRollSpeed = 100.0;
    double inducedDragK = 0.0;
    double liftGain = 0.0;
    uint8_t pitchStickGain = 15;
    uint8_t yawAuthority = 10;
    uint8_t pitchLoadGain = 7;
    int16_t maxSpeed = 600;
    int16_t minSpeed = 60;
    int16_t cornerSpeed = 200;
    double ceiling = 15000.0;
};
Bytes jdynValues(const JdynValues& v);
struct Weapon {
    int16_t count = 0;
    std::string name;
};
Bytes wpns(const std::vector<Weapon>& weapons);
struct Point {
    uint8_t id = 0;
    int32_t o1 = 0, o2 = 0, o3 = 0;
};
Bytes hpts(const std::vector<Point>& points);
// WDAT, 22 bytes: damage, weapon id, seeker kind, the range at offset 14,
// the rest from `seed`.
Bytes wdat(int16_t damage, uint8_t weaponId, uint8_t seekerKind, int32_t range, uint8_t seed = 0);
Bytes bombData(uint8_t byte, int16_t value);
Bytes podData(const std::string& rocket, uint8_t count);
Bytes swpnData(int32_t rounds, const std::string& weapon);

// ---- Whole objects ----

// The OBJT body of an aircraft: a JETP form with explosion `explosion`,
// destroyed state `destroyedName`, one child `child`, a dynamics form (mass
// 9000, short THRS, JDYN), a weapons form (`weapons`, two hardpoints and a
// damage table), hit points 40, take-off and landing values, signature,
// target byte 1 and cockpit "F16CKPT". A non-empty `dynamics` is the body of
// the dynamics form instead; a non-empty `hardpoints` replaces the two
// hardpoints.
Bytes aircraftObjt(const std::string& explosion, const std::string& destroyedName, const std::string& child,
                   const std::vector<Weapon>& weapons, const Bytes& dynamics = {},
                   const std::vector<Point>& hardpoints = {});
// The OBJT body of a missile with explosion `explosion`.
Bytes missileObjt(const std::string& explosion);
// The OBJT body of an aircraft that flies well on the real flight model, for
// computer pilots: about 250 m/s at full throttle, stalls below 60 m/s, takes
// off at 80 m/s after a roll of 10 m/s each second, lands at 80 m/s, slows
// by about 1 m/s each second on its wheels; 40 hit points; armed with
// `weapons` (count, weapon object name) on `hardpoints` when given; JINF
// byte `jetInfo` (a computer pilot chooses air targets from 6 up).
Bytes flyingAircraftObjt(const std::string& explosion, const std::string& destroyedName,
                         const std::vector<Weapon>& weapons = {}, const std::vector<Point>& hardpoints = {},
                         uint8_t jetInfo = 3);
// A triangle mesh whose level 0 touches the front and back of its box, so
// an aircraft made of it has a planform area (2.0).
Bytes planformPoly();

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

// A closed cube of side 2 centred on the model's origin, one level of
// detail, six quads of palette entry `colour` (stored as colour + 1, which is
// the entry the renderer draws a quad in) named by 'Q' face attributes, each
// with four vertices of its own and turned so that its front faces outward.
// The POLY body, for realFile(polyAppr(...)).
Bytes cubePoly(uint8_t colour);

// One solid block of a shape: its centre and half sizes in model units
// (x across, y up, z along), and its palette entry.
struct ShapeBlock {
    double x, y, z;
    double halfX, halfY, halfZ;
    uint8_t colour;
};
// The POLY body of blocks, each six outward quads turned as the cube's (the
// cube is the block of half size 1 at the origin), one level of detail.
Bytes blocksPoly(const std::vector<ShapeBlock>& blocks);

// The body of a FORM TXMS: `count` 64x64 textures (patternPixels) cycling
// through raw, "LZ" and "P+" TXMP chunks.
Bytes mixedTextures(size_t count);

// A picture of w x h indices in which every pixel differs from its
// neighbours (so row doubling and frame order show).
Bytes patternPixels(int width, int height, uint8_t seed);

// ---- Archives ----

// The path an object file is looked up by: the objects folder, the name, ".IFF".
std::string objectPath(const std::string& name);
// Mounts the archive, written into `dir`, in the process-wide asset manager
// with the objects folder set (under a file name of its own each time, since
// the manager keeps files by name for the whole run).
void mountObjectArchive(const TempDir& dir, const TreWriter& tre);

} // namespace objfile

} // namespace vftest
