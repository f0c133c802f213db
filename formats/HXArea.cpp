#include "formats/HXArea.h"

#include "data/AssetManager.h"
#include "data/ByteStream.h"
#include "data/IffSaxLexer.h"
#include "data/PakArchive.h"
#include "display/RendererHooks.h"
#include "engine/ServiceHooks.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>

namespace {

constexpr int kEntryCount = 7;
constexpr size_t kHeaderEntry = 0;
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
    for (int level = 0; level < kLevelCount; ++level)
        readBlocks(level, *archive->getEntry(1 + level), kLevelSides[level]);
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
    const IffChunkHandler ignore = [](const uint8_t*, size_t) {};
    IffSaxLexer lexer;
    lexer.parseMemory(entry.data, entry.size, {{"VERS", ignore}, {"INFO", ignore}});
}

void HXArea::readBlocks(int level, const PakEntry& entry, int side)
{
    if (level < 0 || level >= kLevelCount || side <= 0 || side * side > TerrainBlock::kMaxVertices) return;
    PakArchive pak;
    pak.parse("BLOCKS", entry.data, entry.size);

    // Blocks the archive does not hold stay unread, also after an earlier file.
    for (TerrainBlock& block : blocks[level]) block.side = 0;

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
