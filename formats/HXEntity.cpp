/*
 * Builds an HXEntity from an object file by walking its REAL form with tag-to-handler tables. The
 * APPR form fills the mesh: vertices, detail levels listing face ids, triangles, quads, their UV
 * maps, per-face attributes, textures and sprite frames, each appended to a shared list. The OBJT
 * form sets the entity's kind and reads its damage, flight-model, weapon and placement chunks.
 * Chunks that name other objects load them as child entities through loadNamedObject, which passes
 * the chain of files being read down each level to stop cycles and deep nesting. After the walk,
 * parse derives the bounding box, then the planform area, from the first detail level's faces.
 */
#include "formats/HXEntity.h"

#include "data/AssetManager.h"
#include "data/ByteStream.h"
#include "data/HXPalette.h"
#include "data/IffSaxLexer.h"
#include "data/RLEShape.h"
#include "data/ShapeSet.h"
#include "display/GlTexture.h"
#include "display/TextureImage.h"
#include "formats/LayoutChunks.h"
#include "formats/ObjectTextures.h"
#include "formats/SpriteFrames.h"
#include "formats/UpperCased.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <set>
#include <utility>

namespace {

// Record sizes in bytes. A vertex is three 4-byte 24.8 values (12). A triangle face is a style
// byte, a colour byte and three 16-bit indices (8). A VTRI record is a style byte, three byte
// indices and four more bytes (8). A UVXY record is two index bytes and three byte pairs (8).
constexpr size_t kVertexRecord = 12;
constexpr size_t kLevelHeader = 4;
constexpr size_t kTriangleFaceRecord = 8;
constexpr size_t kVtriRecord = 8;
constexpr size_t kUvxyRecord = 8;
// A triangle map is two 16-bit indices and three 16-bit pairs (2 + 2 + 12 = 16). A quad face is
// two bytes and four 16-bit indices (10). A quad map is two 16-bit indices and four 16-bit pairs
// (20). An attribute is a 16-bit face id, three bytes and four skipped bytes (9).
constexpr size_t kTriangleMapRecord = 16;
constexpr size_t kQuadFaceRecord = 10;
constexpr size_t kQuadMapRecord = 20;
constexpr size_t kAttrRecord = 9;

// Both overloads capture the object by pointer, so a handler is only good while that object lives.
// Every table here is used inside the walkForm call that receives it.
template <class Object>
IffChunkHandler bind(Object* object, void (Object::*handler)(const uint8_t*, size_t))
{
    return [object, handler](const uint8_t* data, size_t size) { (object->*handler)(data, size); };
}

template <class Object>
IffChunkHandler bind(Object* object, void (Object::*handler)(const IffChunk&))
{
    return [object, handler](const IffChunk& chunk) { (object->*handler)(chunk); };
}

// (u, v) pairs stored as bytes, or as 16-bit values of which only the low byte counts.
template <size_t Corners>
void readUv(ByteStream& s, uint8_t (&uv)[Corners][2], bool wide)
{
    // When wide is set, each value takes two bytes and keeps only its low byte, so a stored 0x0140
    // reads as 0x40.
    for (auto& pair : uv)
        for (uint8_t& value : pair) value = wide ? static_cast<uint8_t>(s.readUShort()) : s.readByte();
}

// How many whole records of `recordSize` bytes a chunk holds. In a file cut
// short the list ends with the last record that has a byte from the file:
// the zeros padding it up to the size it claims (up to 64 MB) are not
// records, and reading them as such would cost seconds and gigabytes.
size_t recordCount(const IffChunk& chunk, size_t recordSize)
{
    return chunk.recordBytesFromFile(recordSize) / recordSize;
}

// Each whole record of `recordSize` bytes, in order, from one stream; a last
// record cut short is left unread.
template <class ReadRecord>
void forEachRecord(const IffChunk& chunk, size_t recordSize, ReadRecord readRecord)
{
    // The stream covers the whole chunk, but the count comes from the bytes the file holds. Every
    // callback reads from this one stream, so records stay aligned only if each consumes exactly
    // recordSize bytes.
    ByteStream s(chunk.data, chunk.size);
    const size_t count = recordCount(chunk, recordSize);
    for (size_t i = 0; i < count; ++i) readRecord(s);
}

// An offset stored as three 32-bit values, kept in the order first, third, second.
void readOffset(ByteStream& s, int32_t (&offset)[3])
{
    // Example: stored 10, 20, 30 is kept as {10, 30, 20}.
    const int32_t o1 = s.readInt32();
    const int32_t o2 = s.readInt32();
    const int32_t o3 = s.readInt32();
    offset[0] = o1;
    offset[1] = o3;
    offset[2] = o2;
}

// The game palette the sprite frames are drawn through; all zero (every frame
// transparent) when the data has none.
HXPalette spritePalette(AssetManager* assets)
{
    HXPalette palette;
    palette.loadGamePalette(*assets);
    return palette;
}

} // namespace

// current() may give null here; assets() fills it in on first use.
HXEntity::HXEntity() : assetManager(AssetManager::current()) {}

HXEntity::~HXEntity()
{
    // Each animation frame is released explicitly before the vector drops its pointers.
    for (auto& frame : animationFrames) frame->release();
}

AssetManager* HXEntity::assets()
{
    // An entity made before the asset manager still finds it when it needs it.
    if (!assetManager) assetManager = AssetManager::instance();
    return assetManager;
}

