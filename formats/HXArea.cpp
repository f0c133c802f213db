#include "formats/HXArea.h"

#include "data/AssetManager.h"
#include "data/ByteStream.h"
#include "data/PakArchive.h"
#include "display/RendererHooks.h"
#include "engine/ServiceHooks.h"
#include "formats/AreaRandom.h"
#include "formats/LayoutChunks.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>

namespace {

constexpr int kEntryCount = 7;
constexpr size_t kHeaderEntry = 0;
constexpr size_t kMeshEntry = 4;
constexpr size_t kPlacementEntry = 5;
constexpr size_t kAveragesEntry = 6;
constexpr int kLevelSides[HXArea::kLevelCount] = {20, 10, 5};

void reportWrongEntryCount()
{
    printf("***Error: An area PAK file should have 7 files:\n");
    printf("        - IFF file.\n");
    printf("        - 1 file containing records of size 2400.\n");
    printf("        - 1 file containing records of size 600 (mipmaps of the 2400 records ?)\n");
    printf("        - 1  file containing records of size 150 (mipmaps of the 600  records ?)\n");
    printf("        - 1 file containing the map 3D data (MAURITAN.TRI).\n");
    printf("        - 1 file containing the objects locations on the map (MAURITAN.OBJ).\n");
    printf("        - 1 file containing MAURITAN.AVG (I assume Average of something ?)\n");
}

} // namespace

HXArea::HXArea()
    : assetManager(AssetManager::instance()), renderer(ServiceHooks::reach(ServiceHooks::registered().renderer))
{
}

HXArea::~HXArea() = default;

int HXArea::colorBandBase(uint8_t type)
{
    static constexpr int kBands[] = {160, 48, 112, 80, 144, 16, 192};
    return type < std::size(kBands) ? kBands[type] : -1;
}

void HXArea::load(const char* areaName)
{
    std::strncpy(name, areaName ? areaName : "", sizeof name - 1);
    name[sizeof name - 1] = '\0';
    const FileData* file = areaName ? assetManager->loadFile(areaName) : nullptr;
    if (!file) {
        printf("Error: Cannot find area file %s\n", areaName ? areaName : "");
        return;
    }
    parse(areaName, file->data, file->size);
}

void HXArea::parse(const char* areaName, const uint8_t* data, size_t size)
{
    archive = std::make_unique<PakArchive>();
    archive->parse(areaName, data, size);

    objects.clear();
    objects.shrink_to_fit();
    meshes.clear();
    texturePacks.clear();

    if (archive->getNumEntries() != kEntryCount) {
        reportWrongEntryCount();
        return;
    }

    readTexturePack(assetManager->txmPackPath, "TXMPACK");
    readTexturePack(assetManager->accPackPath, "ACCPACK.PAK");
    readBlockAverages(*archive->getEntry(kAveragesEntry));
    readHeader(*archive->getEntry(kHeaderEntry));
    readObjects();

    const PakEntry& meshEntry = *archive->getEntry(kMeshEntry);
    PakArchive meshArchive;
    meshArchive.parse(".TRI", meshEntry.data, meshEntry.size);
    for (size_t i = 0; i < meshArchive.getNumEntries(); ++i) readMesh(*meshArchive.getEntry(i));

    for (int level = 0; level < kLevelCount; ++level)
        readBlocks(level, *archive->getEntry(1 + level), kLevelSides[level]);

    buildBorderMesh();
    // The count is the load's first draw.
    const unsigned cloudCount = areaRandomInt(kMaxClouds);
    generateClouds(cloudCount, kCloudBaseAltitude);
}

void HXArea::readTexturePack(const std::string& path, const char* archiveName)
{
    const TreEntry* entry = assetManager->getEntryByName(path);
    if (!entry) {
        // Keeps the second pack at its index; texture() answers null for
        // whatever a missing pack would have held.
        texturePacks.push_back(nullptr);
        return;
    }
    PakArchive pak;
    pak.parse(archiveName, entry->data, entry->size);
    auto pack = std::make_unique<TexturePack>();
    pack->fill(pak);
    texturePacks.push_back(std::move(pack));
}

