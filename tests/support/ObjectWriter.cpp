/*
 * Builds the chunk bodies and whole IFF files of game objects for tests, and mounts them. Small
 * functions each write one chunk's bytes with ByteWriter in a fixed field order. fixed24_8 turns
 * doubles into the 24.8 values many of those chunks store. Higher builders nest the chunks with
 * IffWriter into JETP, MISS and REAL forms and into POLY shapes, which meshPoly and blocksPoly
 * generate from geometry. mountObjectArchive mounts a TRE and sets the objects folder to the
 * prefix objectPath uses.
 */
#include "support/ObjectWriter.h"

#include "data/AssetManager.h"

#include "support/ByteWriter.h"
#include "support/DclWriter.h"
#include "support/IffWriter.h"
#include "support/LzwWriter.h"
#include "support/MountedData.h"
#include "support/PakWriter.h"

#include <cmath>

namespace vftest {

// Flooring keeps negative values right: -1.5 floors to -2 with fraction 128, giving -2 * 256 + 128
// = -384. Shifting the whole part as unsigned keeps a negative shift well defined before it is
// cast back.
int32_t fixed24_8(double value)
{
    const double whole = std::floor(value);
    const int32_t fraction = static_cast<int32_t>(std::lround((value - whole) * 255.0));
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<int32_t>(whole)) << 8) + fraction;
}

namespace objfile {

namespace {

// Returned by value so each texture builder can append its own marker and payload after the shared
// name, width and height.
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
    // Each coordinate becomes 24.8 fixed point, so vertRaw alone decides the byte layout for both
    // entry points.
    for (const auto& v : abc) raw.push_back({fixed24_8(v[0]), fixed24_8(v[1]), fixed24_8(v[2])});
    return vertRaw(raw);
}

Bytes vertRaw(const std::vector<std::array<int32_t, 3>>& abc)
{
    ByteWriter w;
    // Each vertex takes 12 bytes, and no count precedes them.
    for (const auto& v : abc) w.i32le(v[0]).i32le(v[1]).i32le(v[2]);
    return w.take();
}

Bytes level(uint32_t distance, const std::vector<uint16_t>& faceIds)
{
    ByteWriter w;
    // The distance comes first, then 2 bytes per face id: level(1000, {0, 2}) is 8 bytes long.
    w.u32le(distance);
    for (uint16_t id : faceIds) w.u16le(id);
    return w.take();
}

Bytes triangleFaces(const std::vector<Triangle>& faces)
{
    ByteWriter w;
    // Each triangle is 8 bytes: style and colour bytes, then three 16-bit vertex indices.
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
        // A quad is 10 bytes: style, colour and four 16-bit vertex indices.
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
        // Face, texture and the six coordinates each take one byte, 8 bytes per map.
        for (uint8_t v : m.uv) w.u8(v);
    }
    return w.take();
}