void HXEntity::parse(const uint8_t* data, size_t size, const std::string& entityName)
{
    name = entityName;
    // Only a top-level REAL form is read. The box must come first: computePlanformArea uses its
    // front and back z. Both steps use detailLevels and jetDynamics as the walk left them.
    walkForm(IffChunk::whole(data, size), {{"REAL", bind(this, &HXEntity::parseRealForm)}});
    computeBoundingBox();
    computePlanformArea();
}

// ---- Appearance forms -------------------------------------------------------

void HXEntity::parseRealForm(const IffChunk& chunk)
{
    walkForm(chunk,
         {
             {"APPR", bind(this, &HXEntity::parseApprForm)},
             {"OBJT", bind(this, &HXEntity::parseObjtForm)},
             {"INFO", ignoreChunk},
         });
}

void HXEntity::parseApprForm(const IffChunk& chunk)
{
    walkForm(chunk,
         {
             {"POLY", bind(this, &HXEntity::parsePolyForm)},
             {"AFTB", bind(this, &HXEntity::parsePolyForm)},
             {"ANIM", bind(this, &HXEntity::parseAnimForm)},
         });
}

void HXEntity::parsePolyForm(const IffChunk& chunk)
{
    walkForm(chunk,
         {
             {"INFO", ignoreChunk},
             {"VERT", bind(this, &HXEntity::parseVert)},
             {"DETA", bind(this, &HXEntity::parseDetaForm)},
             {"TRIS", bind(this, &HXEntity::parseTrisForm)},
             {"QUAD", bind(this, &HXEntity::parseQuadForm)},
             {"ATTR", bind(this, &HXEntity::parseAttr)},
             {"TXMS", bind(this, &HXEntity::parseTxmsForm)},
             {"LNTH", ignoreChunk},
         });
}

void HXEntity::parseDetaForm(const IffChunk& chunk)
{
    const IffChunkHandler level = bind(this, &HXEntity::parseLevel);
    // All four levels share one handler and are appended in file order. So detailLevels.front() is
    // the first level in the file, and it is the only one the box and area use.
    walkForm(chunk, {{"LVL0", level}, {"LVL1", level}, {"LVL2", level}, {"LVL3", level}});
}

void HXEntity::parseTrisForm(const IffChunk& chunk)
{
    walkForm(chunk,
         {
             {"VTRI", bind(this, &HXEntity::parseVtri)},
             {"FACE", bind(this, &HXEntity::parseTriangleFaces)},
             {"TXMS", bind(this, &HXEntity::parseTxmsForm)},
             {"UVXY", bind(this, &HXEntity::parseUvxy)},
             {"MAPS", bind(this, &HXEntity::parseTriangleMaps)},
         });
}

void HXEntity::parseQuadForm(const IffChunk& chunk)
{
    walkForm(chunk,
         {
             {"FACE", bind(this, &HXEntity::parseQuadFaces)},
             {"MAPS", bind(this, &HXEntity::parseQuadMaps)},
         });
}

void HXEntity::parseTxmsForm(const IffChunk& chunk)
{
    walkForm(chunk,
         {
             {"INFO", ignoreChunk},
             {"TXMP", bind(this, &HXEntity::parseTxmp)},
             {"TXMA", bind(this, &HXEntity::parseTxma)},
         });
}

void HXEntity::parseAnimForm(const IffChunk& chunk)
{
    walkForm(chunk,
         {
             {"INFO", ignoreChunk},
             {"SEQU", ignoreChunk},
             {"SHAP", bind(this, &HXEntity::parseShap)},
         });
}

// ---- Appearance chunks ------------------------------------------------------
// A chunk holds whole records; bytes after the last one are ignored.

void HXEntity::parseVert(const IffChunk& chunk)
{
    const uint8_t* const data = chunk.data;
    const size_t size = chunk.size;
    ByteStream s(data, size);
    const size_t count = recordCount(chunk, kVertexRecord);
    vertices.reserve(vertices.size() + count);
    for (size_t i = 0; i < count; ++i) {
        const float a = s.readFixed24_8();
        const float b = s.readFixed24_8();
        const float c = s.readFixed24_8();
        // Stored as (a, b, c), each a 24.8 value, but the vector is built from (b, c, a). So
        // stored 1.0, 2.0, 3.0 becomes (2.0, 3.0, 1.0).
        vertices.emplace_back(b, c, a);
    }
}

void HXEntity::parseLevel(const IffChunk& chunk)
{
    const uint8_t* const data = chunk.data;
    const size_t size = chunk.size;
    // A chunk shorter than its 4-byte distance header adds no level.
    if (size < kLevelHeader) return;
    ByteStream s(data, size);
    DetailLevel level;
    level.distance = s.readUInt32();
    // Face ids are 16-bit and follow the header. A 14-byte chunk gives (14 - 4) / 2 = 5 ids, and
    // no level keeps more than DetailLevel::kMaxFaces.
    const size_t count = std::min(recordCount(chunk.part(kLevelHeader, size - kLevelHeader), 2), DetailLevel::kMaxFaces);
    level.faceIds.reserve(count);
    for (size_t i = 0; i < count; ++i) level.faceIds.push_back(s.readUShort());
    // faceCount matches the number of ids read; the box and area loops use it as their bound.
    level.faceCount = static_cast<uint16_t>(count);
    detailLevels.push_back(std::move(level));
}

void HXEntity::parseTriangleFaces(const IffChunk& chunk)
{
    // FACE and VTRI records append to the same triangles list, so their order of appearance fixes
    // the indices that face ordinals and raw face ids reach.
    forEachRecord(chunk, kTriangleFaceRecord, [&](ByteStream& s) {
        EntityTriangle t;
        t.style = s.readByte();
        t.colour = s.readByte();
        for (uint16_t& v : t.vertices) v = s.readUShort();
        triangles.push_back(t);
    });
}

