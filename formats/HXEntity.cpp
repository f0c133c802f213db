#include "formats/HXEntity.h"

#include "data/AssetManager.h"
#include "data/ByteStream.h"
#include "data/HXPalette.h"
#include "data/IffSaxLexer.h"
#include "data/RLEShape.h"
#include "data/ShapeSet.h"
#include "display/GlTexture.h"
#include "display/TextureImage.h"
#include "formats/ObjectTextures.h"
#include "formats/SpriteFrames.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <set>
#include <utility>

namespace {

constexpr size_t kVertexRecord = 12;
constexpr size_t kLevelHeader = 4;
constexpr size_t kTriangleFaceRecord = 8;
constexpr size_t kVtriRecord = 8;
constexpr size_t kUvxyRecord = 8;
constexpr size_t kTriangleMapRecord = 16;
constexpr size_t kQuadFaceRecord = 10;
constexpr size_t kQuadMapRecord = 20;
constexpr size_t kAttrRecord = 9;

const char* const kPalettePath = "..\\..\\DATA\\PALETTE\\PALETTE.IFF";
const char* const kPaletteFile = "PALETTE.IFF";

template <class Object>
IffChunkHandler bind(Object* object, void (Object::*handler)(const uint8_t*, size_t))
{
    return [object, handler](const uint8_t* data, size_t size) { (object->*handler)(data, size); };
}

// (u, v) pairs stored as bytes, or as 16-bit values of which only the low byte counts.
template <size_t Corners>
void readUv(ByteStream& s, uint8_t (&uv)[Corners][2], bool wide)
{
    for (auto& pair : uv)
        for (uint8_t& value : pair) value = wide ? static_cast<uint8_t>(s.readUShort()) : s.readByte();
}

// Accepted and dropped.
void ignore(const uint8_t*, size_t) {}

void walk(const uint8_t* data, size_t size, IffHandlerMap handlers)
{
    IffSaxLexer lexer;
    lexer.parseMemory(data, size, std::move(handlers));
}

// The game palette the sprite frames are drawn through; all zero (every frame
// transparent) when the data has none.
HXPalette spritePalette(AssetManager* assets)
{
    HXPalette palette;
    if (const TreEntry* entry = assets->getEntryByName(kPalettePath)) {
        palette.parse(entry->data, entry->size, -4);
    } else if (const FileData* file = assets->loadFile(kPaletteFile)) {
        palette.parseFileData(file);
    }
    return palette;
}

} // namespace

HXEntity::HXEntity() : assetManager(AssetManager::current()) {}

HXEntity::~HXEntity()
{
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
    walk(data, size, {{"REAL", bind(this, &HXEntity::parseRealForm)}});
    computeBoundingBox();
    computePlanformArea();
}

// ---- Appearance forms -------------------------------------------------------

void HXEntity::parseRealForm(const uint8_t* data, size_t size)
{
    walk(data, size,
         {
             {"APPR", bind(this, &HXEntity::parseApprForm)},
             {"INFO", ignore},
         });
}

void HXEntity::parseApprForm(const uint8_t* data, size_t size)
{
    walk(data, size,
         {
             {"POLY", bind(this, &HXEntity::parsePolyForm)},
             {"AFTB", bind(this, &HXEntity::parsePolyForm)},
             {"ANIM", bind(this, &HXEntity::parseAnimForm)},
         });
}

void HXEntity::parsePolyForm(const uint8_t* data, size_t size)
{
    walk(data, size,
         {
             {"INFO", ignore},
             {"VERT", bind(this, &HXEntity::parseVert)},
             {"DETA", bind(this, &HXEntity::parseDetaForm)},
             {"TRIS", bind(this, &HXEntity::parseTrisForm)},
             {"QUAD", bind(this, &HXEntity::parseQuadForm)},
             {"ATTR", bind(this, &HXEntity::parseAttr)},
             {"TXMS", bind(this, &HXEntity::parseTxmsForm)},
             {"LNTH", ignore},
         });
}

void HXEntity::parseDetaForm(const uint8_t* data, size_t size)
{
    const IffChunkHandler level = bind(this, &HXEntity::parseLevel);
    walk(data, size, {{"LVL0", level}, {"LVL1", level}, {"LVL2", level}, {"LVL3", level}});
}