void HXArea::readBlockAverages(const PakEntry& entry)
{
    ByteStream stream(entry.data, entry.size);
    for (float& average : blockAverages) average = static_cast<float>(stream.readUShort());
}

void HXArea::readHeader(const PakEntry& entry)
{
    // Version and information chunks say nothing the game uses.
    walkForm(IffChunk::whole(entry.data, entry.size), {{"VERS", ignoreChunk}, {"INFO", ignoreChunk}});
}

void HXArea::readBlocks(int level, const PakEntry& entry, int side)
{
    if (level < 0 || level >= kLevelCount || side <= 0 || side * side > TerrainBlock::kMaxVertices) return;
    PakArchive pak;
    pak.parse("BLOCKS", entry.data, entry.size);

    // Blocks the archive does not hold stay unread, also after an earlier file.
    for (TerrainBlock& block : blocks[level]) block.side = 0;
    // Unread blocks and the world beyond them are at height 0.
    if (level == 0) highestGround = 0.0f;

    const RendererHooks& rendering = RendererHooks::registered();
    const uint8_t* palette = rendering.palette ? rendering.palette() : nullptr;
    const size_t count = std::min<size_t>(pak.getNumEntries(), kBlockCount);
    const float sideF = static_cast<float>(side);
    for (size_t b = 0; b < count; ++b) {
        const PakEntry& blockEntry = *pak.getEntry(b);
        TerrainBlock& block = blocks[level][b];
        block.side = side;
        const float originX = static_cast<float>(20000 * static_cast<int>(b % kBlocksPerSide));
        const float originZ = static_cast<float>(20000 * static_cast<int>(b / kBlocksPerSide));
        ByteStream stream(blockEntry.data, blockEntry.size);
        for (int j = 0; j < side * side; ++j) {
            TerrainVertex& v = block.vertices[j];
            const int row = j / side;
            const int column = j % side;
            v.x = static_cast<float>(column) / sideF * kBlockSize + originX - kHalfExtent;
            v.z = static_cast<float>(row) / sideF * kBlockSize + originZ - kHalfExtent;
            v.y = static_cast<float>(stream.readShort());
            if (level == 0) highestGround = std::max(highestGround, v.y + kGroundClearance);
            v.shade = stream.readByte();
            v.type = stream.readByte();
            v.textureB = stream.readByte();
            v.textureA = stream.readByte();

            int base = colorBandBase(v.type);
            if (base < 0) {
                printf("No color for type %d\n", v.type);
                base = 0;
            }
            if (palette) {
                const uint8_t* rgba = palette + ((base + ((v.shade >> 1) & 7)) % 256) * 4;
                v.red = rgba[0] / 255.0f;
                v.green = rgba[1] / 255.0f;
                v.blue = rgba[2] / 255.0f;
            } else {
                v.red = v.green = v.blue = 0.0f;
            }
            v.alpha = 255.0f;
        }
    }
}

float HXArea::groundHeight(float x, float z) const
{
    // Beyond the range of int the block index has no meaning (and the
    // conversion none either): a diverging simulation gets the neutral 0.
    constexpr float kIntLimit = 2147483648.0f;
    const float fx = x + kHalfExtent;
    const float fz = z + kHalfExtent;
    if (!(fx > -kIntLimit && fx < kIntLimit && fz > -kIntLimit && fz < kIntLimit)) return 0.0f;
    const int column = static_cast<int>(fx) / 20000;
    const int row = static_cast<int>(fz) / 20000;
    // The column is not clamped: east of the area a point reads the first
    // blocks of the next row, as it always has.
    return blockHeight(column + kBlocksPerSide * row, x, z);
}