void HXEntity::parseVtri(const IffChunk& chunk)
{
    forEachRecord(chunk, kVtriRecord, [&](ByteStream& s) {
        EntityTriangle t;
        t.style = s.readByte();
        // VTRI indices are single bytes, so they reach only vertices 0 to 255. Its colour follows
        // the vertices instead of preceding them.
        for (uint16_t& v : t.vertices) v = s.readByte();
        t.colour = s.readByte();
        t.extra1 = s.readByte();
        t.extra2 = s.readByte();
        t.doubleSided = s.readByte();
        triangles.push_back(t);
    });
}

void HXEntity::parseUvxy(const IffChunk& chunk)
{
    forEachRecord(chunk, kUvxyRecord, [&](ByteStream& s) {
        UvMap m;
        // UVXY stores indices and coordinates as bytes. The MAPS chunks below store both as 16-bit
        // values and keep only the low byte of each coordinate.
        m.triangleIndex = s.readByte();
        m.textureIndex = s.readByte();
        readUv(s, m.uv, false);
        uvMaps.push_back(m);
    });
}

void HXEntity::parseTriangleMaps(const IffChunk& chunk)
{
    forEachRecord(chunk, kTriangleMapRecord, [&](ByteStream& s) {
        UvMap m;
        m.triangleIndex = s.readUShort();
        m.textureIndex = s.readUShort();
        readUv(s, m.uv, true);
        uvMaps.push_back(m);
    });
}

void HXEntity::parseQuadFaces(const IffChunk& chunk)
{
    forEachRecord(chunk, kQuadFaceRecord, [&](ByteStream& s) {
        EntityQuad q;
        q.style = s.readByte();
        q.colour = s.readByte();
        for (uint16_t& v : q.vertices) v = s.readUShort();
        quads.push_back(q);
    });
}

void HXEntity::parseQuadMaps(const IffChunk& chunk)
{
    forEachRecord(chunk, kQuadMapRecord, [&](ByteStream& s) {
        QuadUvMap m;
        m.quadIndex = s.readUShort();
        m.textureIndex = s.readUShort();
        readUv(s, m.uv, true);
        quadUvMaps.push_back(m);
    });
}

void HXEntity::parseAttr(const IffChunk& chunk)
{
    // Records are numbered per type letter, from 0 again in every chunk.
    std::array<uint16_t, 256> next{};
    forEachRecord(chunk, kAttrRecord, [&](ByteStream& s) {
        const uint16_t faceId = s.readUShort();
        FaceAttribute a;
        a.type = s.readByte();
        a.extra = s.readByte();
        a.doubleSided = s.readByte();
        s.skip(4);
        a.ordinal = next[a.type]++;
        // A later record for the same face id replaces the earlier one.
        faceAttributes[faceId] = a;
    });
}

void HXEntity::parseTxmp(const IffChunk& chunk)
{
    // A texture that fails to read is not added, so the textures after it move up one place in the
    // list.
    if (std::unique_ptr<TextureImage> image = readStillTexture(chunk)) textures.push_back(std::move(image));
}

void HXEntity::parseTxma(const IffChunk& chunk)
{
    if (std::unique_ptr<TextureImage> image = readAnimatedTexture(chunk)) textures.push_back(std::move(image));
}

void HXEntity::parseShap(const IffChunk& chunk)
{
    // An empty chunk adds nothing, so the three lists below grow only together.
    if (chunk.size == 0) return;
    // Read again for every chunk: the frames take the palette of the moment.
    const HXPalette palette = spritePalette(assets());
    SpriteFrames frames = readSpriteFrames(chunk, palette.colors());
    for (auto& frame : frames.frames) animationFrames.push_back(std::move(frame));
    animationShapes.push_back(std::move(frames.shapeSet));
    // Each chunk adds one shape set and one source, kept in step so the same index reaches both.
    frameSources_.push_back(std::move(frames.source));
}

// ---- Faces, box and area ----------------------------------------------------

const EntityTriangle* HXEntity::triangleOfFace(uint16_t faceId) const
{
    // A face id without an attribute is used directly as a triangle index. With an attribute, only
    // a 'T' resolves, to its ordinal. Example: face 7 with no attribute gives triangles[7]; with a
    // 'T' attribute of ordinal 2 it gives triangles[2]; with a 'Q' attribute, null.
    size_t index = faceId;
    const auto it = faceAttributes.find(faceId);
    if (it != faceAttributes.end()) {
        if (it->second.type != 'T') return nullptr;
        index = it->second.ordinal;
    }
    return index < triangles.size() ? &triangles[index] : nullptr;
}

const EntityQuad* HXEntity::quadOfFace(uint16_t faceId) const
{
    const auto it = faceAttributes.find(faceId);
    // Quads are reached only through a 'Q' attribute; a raw face id never indexes quads.
    if (it == faceAttributes.end() || it->second.type != 'Q') return nullptr;
    return it->second.ordinal < quads.size() ? &quads[it->second.ordinal] : nullptr;
}

size_t HXEntity::faceVertices(uint16_t faceId, const Vector3* out[4]) const
{
    const uint16_t* indices = nullptr;
    size_t corners = 0;
    // Triangles are tried first, so a face id without an attribute is only ever looked up as a
    // triangle.
    if (const EntityTriangle* t = triangleOfFace(faceId)) {
        indices = t->vertices;
        corners = 3;
    } else if (const EntityQuad* q = quadOfFace(faceId)) {
        indices = q->vertices;
        corners = 4;
    }
    size_t found = 0;
    // out must have room for four pointers. Corner indices past the vertex list are skipped, so a
    // face may yield fewer corners than it has. A face that resolves to nothing yields 0.
    for (size_t i = 0; i < corners; ++i)
        if (indices[i] < vertices.size()) out[found++] = &vertices[indices[i]];
    return found;
}