void HXEntity::parseTrisForm(const uint8_t* data, size_t size)
{
    walk(data, size,
         {
             {"VTRI", bind(this, &HXEntity::parseVtri)},
             {"FACE", bind(this, &HXEntity::parseTriangleFaces)},
             {"TXMS", bind(this, &HXEntity::parseTxmsForm)},
             {"UVXY", bind(this, &HXEntity::parseUvxy)},
             {"MAPS", bind(this, &HXEntity::parseTriangleMaps)},
         });
}

void HXEntity::parseQuadForm(const uint8_t* data, size_t size)
{
    walk(data, size,
         {
             {"FACE", bind(this, &HXEntity::parseQuadFaces)},
             {"MAPS", bind(this, &HXEntity::parseQuadMaps)},
         });
}

void HXEntity::parseTxmsForm(const uint8_t* data, size_t size)
{
    walk(data, size,
         {
             {"INFO", ignore},
             {"TXMP", bind(this, &HXEntity::parseTxmp)},
             {"TXMA", bind(this, &HXEntity::parseTxma)},
         });
}

void HXEntity::parseAnimForm(const uint8_t* data, size_t size)
{
    walk(data, size,
         {
             {"INFO", ignore},
             {"SEQU", ignore},
             {"SHAP", bind(this, &HXEntity::parseShap)},
         });
}

// ---- Appearance chunks ------------------------------------------------------
// A chunk holds whole records; bytes after the last one are ignored.

void HXEntity::parseVert(const uint8_t* data, size_t size)
{
    ByteStream s(data, size);
    const size_t count = size / kVertexRecord;
    vertices.reserve(vertices.size() + count);
    for (size_t i = 0; i < count; ++i) {
        const float a = s.readFixed24_8();
        const float b = s.readFixed24_8();
        const float c = s.readFixed24_8();
        vertices.emplace_back(b, c, a);
    }
}

void HXEntity::parseLevel(const uint8_t* data, size_t size)
{
    if (size < kLevelHeader) return;
    ByteStream s(data, size);
    DetailLevel level;
    level.distance = s.readUInt32();
    const size_t count = std::min((size - kLevelHeader) / 2, DetailLevel::kMaxFaces);
    level.faceIds.reserve(count);
    for (size_t i = 0; i < count; ++i) level.faceIds.push_back(s.readUShort());
    level.faceCount = static_cast<uint16_t>(count);
    detailLevels.push_back(std::move(level));
}

void HXEntity::parseTriangleFaces(const uint8_t* data, size_t size)
{
    ByteStream s(data, size);
    for (size_t i = 0; i < size / kTriangleFaceRecord; ++i) {
        EntityTriangle t;
        t.style = s.readByte();
        t.colour = s.readByte();
        for (uint16_t& v : t.vertices) v = s.readUShort();
        triangles.push_back(t);
    }
}

void HXEntity::parseVtri(const uint8_t* data, size_t size)
{
    ByteStream s(data, size);
    for (size_t i = 0; i < size / kVtriRecord; ++i) {
        EntityTriangle t;
        t.style = s.readByte();
        for (uint16_t& v : t.vertices) v = s.readByte();
        t.colour = s.readByte();
        t.extra1 = s.readByte();
        t.extra2 = s.readByte();
        t.doubleSided = s.readByte();
        triangles.push_back(t);
    }
}

void HXEntity::parseUvxy(const uint8_t* data, size_t size)
{
    ByteStream s(data, size);
    for (size_t i = 0; i < size / kUvxyRecord; ++i) {
        UvMap m;
        m.triangleIndex = s.readByte();
        m.textureIndex = s.readByte();
        readUv(s, m.uv, false);
        uvMaps.push_back(m);
    }
}

void HXEntity::parseTriangleMaps(const uint8_t* data, size_t size)
{
    ByteStream s(data, size);
    for (size_t i = 0; i < size / kTriangleMapRecord; ++i) {
        UvMap m;
        m.triangleIndex = s.readUShort();
        m.textureIndex = s.readUShort();
        readUv(s, m.uv, true);
        uvMaps.push_back(m);
    }
}

void HXEntity::parseQuadFaces(const uint8_t* data, size_t size)
{
    ByteStream s(data, size);
    for (size_t i = 0; i < size / kQuadFaceRecord; ++i) {
        EntityQuad q;
        q.style = s.readByte();
        q.colour = s.readByte();
        for (uint16_t& v : q.vertices) v = s.readUShort();
        quads.push_back(q);
    }
}

void HXEntity::parseQuadMaps(const uint8_t* data, size_t size)
{
    ByteStream s(data, size);
    for (size_t i = 0; i < size / kQuadMapRecord; ++i) {
        QuadUvMap m;
        m.quadIndex = s.readUShort();
        m.textureIndex = s.readUShort();
        readUv(s, m.uv, true);
        quadUvMaps.push_back(m);
    }
}