float HXArea::blockHeight(int block, float x, float z) const
{
    if (block < 0 || block >= kBlockCount) return 0.0f;
    const TerrainBlock& terrain = blocks[0][block];
    const int s = terrain.side;
    if (s <= 0 || s * s > TerrainBlock::kMaxVertices) return 0.0f;

    // The nearest vertex in the horizontal plane, the first in index order
    // among equally near ones. A block's vertices form a grid (x depends on
    // the column only, z on the row only), and a rounded sum never decreases
    // when one of its terms grows, so the smallest distance is the sum of the
    // two smallest squared offsets; its vertex is then the first column of the
    // first row that reaches it. This gives the same vertex as comparing all
    // side * side distances one by one, rounding included, in 2 * side steps.
    float dx2[TerrainBlock::kMaxVertices];
    float dz2[TerrainBlock::kMaxVertices];
    float leastDx2 = FLT_MAX;
    float leastDz2 = FLT_MAX;
    for (int i = 0; i < s; ++i) {
        const float dx = x - terrain.vertices[i].x;
        const float dz = z - terrain.vertices[i * s].z;
        dx2[i] = dx * dx;
        dz2[i] = dz * dz;
        // Not-a-number never compares less, so it is never taken.
        if (dx2[i] < leastDx2) leastDx2 = dx2[i];
        if (dz2[i] < leastDz2) leastDz2 = dz2[i];
    }
    const float nearest = leastDx2 + leastDz2;
    // Nothing is nearer than the largest float: no vertex (a point at
    // infinity or not a number).
    if (!(nearest < FLT_MAX)) return 0.0f;
    int r = 0;
    while (r < s - 1 && leastDx2 + dz2[r] != nearest) ++r;
    int c = 0;
    while (c < s - 1 && dx2[c] + dz2[r] != nearest) ++c;

    const TerrainVertex& a = terrain.at(r, c);
    if (c >= s - 1 || r >= s - 1) return a.y + kGroundClearance;

    const TerrainVertex& b = terrain.at(r, c + 1);
    const TerrainVertex& cc = terrain.at(r + 1, c);
    const TerrainVertex& d = terrain.at(r + 1, c + 1);
    float t = b.x - a.x > 0.0001f ? (x - a.x) / (b.x - a.x) : 0.0f;
    float u = cc.z - a.z > 0.0001f ? (z - a.z) / (cc.z - a.z) : 0.0f;
    if (t > 1.0f) t = 1.0f;
    if (u > 1.0f) u = 1.0f;
    if (t < 0.0f) t = 0.0f;
    if (u < 0.0f) u = 0.0f;
    return ((1.0f - t) * a.y + t * b.y) * (1.0f - u) + (t * d.y + (1.0f - t) * cc.y) * u + kGroundClearance;
}

TextureImage* HXArea::texture(size_t index) const
{
    const TexturePack* first = texturePacks.size() > 0 ? texturePacks[0].get() : nullptr;
    if (!first) return nullptr;
    if (index < first->size()) return first->get(index);
    const TexturePack* second = texturePacks.size() > 1 ? texturePacks[1].get() : nullptr;
    return second ? second->get(index - first->size()) : nullptr;
}

namespace {

constexpr size_t kPlacementSize = 70;
constexpr size_t kMeshHeaderSize = 8;
constexpr size_t kMeshVertexSize = 13;
constexpr size_t kMeshTriangleSize = 16;

// A stream over the bytes of an entry from `offset` on (none when the entry
// is shorter), so that every section of a record is read where the layout
// puts it even when an earlier one was cut short.
ByteStream streamFrom(const PakEntry& entry, size_t offset)
{
    return offset < entry.size ? ByteStream(entry.data + offset, entry.size - offset) : ByteStream(nullptr, 0);
}

void readName(ByteStream& stream, char (&name)[9])
{
    for (int i = 0; i < 8; ++i) name[i] = static_cast<char>(stream.readByte());
    name[8] = '\0';
}

void readBytes(ByteStream& stream, std::vector<uint8_t>& bytes, int count)
{
    for (int i = 0; i < count; ++i) bytes.push_back(stream.readByte());
}

uint16_t checkedCorner(uint16_t index, uint16_t vertexCount)
{
    if (index < vertexCount) return index;
    printf("Warning: TRI vertex index out of bounds: %u >= %d\n", static_cast<unsigned>(index),
           static_cast<int>(vertexCount));
    return 0;
}

// The triangles a mesh draws, in the order the grid's lists first name them:
// a list is a count followed by that many triangle indices.
void buildDrawOrder(AreaMesh& mesh, uint64_t gridCells)
{
    std::vector<bool> drawn(static_cast<size_t>(mesh.triangleCount), false);
    const size_t indexCount = mesh.indexList.size();
    auto takeList = [&](size_t offset) {
        if (offset >= indexCount) return;
        const uint16_t n = mesh.indexList[offset];
        if (n == 0xFFFF || n == 0) return;
        for (size_t j = 0; j < n; ++j) {
            if (offset + j + 1 >= indexCount) return;
            const uint16_t t = mesh.indexList[offset + j + 1];
            if (t < mesh.triangleCount && !drawn[t]) {
                drawn[t] = true;
                mesh.drawOrder.push_back(t);
            }
        }
    };
    for (uint16_t offset : mesh.grid) takeList(offset);
    // Cells past the end of a short entry read as offset 0; they are all
    // alike, so one stands for them all.
    if (gridCells > mesh.grid.size()) takeList(0);

    if (mesh.drawOrder.empty())
        for (int32_t t = 0; t < mesh.triangleCount; ++t) mesh.drawOrder.push_back(static_cast<uint16_t>(t));
}

} // namespace