void HXEntity::computeBoundingBox()
{
    const float highest = std::numeric_limits<float>::max();
    const float lowest = std::numeric_limits<float>::lowest();
    // The box starts inverted so the first corner sets every bound. With no vertices, no level or
    // no resolvable face, it stays inverted.
    boundingBox_ = {highest, highest, highest, lowest, lowest, lowest};
    if (vertices.empty() || detailLevels.empty()) return;

    const DetailLevel& level = detailLevels.front();
    for (size_t f = 0; f < level.faceCount; ++f) {
        const Vector3* corners[4];
        const size_t n = faceVertices(level.faceIds[f], corners);
        for (size_t i = 0; i < n; ++i) {
            const Vector3& v = *corners[i];
            boundingBox_.minX = std::min(boundingBox_.minX, v.x);
            boundingBox_.minY = std::min(boundingBox_.minY, v.y);
            boundingBox_.minZ = std::min(boundingBox_.minZ, v.z);
            boundingBox_.maxX = std::max(boundingBox_.maxX, v.x);
            boundingBox_.maxY = std::max(boundingBox_.maxY, v.y);
            boundingBox_.maxZ = std::max(boundingBox_.maxZ, v.z);
        }
    }
}

namespace {

using Point = std::pair<float, float>;

float cross(const Point& o, const Point& a, const Point& b)
{
    // The z of the 2D cross product of o→a and o→b. It is positive when o, a, b turn
    // counter-clockwise and 0 when they are collinear.
    return (a.first - o.first) * (b.second - o.second) - (a.second - o.second) * (b.first - o.first);
}

// Monotone chain over points sorted by x, then y; the hull without its
// closing repeat of the first point.
std::vector<Point> convexHull(const std::vector<Point>& points)
{
    std::vector<Point> hull;
    for (const Point& p : points) {
        while (hull.size() >= 2 && cross(hull[hull.size() - 2], hull.back(), p) <= 0.0f) hull.pop_back();
        hull.push_back(p);
    }
    // The upper pass may not pop into the lower hull: it always keeps the lower hull plus one
    // point.
    const size_t lowerLength = hull.size() + 1;
    // Starts at the second-to-last point, since the last one already ends the lower hull.
    for (size_t i = points.size() - 1; i-- > 0;) {
        const Point& p = points[i];
        while (hull.size() >= lowerLength && cross(hull[hull.size() - 2], hull.back(), p) <= 0.0f) hull.pop_back();
        hull.push_back(p);
    }
    // The upper pass ends by pushing the first point again; dropping it leaves each corner once.
    // Example: the square (0,0), (0,1), (1,0), (1,1) gives (0,0), (1,0), (1,1), (0,1).
    hull.pop_back();
    return hull;
}

} // namespace

void HXEntity::computePlanformArea()
{
    // Only entities with jet dynamics get an area; for others planformArea keeps its value.
    if (vertices.empty() || !jetDynamics || detailLevels.empty()) return;

    // Faces that touch the front or the back of the box, seen from above at half scale.
    const float frontZ = boundingBox_.minZ;
    const float backZ = boundingBox_.maxZ;
    std::set<Point> unique;
    const DetailLevel& level = detailLevels.front();
    for (size_t f = 0; f < level.faceCount; ++f) {
        const Vector3* corners[4];
        const size_t n = faceVertices(level.faceIds[f], corners);
        // Exact float equality with the box's z bounds holds for rim corners, because the box was
        // taken from these same vertices.
        const bool onRim = std::any_of(corners, corners + n, [&](const Vector3* v) { return v->z == frontZ || v->z == backZ; });
        if (!onRim) continue;
        // The set removes repeated points and yields them sorted by x, then y, which is the order
        // convexHull needs.
        for (size_t i = 0; i < n; ++i) unique.emplace(corners[i]->x * 0.5f, corners[i]->z * 0.5f);
    }
    // Fewer than three distinct points leave planformArea unchanged.
    if (unique.size() < 3) return;

    const std::vector<Point> points(unique.begin(), unique.end());
    const std::vector<Point> hull = convexHull(points);
    if (hull.size() < 3) return;
    // Shoelace sum over the hull. Example: the hull (0,0), (2,0), (2,2), (0,2) sums to 8, giving
    // an area of 4.
    float twice = 0.0f;
    for (size_t i = 0; i < hull.size(); ++i) {
        const Point& a = hull[i];
        const Point& b = hull[(i + 1) % hull.size()];
        twice += a.first * b.second - a.second * b.first;
    }
    planformArea = std::abs(twice) * 0.5f;
}


// ---- Object half: kinds and sub-forms ------------------------------------------

namespace {

constexpr size_t kNameField = 8;
constexpr size_t kChildRecord = 32;
// Record sizes in bytes. A SYSM entry is 2 for the points and two 8-byte names (18). A WPNS entry
// is 2 for the count and an 8-byte name (10). An HPTS entry is an id byte and three 4-byte offset
// values (13).
constexpr size_t kSysmRecord = 18;
constexpr size_t kWpnsRecord = 10;
constexpr size_t kHptsRecord = 13;

} // namespace