void HXEntity::parseAttr(const uint8_t* data, size_t size)
{
    // Records are numbered per type letter, from 0 again in every chunk.
    std::array<uint16_t, 256> next{};
    ByteStream s(data, size);
    for (size_t i = 0; i < size / kAttrRecord; ++i) {
        const uint16_t faceId = s.readUShort();
        FaceAttribute a;
        a.type = s.readByte();
        a.extra = s.readByte();
        a.doubleSided = s.readByte();
        s.skip(4);
        a.ordinal = next[a.type]++;
        faceAttributes[faceId] = a;
    }
}

void HXEntity::parseTxmp(const uint8_t* data, size_t size)
{
    if (std::unique_ptr<TextureImage> image = readStillTexture(data, size)) textures.push_back(std::move(image));
}

void HXEntity::parseTxma(const uint8_t* data, size_t size)
{
    if (std::unique_ptr<TextureImage> image = readAnimatedTexture(data, size)) textures.push_back(std::move(image));
}

void HXEntity::parseShap(const uint8_t* data, size_t size)
{
    if (size == 0) return;
    // Read again for every chunk: the frames take the palette of the moment.
    const HXPalette palette = spritePalette(assets());
    SpriteFrames frames = readSpriteFrames(data, size, palette.colors());
    for (auto& frame : frames.frames) animationFrames.push_back(std::move(frame));
    animationShapes.push_back(std::move(frames.shapeSet));
    frameSources_.push_back(std::move(frames.source));
}

// ---- Faces, box and area ----------------------------------------------------

const EntityTriangle* HXEntity::triangleOfFace(uint16_t faceId) const
{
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
    if (it == faceAttributes.end() || it->second.type != 'Q') return nullptr;
    return it->second.ordinal < quads.size() ? &quads[it->second.ordinal] : nullptr;
}

size_t HXEntity::faceVertices(uint16_t faceId, const Vector3* out[4]) const
{
    const uint16_t* indices = nullptr;
    size_t corners = 0;
    if (const EntityTriangle* t = triangleOfFace(faceId)) {
        indices = t->vertices;
        corners = 3;
    } else if (const EntityQuad* q = quadOfFace(faceId)) {
        indices = q->vertices;
        corners = 4;
    }
    size_t found = 0;
    for (size_t i = 0; i < corners; ++i)
        if (indices[i] < vertices.size()) out[found++] = &vertices[indices[i]];
    return found;
}

void HXEntity::computeBoundingBox()
{
    const float highest = std::numeric_limits<float>::max();
    const float lowest = std::numeric_limits<float>::lowest();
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
    const size_t lowerLength = hull.size() + 1;
    for (size_t i = points.size() - 1; i-- > 0;) {
        const Point& p = points[i];
        while (hull.size() >= lowerLength && cross(hull[hull.size() - 2], hull.back(), p) <= 0.0f) hull.pop_back();
        hull.push_back(p);
    }
    hull.pop_back();
    return hull;
}

} // namespace

void HXEntity::computePlanformArea()
{
    if (vertices.empty() || !jetDynamics || detailLevels.empty()) return;

    // Faces that touch the front or the back of the box, seen from above at half scale.
    const float frontZ = boundingBox_.minZ;
    const float backZ = boundingBox_.maxZ;
    std::set<Point> unique;
    const DetailLevel& level = detailLevels.front();
    for (size_t f = 0; f < level.faceCount; ++f) {
        const Vector3* corners[4];
        const size_t n = faceVertices(level.faceIds[f], corners);
        const bool onRim = std::any_of(corners, corners + n, [&](const Vector3* v) { return v->z == frontZ || v->z == backZ; });
        if (!onRim) continue;
        for (size_t i = 0; i < n; ++i) unique.emplace(corners[i]->x * 0.5f, corners[i]->z * 0.5f);
    }
    if (unique.size() < 3) return;

    const std::vector<Point> points(unique.begin(), unique.end());
    const std::vector<Point> hull = convexHull(points);
    if (hull.size() < 3) return;
    float twice = 0.0f;
    for (size_t i = 0; i < hull.size(); ++i) {
        const Point& a = hull[i];
        const Point& b = hull[(i + 1) % hull.size()];
        twice += a.first * b.second - a.second * b.first;
    }
    planformArea = std::abs(twice) * 0.5f;
}