void HXArea::readObjects()
{
    const PakEntry& placementEntry = *archive->getEntry(kPlacementEntry);
    PakArchive lists;
    lists.parse("PAK Objects from RAM", placementEntry.data, placementEntry.size);
    for (size_t i = 0; i < lists.getNumEntries(); ++i) {
        const PakEntry& list = *lists.getEntry(i);
        if (list.size == 0) continue;
        ByteStream header(list.data, list.size);
        const uint16_t count = header.readUShort();
        for (size_t k = 0; k < count; ++k) {
            const size_t offset = 2 + kPlacementSize * k;
            if (offset >= list.size) break;
            ByteStream record = streamFrom(list, offset);
            AreaObject object;
            readName(record, object.name);
            readBytes(record, object.bytes, 5);
            readName(record, object.secondName);
            readBytes(record, object.bytes, 2);
            const int32_t x = record.readInt24Padded();
            const int32_t y = record.readInt24Padded();
            const int32_t altitude = record.readInt24Padded();
            readBytes(record, object.bytes, 2);
            for (int v = 0; v < 4; ++v) object.values.push_back(record.readUShort());
            object.position[0] = static_cast<float>(x);
            object.position[1] = static_cast<float>(altitude);
            object.position[2] = -static_cast<float>(y);
            objects.push_back(std::move(object));
        }
    }
}