void HXEntity::parseObjtForm(const IffChunk& chunk)
{
    // Sub-forms that set the kind and read their body, and those that only set it.
    const auto reading = [this](uint32_t code, void (HXEntity::*handler)(const IffChunk&)) -> IffChunkHandler {
        return [this, code, handler](const IffChunk& body) {
            kind = code;
            (this->*handler)(body);
        };
    };
    const auto kindOnly = [this](uint32_t code) -> IffChunkHandler {
        return [this, code](const uint8_t*, size_t) { kind = code; };
    };
    walkForm(chunk,
         {
             {"INFO", ignoreChunk},
             {"EXTE", ignoreChunk},
             {"GRND", reading(kEntityGround, &HXEntity::parseGrndForm)},
             {"JETP", bind(this, &HXEntity::parseJetpForm)},
             {"ORNT", reading(kEntityOrnt, &HXEntity::parseOrntForm)},
             {"SWPN", reading(kEntityGroundWeapon, &HXEntity::parseSwpnForm)},
             {"AFTB", reading(kEntityAftb, &HXEntity::parseAftbForm)},
             {"MISS", reading(kEntityMissile, &HXEntity::parseMissForm)},
             {"BOMB", reading(kEntityBomb, &HXEntity::parseBombForm)},
             {"TRCR", reading(kEntityTracer, &HXEntity::parseTrcrForm)},
             {"PODR", reading(kEntityRocketPod, &HXEntity::parsePodrForm)},
             {"EXPL", kindOnly(kEntityExplosion)},
             {"OMOB", kindOnly(kEntityOmob)},
             {"DEBR", kindOnly(kEntityDebris)},
             {"SMKG", kindOnly(kEntitySmkg)},
             {"RNWY", kindOnly(kEntityRunway)},
         });
}

void HXEntity::parseJetpForm(const IffChunk& chunk)
{
    // JETP sets its own kind before reading, as the reading helper does for the others.
    kind = kEntityJet;
    walkForm(chunk,
         {
             {"EXPL", bind(this, &HXEntity::parseExpl)},
             {"DEST", bind(this, &HXEntity::parseDest)},
             {"CHLD", bind(this, &HXEntity::parseChld)},
             {"JINF", bind(this, &HXEntity::parseJinf)},
             {"DAMG", bind(this, &HXEntity::parseDamg)},
             {"SIGN", bind(this, &HXEntity::parseSign)},
             {"TRGT", bind(this, &HXEntity::parseTrgt)},
             {"TOFF", bind(this, &HXEntity::parseToff)},
             {"LAND", bind(this, &HXEntity::parseLand)},
             {"DYNM", bind(this, &HXEntity::parseAircraftDynamics)},
             {"WEAP", bind(this, &HXEntity::parseWeapForm)},
             {"CKPT", bind(this, &HXEntity::parseCkpt)},
             {"DEBR", ignoreChunk},
             {"SMOK", ignoreChunk},
             {"EJEC", ignoreChunk},
             {"CTRL", ignoreChunk},
         });
}

void HXEntity::parseGrndForm(const IffChunk& chunk)
{
    walkForm(chunk,
         {
             {"EXPL", bind(this, &HXEntity::parseExpl)},
             {"DEST", bind(this, &HXEntity::parseDest)},
             {"DAMG", bind(this, &HXEntity::parseDamg)},
             {"TRGT", bind(this, &HXEntity::parseTrgt)},
             {"DYNM", bind(this, &HXEntity::parseAircraftDynamics)},
             {"DEBR", ignoreChunk},
         });
}

void HXEntity::parseOrntForm(const IffChunk& chunk)
{
    walkForm(chunk,
         {
             {"EXPL", bind(this, &HXEntity::parseExpl)},
             {"DEST", bind(this, &HXEntity::parseDest)},
             {"DAMG", bind(this, &HXEntity::parseDamg)},
             {"TRGT", bind(this, &HXEntity::parseTrgt)},
             {"SIGN", bind(this, &HXEntity::parseSign)},
             {"DEBR", ignoreChunk},
         });
}

void HXEntity::parseSwpnForm(const IffChunk& chunk)
{
    walkForm(chunk,
         {
             {"EXPL", bind(this, &HXEntity::parseExpl)},
             {"DEST", bind(this, &HXEntity::parseDest)},
             {"DAMG", bind(this, &HXEntity::parseDamg)},
             {"SIGN", bind(this, &HXEntity::parseSign)},
             {"TRGT", bind(this, &HXEntity::parseTrgt)},
             {"DATA", bind(this, &HXEntity::parseSwpnData)},
             {"DEBR", ignoreChunk},
             {"DYNM", ignoreChunk},
             {"ALGN", ignoreChunk},
         });
}

void HXEntity::parseAftbForm(const IffChunk& chunk)
{
    // Its appearance goes into the entity's own mesh.
    const IffChunkHandler appearance = [this](const IffChunk& c) {
        // The afterburner's AFTB appearance goes through parsePolyForm, so it is appended to the
        // entity's own vertex and face lists.
        walkForm(c, {{"AFTB", bind(this, &HXEntity::parsePolyForm)}});
    };
    walkForm(chunk, {{"APPR", appearance}, {"EXTE", ignoreChunk}});
}

void HXEntity::parseMissForm(const IffChunk& chunk)
{
    walkForm(chunk,
         {
             {"EXPL", bind(this, &HXEntity::parseExpl)},
             {"WDAT", bind(this, &HXEntity::parseWdat)},
             {"DYNM", bind(this, &HXEntity::parseWeaponDynamics)},
             {"SIGN", ignoreChunk},
             {"TRGT", ignoreChunk},
             {"SMOK", ignoreChunk},
             {"DAMG", ignoreChunk},
             {"DATA", ignoreChunk},
         });
}