Bytes maps(const std::vector<Map>& maps, uint8_t highBytes)
{
    ByteWriter w;
    for (const Map& m : maps) {
        w.u16le(m.face).u16le(m.texture);
        // The same fields at 16 bits each, 16 bytes per map. Every coordinate gets highBytes as
        // its upper byte, so highBytes 1 turns 63 into 0x013F.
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
    // The LZ form puts the two-letter marker between the header and the LZW stream of the pixels.
    return imageHeader(name, width, height).str("LZ").bytes(LzwWriter::encode(pixels)).take();
}

Bytes txmpPacked(const std::string& name, int16_t width, int16_t height, const Bytes& rows)
{
    // The same header, then the marker P+ and the DCL-compressed rows in place of raw pixels.
    return imageHeader(name, width, height).str("P+").bytes(DclWriter::compress(rows)).take();
}

Bytes txmaRaw(const std::string& name, int16_t width, int16_t height, uint16_t frames, const Bytes& pixels)
{
    return imageHeader(name, width, height).u16le(frames).bytes(pixels).take();
}

Bytes txmaLz(const std::string& name, int16_t width, int16_t height, uint16_t frames, const Bytes& pixels)
{
    // Unlike the still LZ form, the animated one writes a zero 16-bit word after the marker,
    // before the LZW stream.
    return imageHeader(name, width, height).u16le(frames).str("LZ").u16le(0).bytes(LzwWriter::encode(pixels)).take();
}

Bytes txmaChain(const std::string& name, int16_t width, int16_t height, uint16_t frames,
                const std::vector<Bytes>& frameRows, const std::string& lastMarker)
{
    ByteWriter w = imageHeader(name, width, height);
    w.u16le(frames).str("P+");
    // Each frame is DCL-compressed on its own and written as its 16-bit length and data, then a
    // 2-byte marker. The marker is P+ between frames and lastMarker after the last frame, so a
    // test can end the chain with any marker. With no frames, only the header, the frame count and
    // the first P+ are written.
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
    // Entry i of the PAK is the shape of images[i].
    for (const RleImage& image : images) pak.plain(encodeRleShape(image));
    return pak.build();
}

Bytes name8(const std::string& name)
{
    return ByteWriter().fixed(name, 8).take();
}

Bytes expl(const std::string& name, int16_t valueA, int16_t valueB)
{
    return ByteWriter().fixed(name, 8).i16le(valueA).i16le(valueB).take();
}

Bytes dest(const std::string& name)
{
    return name8(name);
}

Bytes chld(const std::vector<Child>& children)
{
    ByteWriter w;
    for (const Child& c : children) {
        w.fixed(c.name, 8).i32le(c.o1).i32le(c.o2).i32le(c.o3);
        // The 12 trailing bytes count up from extra, wrapping at 256: a child with extra 1 ends in
        // the bytes 1 to 12.
        for (int i = 0; i < 12; ++i) w.u8(uint8_t(c.extra + i));
    }
    return w.take();
}

Bytes sysm(int16_t total, const std::vector<SystemPoints>& records)
{
    ByteWriter w;
    w.i16le(total);
    // A 16-bit total, then 18 bytes per record: the 16-bit points and two 8-byte names.
    for (const SystemPoints& r : records) w.u16le(r.points).fixed(r.system, 8).fixed(r.section, 8);
    return w.take();
}

Bytes damageTable(const std::vector<Bytes>& sysmChunks)
{
    IffWriter body;
    for (const Bytes& chunk : sysmChunks) body.chunk("SYSM", chunk);
    // Only the chunk sequence is returned; callers wrap it as FORM DAMG themselves.
    return body.take();
}

Bytes jinf(uint8_t classByte)
{
    // Only the class byte varies; the other five bytes are the same for every object.
    return ByteWriter().u8(7).i16le(-3).i16le(300).u8(classByte).take();
}

Bytes toff(int16_t a, int16_t b, int16_t c, int16_t d)
{
    return ByteWriter().i16le(a).i16le(b).i16le(c).i16le(d).take();
}

Bytes land(int16_t speed, uint32_t value, int16_t aim, int16_t steps)
{
    return ByteWriter().i16le(speed).u32le(value).i16le(aim).i16le(steps).take();
}

Bytes ckpt(const std::string& cockpit)
{
    // The first field is always COCKPIT in 10 bytes and the second UNUSED in 8, with the cockpit
    // name last.
    return ByteWriter().fixed("COCKPIT", 10).fixed("UNUSED", 8).fixed(cockpit, 8).take();
}

Bytes dynm(int32_t mass)
{
    // The mass goes into the three bytes after a lead byte 0x11, so only its low 24 bits are kept.
    return ByteWriter().u8(0x11).u24le(static_cast<uint32_t>(mass)).take();
}

Bytes thrsShort(int32_t thrust, uint8_t a, uint8_t b, std::optional<uint8_t> limit)
{
    ByteWriter w;
    w.u8(0).u24le(static_cast<uint32_t>(thrust)).u8(a).u8(b);
    // The limit byte is optional, so the chunk is 6 or 7 bytes long and a test can write both
    // lengths.
    if (limit) w.u8(*limit);
    return w.take();
}

Bytes thrsLong(int32_t thrust)
{
    // 19 bytes, with the thrust at bytes 5 to 7 between filler runs.
    return ByteWriter().fill(5, 0x22).u24le(static_cast<uint32_t>(thrust)).fill(11, 0x33).take();
}

Bytes jdyn(uint8_t seed)
{
    ByteWriter w;
    // Every field, fixed-point, byte or 16-bit, is offset by seed, so two objects built with
    // different seeds differ in each one. The record is 73 bytes long.
    auto fixed = [&](double v) { w.i32le(fixed24_8(v + seed)); };
    fixed(1000.5);                                    // 0: added mass
    for (int i = 0; i < 5; ++i) fixed(1.0 + i);       // 4..20
    fixed(30.0);                                      // 24
    fixed(40.0);                                      // 28
    w.u8(uint8_t(15 + seed)).u8(uint8_t(2 + seed)).u8(uint8_t(5 + seed));  // 32..34
    fixed(6.0);                                       // 35
    fixed(7.0);                                       // 39
    w.u8(uint8_t(43 + seed)).u8(uint8_t(44 + seed)).u8(uint8_t(45 + seed));  // 43..45
    fixed(46.0);                                      // 46
    fixed(0.5);                                       // 50
    fixed(54.0);                                      // 54
    w.u8(uint8_t(58 + seed)).u8(uint8_t(59 + seed)).u8(uint8_t(60 + seed));  // 58..60
    w.i16le(600 + seed).i16le(150 + seed).i16le(350 + seed);  // 61..65
    fixed(15000.0);                                   // 67
    w.u8(uint8_t(71 + seed)).u8(uint8_t(72 + seed));  // 71, 72
    return w.take();
}

Bytes fixedValue(double value)
{
    // One 24.8 value as a 4-byte chunk body, as used for STBL and ATMO below.
    return ByteWriter().i32le(fixed24_8(value)).take();
}

Bytes jdynValues(const JdynValues& v)
{
    // The same 73-byte layout as jdyn, from named values. The slots at 35, 39, 43, 45, 71 and 72,
    // which JdynValues has no field for, are written as zero.
    ByteWriter w;
    auto fixed = [&](double x) { w.i32le(fixed24_8(x)); };
    fixed(v.fuelCapacity);                                              // 0
    for (double x : {v.fuelFlow, v.airbrakeDrag, v.gearDrag, v.rollingFriction, v.brakeFriction}) fixed(x);  // 4..20
    fixed(v.rateLimit);                                                 // 24
    fixed(v.maxTurnRate);                                               // 28
    w.u8(v.stallAlpha).u8(v.wingIncidence).u8(v.flapLift);              // 32..34
    fixed(0.0);                                                         // 35
    fixed(0.0);                                                         // 39
    w.u8(0).u8(v.pitchRateLimit).u8(0);                                 // 43..45
    fixed(v.fullRollSpeed);                                             // 46
    fixed(v.inducedDragK);                                              // 50
    fixed(v.liftGain);                                                  // 54
    w.u8(v.pitchStickGain).u8(v.yawAuthority).u8(v.pitchLoadGain);      // 58..60
    w.i16le(v.maxSpeed).i16le(v.minSpeed).i16le(v.cornerSpeed);         // 61..65
    fixed(v.ceiling);                                                   // 67
    w.u8(0).u8(0);                                                      // 71, 72
    return w.take();
}

Bytes missData(int32_t first, int32_t second)
{
    // A leading zero, then two 24-bit values each followed by a fixed byte: 9 bytes in all.
    return ByteWriter().u8(0).u24le(static_cast<uint32_t>(first)).u8(0xAA).u24le(static_cast<uint32_t>(second)).u8(0xBB).take();
}

Bytes wpns(const std::vector<Weapon>& weapons)
{
    ByteWriter w;
    // 10 bytes per weapon: a signed count and an 8-byte name.
    for (const Weapon& weapon : weapons) w.i16le(weapon.count).fixed(weapon.name, 8);
    return w.take();
}

Bytes hpts(const std::vector<Point>& points)
{
    ByteWriter w;
    // 13 bytes per hardpoint: an id byte and three 32-bit offsets.
    for (const Point& p : points) w.u8(p.id).i32le(p.o1).i32le(p.o2).i32le(p.o3);
    return w.take();
}

Bytes wdat(int16_t damage, uint8_t weaponId, uint8_t seekerKind, int32_t range, uint8_t seed)
{
    // 22 bytes, where only damage, weapon id, seeker kind and range come from the caller; range
    // lands at byte 14. The other fields are constants or constants plus seed.
    return ByteWriter()
        .i16le(damage)
        .i16le(20 + seed)
        .u8(3 + seed)
        .u8(weaponId)
        .u8(2)
        .u8(1)
        .u8(seekerKind)
        .i32le(9000 + seed)
        .u8(13 + seed)
        .i32le(range)
        .i32le(512 + seed)
        .take();
}

Bytes bombData(uint8_t byte, int16_t value)
{
    // 5 bytes: the given byte, two 0xEE bytes, then the value.
    return ByteWriter().u8(byte).u8(0xEE).u8(0xEE).i16le(value).take();
}

Bytes podData(const std::string& rocket, uint8_t count)
{
    return ByteWriter().fixed(rocket, 8).u8(count).take();
}

Bytes swpnData(int32_t rounds, const std::string& weapon)
{
    // 33 bytes: rounds at the start and the weapon name at bytes 21 to 28, with constants
    // everywhere else.
    return ByteWriter()
        .i32le(rounds)
        .i32le(4000)
        .i32le(8000)
        .i16le(12)
        .i16le(14)
        .i16le(-16)
        .u8(18)
        .i16le(19)
        .fixed(weapon, 8)
        .i32le(-29)
        .take();
}

Bytes aircraftObjt(const std::string& explosion, const std::string& destroyedName, const std::string& child,
                   const std::vector<Weapon>& weapons, const Bytes& dynamicsBody,
                   const std::vector<Point>& hardpoints)
{
    IffWriter dynamics;
    // An empty dynamicsBody selects a default DYNM, THRS and JDYN set, with jdyn at its default
    // seed. Otherwise the given bytes become the form's body as they are, so a test can supply any
    // chunk mix.
    if (dynamicsBody.empty())
        dynamics.chunk("DYNM", dynm(9000)).chunk("THRS", thrsShort(50000, 128, 64, 110)).chunk("JDYN", jdyn());
    else
        dynamics.raw(dynamicsBody);
    IffWriter weap;
    weap.chunk("WPNS", wpns(weapons))
        .chunk("HPTS", hpts(hardpoints.empty() ? std::vector<Point>{{1, 250, 500, 750}, {2, -250, 500, 750}}
                                                : hardpoints))
        .form("DAMG", damageTable({sysm(100, {{30, "ENGINE", "FUSELAGE"}, {12, "FLAPS", "RWING"}})}));
    IffWriter jetp;
    // Chunks follow this order, with DYNM and WEAP as nested forms; the DAMG, SIGN, TRGT and SMOK
    // bodies are literal bytes.
    jetp.chunk("EXPL", expl(explosion, 5, 6))
        .chunk("DEST", dest(destroyedName))
        .chunk("CHLD", chld({{child, 250, 500, 750, 1}}))
        .chunk("JINF", jinf(3))
        .chunk("DAMG", Bytes{40})
        .chunk("SIGN", Bytes{1, 2, 3})
        .chunk("TRGT", Bytes{1})
        .chunk("TOFF", toff(25, 160, 35, 9))
        .chunk("LAND", land(210, 110, 7, 21))
        .form("DYNM", dynamics)
        .form("WEAP", weap)
        .chunk("CKPT", ckpt("f16ckpt"))
        .chunk("SMOK", Bytes{0});
    return IffWriter().form("JETP", jetp).take();
}

Bytes flyingAircraftObjt(const std::string& explosion, const std::string& destroyedName,
                         const std::vector<Weapon>& weapons, const std::vector<Point>& hardpoints, uint8_t jetInfo)
{
    // Only the named JdynValues are set and the rest keep their defaults. STBL and ATMO chunks are
    // added, which aircraftObjt does not write.
    JdynValues jdyn;
    jdyn.liftGain = 1.0;
    jdyn.fuelFlow = 0.0;
    jdyn.rollingFriction = 35.0;
    jdyn.brakeFriction = 70.0;
    jdyn.maxSpeed = 300;
    jdyn.minSpeed = 60;
    jdyn.cornerSpeed = 200;
    IffWriter dynamics;
    dynamics.chunk("DYNM", dynm(9000))
        .chunk("STBL", fixedValue(2.0))
        .chunk("ATMO", fixedValue(3.0))
        .chunk("THRS", thrsShort(100000, 179, 128, 231))
        .chunk("JDYN", jdynValues(jdyn));
    IffWriter weap;
    // Without weapons, WPNS and HPTS are both left out, hardpoints is ignored and WEAP holds only
    // DAMG.
    if (!weapons.empty()) weap.chunk("WPNS", wpns(weapons)).chunk("HPTS", hpts(hardpoints));
    weap.form("DAMG", damageTable({sysm(100, {{30, "ENGINE", "FUSELAGE"}, {12, "FLAPS", "RWING"}})}));
    IffWriter jetp;
    // Compared with aircraftObjt, there is no CHLD, SIGN, CKPT or SMOK chunk.
    jetp.chunk("EXPL", expl(explosion, 5, 6))
        .chunk("DEST", dest(destroyedName))
        .chunk("JINF", jinf(jetInfo))
        .chunk("DAMG", Bytes{40})
        .chunk("TRGT", Bytes{1})
        .chunk("TOFF", toff(10, 80, 10, 8))
        .chunk("LAND", land(80, 100, 6, 20))
        .form("DYNM", dynamics)
        .form("WEAP", weap);
    return IffWriter().form("JETP", jetp).take();
}

Bytes missileObjt(const std::string& explosion)
{
    IffWriter miss;
    // WDAT comes first, then the nested DYNM form, then EXPL, written with only the explosion
    // name.
    miss.chunk("WDAT", wdat(80, 7, 3, 12000))
        .form("DYNM", IffWriter().chunk("DYNM", dynm(85)).chunk("MISS", missData(900, 40)))
        .chunk("EXPL", expl(explosion));
    return IffWriter().form("MISS", miss).take();
}

Bytes planformPoly()
{
    IffWriter poly;
    // One triangle over vertices 0, 1 and 2, and one detail level at distance 0 that lists face 0.
    // Only the body is returned, with no POLY form around it.
    poly.chunk("VERT", vert({{-2, 0, 0}, {2, 2, 0}, {2, -2, 0}}))
        .form("DETA", IffWriter().chunk("LVL0", level(0, {0})))
        .form("TRIS", IffWriter().chunk("FACE", triangleFaces({{1, 1, 0, 1, 2}})));
    return poly.take();
}

Bytes realFile(const Bytes& apprBody, const Bytes& objtBody)
{
    IffWriter real;
    // A part left empty is left out of REAL, so a file can hold only APPR or only OBJT.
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
    // The rim has one point more than there are triangles, so fan triangle i uses the centre and
    // rim points i + 1 and i + 2. With 3 triangles there are 4 rim points and 5 vertices.
    const size_t rim = triangles + 1;
    for (size_t i = 0; i < rim; ++i) {
        const double angle = 6.283185307179586 * double(i) / double(rim);
        points.push_back({10.0 * std::sin(angle), 10.0 * std::cos(angle), 2.0 * std::sin(3.0 * angle)});
    }
    std::vector<Triangle> faces;
    std::vector<Map> uv;
    for (size_t i = 0; i < triangles; ++i) {
        // Colours cycle from 1 to 250 and indices wrap at 65536, so large counts still fit the
        // byte and 16-bit fields.
        faces.push_back({1, uint8_t(i % 250 + 1), 0, uint16_t((i + 1) % 65536), uint16_t((i + 2) % 65536)});
        // Every face maps the same corner coordinates onto texture i mod textureCount. With no
        // textures, no MAPS chunk is written.
        if (textureCount != 0) uv.push_back({uint16_t(i), uint16_t(i % textureCount), {0, 0, 63, 0, 63, 63}});
    }
    IffWriter deta;
    for (size_t k = 0; k < levels; ++k) {
        std::vector<uint16_t> ids;
        // Level k keeps every 2^k-th face. With 8 triangles, level 0 holds all 8, level 1 faces 0,
        // 2, 4 and 6, and level 2 faces 0 and 4.
        for (size_t f = 0; f < triangles; f += size_t{1} << k) ids.push_back(uint16_t(f));
        // Chunk names cycle LVL0 to LVL3, so a fifth level is named LVL0 again; distances step by
        // 1000.
        deta.chunk("LVL" + std::to_string(k % 4), level(uint32_t(1000 * k), ids));
    }
    IffWriter tris;
    tris.chunk("FACE", triangleFaces(faces));
    if (!uv.empty()) tris.chunk("MAPS", maps(uv));
    IffWriter poly;
    poly.chunk("VERT", vert(points)).form("DETA", deta).form("TRIS", tris);
    // The TXMS form comes after TRIS and is filled by mixedTextures, so raw, LZ and packed
    // textures all appear once the count reaches 3.
    if (textureCount != 0) poly.form("TXMS", mixedTextures(textureCount));
    return poly.take();
}

Bytes blocksPoly(const std::vector<ShapeBlock>& blocks)
{
    // Per face its outward normal n and two axes with t1 x t2 = n; the
    // corners c + t1 - t2, c - t1 - t2, c - t1 + t2, c + t1 + t2 make
    // (A - B) x (C - B) point along n.
    struct Side {
        std::array<double, 3> n, t1, t2;
    };
    const Side sides[6] = {
        {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}},  {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}}, {{0, 1, 0}, {0, 0, 1}, {1, 0, 0}},
        {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}}, {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},  {{0, 0, -1}, {0, 1, 0}, {1, 0, 0}},
    };
    std::vector<std::array<double, 3>> points;
    std::vector<Quad> faces;
    std::vector<Attr> attributes;
    std::vector<uint16_t> ids;
    for (const ShapeBlock& block : blocks) {
        const std::array<double, 3> centre{block.x, block.y, block.z};
        const std::array<double, 3> half{block.halfX, block.halfY, block.halfZ};
        for (const Side& side : sides) {
            Quad quad;
            quad.style = 1;
            quad.colour = static_cast<uint8_t>(block.colour + 1);
            const double signs[4][2] = {{1, -1}, {-1, -1}, {-1, 1}, {1, 1}};
            for (int k = 0; k < 4; ++k) {
                std::array<double, 3> p{};
                for (int i = 0; i < 3; ++i)
                    p[i] = centre[i] + (side.n[i] + signs[k][0] * side.t1[i] + signs[k][1] * side.t2[i]) * half[i];
                // Every quad gets four new vertices, with no sharing between neighbouring faces,
                // so each block adds 24 vertices and 6 faces.
                quad.v[k] = static_cast<uint16_t>(points.size());
                // Stored as (z, x, y).
                points.push_back({p[2], p[0], p[1]});
            }
            const auto id = static_cast<uint16_t>(faces.size());
            faces.push_back(quad);
            // Every face gets a 'Q' ATTR record and a place in LVL0, so the single detail level
            // lists every face of every block.
            attributes.push_back({id, 'Q'});
            ids.push_back(id);
        }
    }
    IffWriter deta;
    deta.chunk("LVL0", level(0, ids));
    IffWriter quads;
    quads.chunk("FACE", quadFaces(faces));
    IffWriter poly;
    poly.chunk("VERT", vert(points)).form("DETA", deta).form("QUAD", quads).chunk("ATTR", attr(attributes));
    return poly.take();
}