void HXArea::readMesh(const PakEntry& entry)
{
    if (entry.size == 0) return;
    ByteStream header(entry.data, entry.size);
    const uint16_t vertexCount = header.readUShort();
    const uint16_t triangleCount = header.readUShort();
    const uint16_t gridSide = header.readUShort();
    const uint16_t indexCount = header.readUShort();

    AreaMesh mesh;
    mesh.gridSide = gridSide;
    mesh.indexCount = indexCount;

    size_t offset = kMeshHeaderSize;
    ByteStream vertexStream = streamFrom(entry, offset);
    mesh.vertexArray.resize(vertexCount);
    mesh.vertices.reserve(vertexCount);
    for (size_t i = 0; i < vertexCount; ++i) {
        AreaMeshVertex& v = mesh.vertexArray[i];
        v.x = static_cast<int32_t>(vertexStream.readFixed24_8());
        v.y = static_cast<int32_t>(vertexStream.readFixed24_8());
        v.altitude = static_cast<int32_t>(vertexStream.readFixed24_8());
        v.extra = vertexStream.readByte();
        mesh.vertices.push_back(v);
        if (i == 0) {
            mesh.minX = mesh.maxX = v.x;
            mesh.minY = mesh.maxY = v.y;
        }
        mesh.minX = std::min(mesh.minX, v.x);
        mesh.minY = std::min(mesh.minY, v.y);
        mesh.maxX = std::max(mesh.maxX, v.x);
        mesh.maxY = std::max(mesh.maxY, v.y);
    }
    offset += kMeshVertexSize * vertexCount;

    // Only the slots there are hold triangles; the records past them are
    // passed over, so the index list is still found where it lies.
    ByteStream triangleStream = streamFrom(entry, offset);
    const int stored = std::min<int>(triangleCount, AreaMesh::kMaxTriangles);
    for (int i = 0; i < stored; ++i) {
        AreaMeshTriangle& t = mesh.triangles[i];
        t.leadByte = triangleStream.readByte();
        t.cornerA = checkedCorner(triangleStream.readUShort(), vertexCount);
        t.cornerB = checkedCorner(triangleStream.readUShort(), vertexCount);
        t.cornerC = checkedCorner(triangleStream.readUShort(), vertexCount);
        t.midByte = triangleStream.readByte();
        t.material = triangleStream.readUShort();
        for (uint8_t& uv : t.uv) uv = triangleStream.readByte();
        mesh.triangleCount = i + 1;
    }
    offset += kMeshTriangleSize * triangleCount;

    ByteStream indexStream = streamFrom(entry, offset);
    mesh.indexList.reserve(indexCount);
    for (size_t i = 0; i < indexCount; ++i) mesh.indexList.push_back(indexStream.readUShort());
    offset += 2 * size_t{indexCount};

    // A 16-bit side squares to billions of cells: only those the entry holds
    // are read.
    const uint64_t gridCells = uint64_t{gridSide} * gridSide;
    const size_t gridBytes = offset < entry.size ? entry.size - offset : 0;
    const size_t gridRead = static_cast<size_t>(std::min<uint64_t>(gridCells, gridBytes / 2));
    ByteStream gridStream = streamFrom(entry, offset);
    mesh.grid.reserve(gridRead);
    for (size_t i = 0; i < gridRead; ++i) mesh.grid.push_back(gridStream.readUShort());

    // Without vertices the triangles' corners (all set to 0) name nothing:
    // such a mesh is kept but draws nothing.
    if (vertexCount > 0) buildDrawOrder(mesh, gridCells);

    const uint64_t accounted = offset + 2 * gridCells;
    if (accounted != entry.size)
        printf("Warning: TRI file read mismatch: %zu != %zu\n", static_cast<size_t>(accounted), entry.size);

    meshes.push_back(std::move(mesh));
}