void HXEntity::parseBombForm(const IffChunk& chunk)
{
    walkForm(chunk,
         {
             {"EXPL", bind(this, &HXEntity::parseExpl)},
             {"WDAT", bind(this, &HXEntity::parseWdat)},
             {"DATA", bind(this, &HXEntity::parseBombData)},
             {"DYNM", bind(this, &HXEntity::parseWeaponDynamics)},
             {"SIGN", ignoreChunk},
             {"TRGT", ignoreChunk},
             {"SMOK", ignoreChunk},
             {"DAMG", ignoreChunk},
         });
}

void HXEntity::parseTrcrForm(const IffChunk& chunk)
{
    walkForm(chunk,
         {
             {"EXPL", bind(this, &HXEntity::parseExpl)},
             {"WDAT", bind(this, &HXEntity::parseWdat)},
             {"DYNM", bind(this, &HXEntity::parseWeaponDynamics)},
             {"INFO", ignoreChunk},
             {"SIGN", ignoreChunk},
             {"TRGT", ignoreChunk},
             {"SMOK", ignoreChunk},
             {"DAMG", ignoreChunk},
             {"DATA", ignoreChunk},
         });
}

void HXEntity::parsePodrForm(const IffChunk& chunk)
{
    walkForm(chunk,
         {
             {"EXPL", bind(this, &HXEntity::parseExpl)},
             {"WDAT", bind(this, &HXEntity::parseWdat)},
             {"DATA", bind(this, &HXEntity::parsePodData)},
             {"SIGN", ignoreChunk},
             {"TRGT", ignoreChunk},
             {"SMOK", ignoreChunk},
         });
}

void HXEntity::parseAircraftDynamics(const IffChunk& chunk)
{
    walkForm(chunk,
         {
             {"DYNM", bind(this, &HXEntity::parseDynm)},
             {"STBL", bind(this, &HXEntity::parseStbl)},
             {"ATMO", bind(this, &HXEntity::parseAtmo)},
             {"GRAV", bind(this, &HXEntity::parseGrav)},
             {"THRS", bind(this, &HXEntity::parseThrs)},
             {"JDYN", bind(this, &HXEntity::parseJdyn)},
             {"ORDY", ignoreChunk},
         });
}

void HXEntity::parseWeaponDynamics(const IffChunk& chunk)
{
    walkForm(chunk,
         {
             {"DYNM", bind(this, &HXEntity::parseDynm)},
             {"MISS", bind(this, &HXEntity::parseMissileData)},
             {"ATMO", ignoreChunk},
             {"GRAV", ignoreChunk},
             {"AGRV", ignoreChunk},
         });
}

void HXEntity::parseWeapForm(const IffChunk& chunk)
{
    walkForm(chunk,
         {
             {"WPNS", bind(this, &HXEntity::parseWpns)},
             {"HPTS", bind(this, &HXEntity::parseHpts)},
             {"DAMG", bind(this, &HXEntity::parseDamageTable)},
             {"INFO", ignoreChunk},
             {"DCOY", ignoreChunk},
         });
}

// ---- Named objects --------------------------------------------------------------

HXEntity::NamedObject HXEntity::loadNamedObject(ByteStream& stream)
{
    NamedObject named;
    // The 8-byte name is consumed whether or not the object loads, so the fields after it in the
    // caller's record stay in place. storedName keeps the case as read; the path uses the
    // upper-cased form.
    named.storedName = stream.readString(kNameField);
    named.upperName = upperCased(named.storedName);
    AssetManager* manager = assets();
    named.path = manager->objectsFolder + named.upperName + ".IFF";

    // A file never reads itself or a file already being read on the way to
    // it, so names that go round in a circle end; a very deep chain ends too.
    const bool onChain = named.path == name ||
                         std::find(namedChain_.begin(), namedChain_.end(), named.path) != namedChain_.end();
    // Example: loading stops here once the chain holds kMaxNamedDepth - 1 files. A refused or
    // unfound object comes back with its path but a null entity.
    if (onChain || namedChain_.size() + 1 >= kMaxNamedDepth) return named;

    const TreEntry* entry = manager->getEntryByName(named.path);
    if (!entry) return named;
    named.entity = std::make_unique<HXEntity>();
    named.entity->assetManager = manager;
    // The child inherits this entity's chain plus this entity's own name, so every file above it
    // is checked.
    named.entity->namedChain_ = namedChain_;
    named.entity->namedChain_.push_back(name);
    named.entity->parse(entry->data, entry->size, named.path);
    // The chain is cleared once the child is parsed; it only matters while the loads below it run.
    named.entity->namedChain_.clear();
    return named;
}

// ---- Object chunks ----------------------------------------------------------------
// Where a chunk has no minimum size, bytes it lacks read as 0 (the byte
// stream reports each); below a minimum the chunk changes nothing.

void HXEntity::parseExpl(const uint8_t* data, size_t size)
{
    ByteStream s(data, size);
    NamedObject named = loadNamedObject(s);
    auto ref = std::make_unique<ExplosionRef>();
    ref->name = named.storedName;
    ref->valueA = s.readShort();
    ref->valueB = s.readShort();
    // The explosion always holds an entity, an empty one when the named object did not load.
    ref->entity = named.entity ? std::move(named.entity) : std::make_unique<HXEntity>();
    explosion = std::move(ref);
}

void HXEntity::parseDest(const uint8_t* data, size_t size)
{
    ByteStream s(data, size);
    NamedObject named = loadNamedObject(s);
    // The path is kept even when the object did not load, leaving destroyed null.
    destroyedPath = named.path;
    destroyed = std::move(named.entity);
}