Bytes cubePoly(uint8_t colour)
{
    // Half sizes of 1 give a cube with edges of 2, centred at the origin.
    return blocksPoly({{0, 0, 0, 1, 1, 1, colour}});
}

Bytes mixedTextures(size_t count)
{
    IffWriter all;
    for (size_t i = 0; i < count; ++i) {
        const std::string name = "TEX" + std::to_string(i);
        const Bytes pixels = patternPixels(64, 64, uint8_t(i));
        // Storage cycles with i mod 3, so 4 textures give TEX0 raw, TEX1 LZ, TEX2 packed and TEX3
        // raw, all 64 by 64.
        switch (i % 3) {
        case 0: all.chunk("TXMP", txmpRaw(name, 64, 64, pixels)); break;
        case 1: all.chunk("TXMP", txmpLz(name, 64, 64, pixels)); break;
        // The packed form is given only the first 32 rows, 2048 bytes, of the pattern.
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

std::string objectPath(const std::string& name)
{
    // objectPath of F16 gives the same prefix that mountObjectArchive sets, followed by F16.IFF.
    return "..\\..\\DATA\\OBJECTS\\" + name + ".IFF";
}

void mountObjectArchive(const TempDir& dir, const TreWriter& tre)
{
    mountArchive(dir, tre, "OBJECTS");
    // Set after the mount, to the same prefix objectPath puts before each name; MountedData saves
    // the previous folder before this runs.
    AssetManager::instance()->objectsFolder = "..\\..\\DATA\\OBJECTS\\";
}

} // namespace objfile

} // namespace vftest