void HXArea::buildBorderMesh()
{
    borderTriangles.clear();

    const int s = blocks[0][0].side;
    const int last = kBlocksPerSide - 1;
    for (int i = 0; i < kBlocksPerSide; ++i) {
        const int edgeBlocks[] = {i, last + kBlocksPerSide * i, last * kBlocksPerSide + i, kBlocksPerSide * i};
        for (int b : edgeBlocks)
            if (blocks[0][b].side != s || s < 2) return;
    }

    struct RingEntry {
        const TerrainVertex* inner;
        float outerX, outerZ;
    };
    std::vector<RingEntry> ring;
    ring.reserve(static_cast<size_t>(4 * kBlocksPerSide * s));
    auto add = [&](int block, int row, int column, float outerX, float outerZ) {
        ring.push_back({&blocks[0][block].at(row, column), outerX, outerZ});
    };
    auto here = [&](int block, int row, int column) -> const TerrainVertex& { return blocks[0][block].at(row, column); };
    const float far = kBorderExtent;
    const int southEast = last;
    const int northEast = kBlockCount - 1;
    const int northWest = last * kBlocksPerSide;
    const int southWest = 0;

    for (int b = 0; b <= last; ++b)
        for (int c = 0; c < s; ++c)
            if (!(b == southWest && c == 0) && !(b == southEast && c == s - 1)) add(b, 0, c, here(b, 0, c).x, -far);
    add(southEast, 0, s - 1, far, -far);
    for (int b = southEast; b <= northEast; b += kBlocksPerSide)
        for (int r = 0; r < s; ++r)
            if (!(b == southEast && r == 0) && !(b == northEast && r == s - 1)) add(b, r, s - 1, far, here(b, r, s - 1).z);
    add(northEast, s - 1, s - 1, far, far);
    for (int b = northEast; b >= northWest; --b)
        for (int c = s - 1; c >= 0; --c)
            if (!(b == northEast && c == s - 1) && !(b == northWest && c == 0)) add(b, s - 1, c, here(b, s - 1, c).x, far);
    add(northWest, s - 1, 0, -far, far);
    for (int b = northWest; b >= southWest; b -= kBlocksPerSide)
        for (int r = s - 1; r >= 0; --r)
            if (!(b == northWest && r == s - 1) && !(b == southWest && r == 0)) add(b, r, 0, -far, here(b, r, 0).z);
    add(southWest, 0, 0, -far, -far);

    const size_t n = ring.size();
    if (n < 4) return;

    float mean[3] = {};
    for (const RingEntry& e : ring) {
        mean[0] += e.inner->red;
        mean[1] += e.inner->green;
        mean[2] += e.inner->blue;
    }
    for (float& channel : mean) channel /= static_cast<float>(n);

    // Each edge colour is averaged with its eight neighbours on either side,
    // around the ring's join as anywhere else.
    constexpr int kReach = 8;
    std::vector<BorderTriangle::Vertex> innerPoints(n);
    for (size_t k = 0; k < n; ++k) {
        float sum[3] = {};
        for (int j = -kReach; j <= kReach; ++j) {
            const long long count = static_cast<long long>(n);
            const long long index = ((static_cast<long long>(k) + j) % count + count) % count;
            const TerrainVertex& v = *ring[static_cast<size_t>(index)].inner;
            sum[0] += v.red;
            sum[1] += v.green;
            sum[2] += v.blue;
        }
        const TerrainVertex& v = *ring[k].inner;
        innerPoints[k] = {v.x, v.y, v.z, sum[0] / (2 * kReach + 1), sum[1] / (2 * kReach + 1), sum[2] / (2 * kReach + 1)};
    }
    auto outer = [&](size_t k) {
        return BorderTriangle::Vertex{ring[k].outerX, 0.0f, ring[k].outerZ, mean[0], mean[1], mean[2]};
    };

    borderTriangles.reserve(2 * n);
    for (size_t k = 0; k < n; ++k) {
        const size_t e = (k + 1) % n;
        borderTriangles.push_back({{innerPoints[k], innerPoints[e], outer(e)}});
        borderTriangles.push_back({{innerPoints[k], outer(e), outer(k)}});
    }
}

void HXArea::generateClouds(unsigned count, float baseAltitude)
{
    clouds.clear();
    clouds.reserve(count);
    for (unsigned i = 0; i < count; ++i) {
        AreaCloud cloud;
        // Each draw is a statement of its own: the order of the draws is the
        // field's identity.
        cloud.x = static_cast<float>(static_cast<int32_t>(areaRandomInt(360000)) - 180000);
        cloud.y = static_cast<float>(areaRandomInt(10000)) + baseAltitude - 10000.0f;
        cloud.z = static_cast<float>(static_cast<int32_t>(areaRandomInt(360000)) - 180000);
        cloud.shade = areaRandomUnit() * 0.25f + 0.7f;
        const float radius = areaRandomUnit() * 6000.0f + 1200.0f;
        const unsigned puffCount = areaRandomInt(5) + 7;
        cloud.puffs.reserve(puffCount);
        for (unsigned p = 0; p < puffCount; ++p) {
            CloudPuff puff;
            const float angle = areaRandomUnit() * 6.284f;
            const float unit = areaRandomUnit();
            const float r = unit * unit;
            puff.offsetX = cosf(angle) * r * radius;
            puff.offsetZ = sinf(angle) * r * radius;
            const float h = 1.0f - r;
            puff.offsetY = h * h * radius * 0.55f;
            const float size = (areaRandomUnit() * 0.5f + 0.75f) * ((h * 0.42f + 0.38f) * radius);
            const float aspect = areaRandomUnit() * 0.5f + 0.75f;
            puff.sizeX = aspect * size;
            puff.sizeZ = size / aspect;
            puff.sizeY = (areaRandomUnit() * 0.15f + 0.28f) * size;
            cloud.puffs.push_back(puff);
        }
        clouds.push_back(std::move(cloud));
    }
}