void HXEntity::parseChld(const IffChunk& chunk)
{
    forEachRecord(chunk, kChildRecord, [&](ByteStream& s) {
        NamedObject named = loadNamedObject(s);
        auto child = std::make_unique<ChildObject>();
        readOffset(s, child->offset);
        for (uint8_t& b : child->extraBytes) b = s.readByte();
        // A child whose object did not load is dropped after its record was read, so the next
        // record still starts in place.
        if (!named.entity) return;
        child->path = named.path;
        child->entity = std::move(named.entity);
        children.push_back(std::move(child));
    });
}

void HXEntity::parseDamg(const IffChunk& chunk)
{
    const uint8_t* const data = chunk.data;
    const size_t size = chunk.size;
    // Up to two bytes it is the hit points; longer, a body of damage tables.
    if (size >= 3) {
        parseDamageTable(chunk);
        return;
    }
    ByteStream s(data, size);
    hitPoints = s.readByte();
}

void HXEntity::parseDamageTable(const IffChunk& chunk)
{
    walkForm(chunk, {{"SYSM", bind(this, &HXEntity::parseSysm)}});
}

void HXEntity::parseSysm(const IffChunk& chunk)
{
    const uint8_t* const data = chunk.data;
    const size_t size = chunk.size;
    if (size < 2) return;
    ByteStream s(data, size);
    // A signed total fills the first two bytes; the 18-byte entries are counted from the bytes
    // after it.
    damageTotal = s.readShort();
    const size_t count = recordCount(chunk.part(2, size - 2), kSysmRecord);
    for (size_t i = 0; i < count; ++i) {
        const uint16_t points = s.readUShort();
        const std::string system = s.readString(kNameField);
        const std::string section = s.readString(kNameField);
        // Points are keyed by section, then system; a repeated pair keeps the later value.
        systemDamage[section][system] = points;
    }
}

void HXEntity::parseTrgt(const uint8_t* data, size_t size)
{
    if (size >= 1) targetByte = data[0];
}

void HXEntity::parseSign(const uint8_t* data, size_t size)
{
    if (size < 3) return;
    auto bytes = std::make_unique<SignatureBytes>();
    std::copy(data, data + 3, bytes->bytes);
    signature = std::move(bytes);
}

void HXEntity::parseJinf(const uint8_t* data, size_t size)
{
    ByteStream s(data, size);
    s.readByte();
    s.readShort();
    s.readShort();
    // Bytes 0 to 4 are skipped; only byte 5 is kept.
    jetInfoByte = s.readByte();
}

void HXEntity::parseToff(const uint8_t* data, size_t size)
{
    if (size < 8) return;
    ByteStream s(data, size);
    // Each element of takeoff takes one signed word, in order.
    for (int16_t& value : takeoff) value = s.readShort();
}

void HXEntity::parseLand(const uint8_t* data, size_t size)
{
    if (size < 10) return;
    ByteStream s(data, size);
    // Offsets: speed at 0, the 4-byte value at 2, aim at 6 and steps at 8, which fill the 10 bytes
    // required.
    landing.speed = s.readShort();
    landing.value = s.readUInt32();
    landing.aim = s.readShort();
    landing.steps = s.readShort();
}

void HXEntity::parseCkpt(const uint8_t* data, size_t size)
{
    if (size < 26) return;
    // The cockpit name is the 8 bytes at offsets 18 to 25, which is why 26 bytes are required.
    ByteStream s(data + 18, size - 18);
    cockpitName = upperCased(s.readString(kNameField));
}

// ---- Flight-model and weapon chunks ---------------------------------------------

void HXEntity::parseDynm(const uint8_t* data, size_t size)
{
    // Only a 4-byte chunk counts: one skipped byte, then the mass as a 24-bit value.
    if (size != 4) return;
    ByteStream s(data, size);
    s.readByte();
    mass = s.readInt24();
}

void HXEntity::parseStbl(const uint8_t* data, size_t size)
{
    if (size < 4) return;
    ByteStream s(data, size);
    stability_gain = s.readFixed24_8();
}

void HXEntity::parseAtmo(const uint8_t* data, size_t size)
{
    if (size < 2) return;
    ByteStream s(data, size);
    atmosphereValue = s.readUShort();
    // The same first bytes, read again as a 24.8 value.
    if (size >= 4) {
        ByteStream again(data, size);
        // This overwrites nothing read above; both fields come from the same starting bytes.
        parasite_drag = again.readFixed24_8();
    }
}

void HXEntity::parseGrav(const uint8_t*, size_t)
{
    // Only the chunk's presence counts; its bytes are not read.
    hasGravity = true;
}

void HXEntity::parseThrs(const uint8_t* data, size_t size)
{
    ByteStream s(data, size);
    // Two layouts, told apart by size. Six to eight bytes: a skipped byte, a 24-bit maximum
    // thrust, and two curve bytes as fractions of 256 (128 gives 0.5), plus a limit byte from size
    // 7. Nineteen or twenty bytes: five skipped bytes and a 24-bit value multiplied by 15. Any
    // other size changes nothing.
    if (size >= 6 && size <= 8) {
        s.readByte();
        thrust_max_n = s.readInt24();
        thrustCurveA = static_cast<float>(s.readByte()) / 256.0f;
        thrustCurveB = static_cast<float>(s.readByte()) / 256.0f;
        if (size >= 7) thrustCurveLimit = s.readByte();
    } else if (size == 19 || size == 20) {
        for (int i = 0; i < 5; ++i) s.readByte();
        thrust_max_n = s.readInt24() * 15;
    }
}

void HXEntity::parseJdyn(const uint8_t* data, size_t size)
{
    // A short chunk leaves jetDynamics as it was; while it is null, parse computes no planform
    // area.
    if (size < JetDynamics::kChunkSize) return;
    ByteStream s(data, size);
    auto d = std::make_unique<JetDynamics>();
    // A 24.8 value whose fraction is dropped toward zero.
    const int32_t raw = s.readInt32();
    // The integer part comes from the high 24 bits and the fraction is the low byte over 255.
    // Example: raw 0x1280 gives 18 + 128/255, about 18.5, kept as 18.
    const double added = double(raw >> 8) + double(raw & 0xFF) / 255.0;
    d->addedMass = static_cast<uint32_t>(static_cast<int64_t>(std::trunc(added)));
    for (float& v : d->fixedA) v = s.readFixed24_8();
    d->rate_limit_dps = s.readFixed24_8();
    d->max_turn_rate_dps = s.readFixed24_8();
    d->stall_alpha_deg = s.readByte();
    d->wing_incidence_deg = s.readByte();
    d->flap_lift_increment_deg = s.readByte();
    for (float& v : d->fixedB) v = s.readFixed24_8();
    d->byte43 = s.readByte();
    d->pitch_rate_limit_dps = s.readByte();
    d->byte45 = s.readByte();
    d->fixed46 = s.readFixed24_8();
    d->induced_drag_k = s.readFixed24_8();
    d->lift_gain = s.readFixed24_8();
    d->pitch_stick_gain = s.readByte();
    d->yaw_authority = s.readByte();
    d->pitch_load_gain = s.readByte();
    for (int16_t& v : d->words) v = s.readShort();
    d->fixed67 = s.readFixed24_8();
    for (uint8_t& v : d->tailBytes) v = s.readByte();
    jetDynamics = std::move(d);
}

void HXEntity::parseMissileData(const uint8_t* data, size_t size)
{
    ByteStream s(data, size);
    // One byte is skipped before the two values.
    s.readByte();
    auto m = std::make_unique<MissileData>();
    m->firstValue = s.readInt24Padded();
    m->secondValue = s.readInt24Padded();
    missileData = std::move(m);
}

void HXEntity::parseWpns(const IffChunk& chunk)
{
    forEachRecord(chunk, kWpnsRecord, [&](ByteStream& s) {
        auto weapon = std::make_unique<EntityWeapon>();
        // Each weapon is kept even when its named object did not load, with a null entity, unlike
        // children.
        weapon->count = s.readShort();
        NamedObject named = loadNamedObject(s);
        weapon->name = named.upperName;
        weapon->entity = std::move(named.entity);
        weapons.push_back(std::move(weapon));
    });
}

void HXEntity::parseHpts(const IffChunk& chunk)
{
    forEachRecord(chunk, kHptsRecord, [&](ByteStream& s) {
        auto point = std::make_unique<Hardpoint>();
        point->id = s.readByte();
        readOffset(s, point->offset);
        hardpoints.push_back(std::move(point));
    });
}

void HXEntity::parseWdat(const uint8_t* data, size_t size)
{
    ByteStream s(data, size);
    auto w = std::make_unique<WdatRecord>();
    // Offsets: damage at 0, word2 at 2, four bytes at 4 to 7, seekerKind at 8, long9 at 9, byte13
    // at 13 and range at 14. The value at 18 is divided by 256, so 512 reads as 2.0.
    w->damage = s.readShort();
    w->word2 = s.readShort();
    w->releaseClass = s.readByte();
    w->weaponId = s.readByte();
    w->decoyKind = s.readByte();
    w->byte7 = s.readByte();
    w->seekerKind = s.readByte();
    w->long9 = s.readInt32();
    w->byte13 = s.readByte();
    w->range = s.readInt32();
    w->scaled18 = static_cast<float>(s.readInt32()) / 256.0f;
    weaponData = std::move(w);
}

void HXEntity::parseBombData(const uint8_t* data, size_t size)
{
    // Always five bytes, those beyond the chunk as 0.
    ByteStream s(data, size);
    // The first byte is kept, bytes 1 and 2 are skipped, and the value is at offset 3.
    bombDataByte = s.readByte();
    s.readByte();
    s.readByte();
    bombDataValue = s.readShort();
}

void HXEntity::parsePodData(const uint8_t* data, size_t size)
{
    ByteStream s(data, size);
    NamedObject named = loadNamedObject(s);
    auto rockets = std::make_unique<EntityWeapon>();
    // The pod's name comes first, then the rocket count byte. The rockets join the same weapons
    // list as the WPNS entries.
    rockets->count = s.readByte();
    rockets->name = named.upperName;
    rockets->entity = std::move(named.entity);
    weapons.push_back(std::move(rockets));
}

void HXEntity::parseSwpnData(const uint8_t* data, size_t size)
{
    ByteStream s(data, size);
    auto site = std::make_unique<SwpnData>();
    // Offsets follow the field names: 21 bytes of numbers, the 8-byte name at 21, then long29 at
    // 29.
    site->rounds = s.readInt32();
    site->long4 = s.readInt32();
    site->long8 = s.readInt32();
    site->word12 = s.readShort();
    site->word14 = s.readShort();
    site->word16 = s.readShort();
    site->byte18 = s.readByte();
    site->word19 = s.readShort();
    NamedObject named = loadNamedObject(s);
    site->long29 = s.readInt32();
    site->path = named.path;
    site->entity = std::move(named.entity);
    swpnData = std::move(site);
}
