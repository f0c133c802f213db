/*
 * Loads the conversation assets once. It opens four shape and palette archives from the asset
 * manager, then walks the conversation data file. From it, it builds backgrounds (locations with
 * layered pictures and palette ranges), faces, figures and palette numbers, each kept in a map by
 * name. The shapes, shape sets, records and nested archive blocks it builds are held in its owned
 * vectors and nestedBlocks, so the raw pointers it hands out stay valid while it lives. A lookup
 * of an unknown name logs a message and returns a dummy record filled with a blank picture.
 */
#include "formats/ConvAssetManager.h"

#include "data/ServiceHolder.h"
#include "data/AssetManager.h"
#include "data/IffSaxLexer.h"
#include "data/RLEShape.h"
#include "data/ShapeSet.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// Pictures shorter than the frame sit below the top band.
constexpr int kLayerFullHeight = 199;
// A face counts as short below 198 rows, a layer below 199; a short one is moved to x 0, y 24,
// e.g. a 170-row layer then covers rows 24 to 193.
constexpr int kFaceFullHeight = 198;
constexpr int32_t kBandTop = 24;

// Of each 5-byte layer record only the first three bytes are read: source, picture index and
// palette index. Face, figure and palette records are 9 bytes: an 8-byte name, then one index
// byte.
constexpr size_t kLayerRecordSize = 5;
constexpr size_t kNameRecordSize = 9;
constexpr size_t kMaxNameLength = 8;

// A name field: its bytes up to the first NUL, at most `limit` of them.
std::string nameField(const uint8_t* data, size_t size, size_t limit)
{
    // Bounded by size as well as limit, so a record shorter than 8 bytes is never read past; e.g.
    // bytes A, B, 0 give a two-character name.
    const size_t n = std::min(size, limit);
    size_t length = 0;
    while (length < n && data[length] != 0) ++length;
    return std::string(reinterpret_cast<const char*>(data), length);
}

} // namespace

// Static, so every location layer that points at this range stays valid for the whole run.
const uint8_t ConvAssetManager::kEmptyPaletteRange[4] = {0, 0, 0, 0};

ConvAssetManager* ConvAssetManager::instance()
{
    return ServiceHolder<ConvAssetManager>::get();
}

void ConvAssetManager::destroyInstance()
{
    ServiceHolder<ConvAssetManager>::destroy();
}

ConvAssetManager::ConvAssetManager()
    : assets(AssetManager::instance())
{
    // The dummies start without shapes; the getters fill them only when a lookup misses.
    dummyLocation.name = "dummy";
    dummyFace.name = "dummy";
    dummyFigure.name = "dummy";
}

ConvAssetManager::~ConvAssetManager()
{
    // The store is the archives' last user: their entry records and exploded
    // blocks go with it.
    for (PakArchive* archive : {&convShapes, &convPalettes, &optShapes, &optPalettes}) archive->releaseEntries();
}

void ConvAssetManager::openArchive(PakArchive& archive, const std::string& path, const char* name)
{
    // A path the asset manager does not know leaves the archive unparsed.
    const TreEntry* entry = assets->getEntryByName(path);
    if (!entry) return;
    archive.parse(name, entry->data, entry->size);
}

void ConvAssetManager::init()
{
    // Only the first call loads. The archives are opened before the data file because readers of
    // the data file index into them.
    if (initialised) return;
    initialised = true;
    openArchive(convShapes, assets->convShapesPakPath, "CONVSHPS.PAK");
    openArchive(convPalettes, assets->convPalettesPakPath, "CONVPALS.PAK");
    openArchive(optShapes, assets->optShapesPakPath, "OPTSHPS.PAK");
    openArchive(optPalettes, assets->optPalettesPakPath, "OPTPALS.PAK");
    // Without the data file the maps stay empty, and every location, face and figure lookup
    // returns a dummy.
    if (const TreEntry* entry = assets->getEntryByName(assets->convDataIffPath))
        parseConvData(IffChunk::whole(entry->data, entry->size));
}

void ConvAssetManager::parseConvData(const IffChunk& chunk)
{
    // Makes a handler for a chunk whose DATA subchunks are each one record, passed to the given
    // member reader; FACE, FIGR, PFIG and FCPL differ only in that reader.
    auto container = [this](void (ConvAssetManager::*record)(const uint8_t*, size_t)) {
        return [this, record](const IffChunk& c) {
            IffSaxLexer lexer;
            lexer.parseMemory(c,
                              {{"DATA", [this, record](const uint8_t* d, size_t n) { (this->*record)(d, n); }}});
        };
    };
    IffHandlerMap top;
    top["BCKS"] = [this](const IffChunk& c) {
        IffSaxLexer lexer;
        lexer.parseMemory(c,
                          {{"BACK", [this](const IffChunk& c) { readBackground(c); }}});
    };
    top["FACE"] = container(&ConvAssetManager::readFace);
    top["FIGR"] = container(&ConvAssetManager::readFigure);
    // readFigurePalette can only update a figure already read from a FIGR record.
    top["PFIG"] = container(&ConvAssetManager::readFigurePalette);
    top["FCPL"] = container(&ConvAssetManager::readFacePalette);
    // FGPL records are walked but not read; chunks of 8 bytes or less are skipped outright.
    top["FGPL"] = [](const IffChunk& c) {
        if (c.size <= 8) return;
        IffSaxLexer lexer;
        lexer.parseMemory(c, {{"DATA", [](const uint8_t*, size_t) {}}});
    };
    IffSaxLexer lexer;
    lexer.parseMemory(chunk, std::move(top));
}

void ConvAssetManager::readBackground(const IffChunk& chunk)
{
    // currentLocation is what the INFO and DATA handlers write into during this chunk, and it is
    // cleared afterwards. A later BACK with the same name replaces the map entry, while both stay
    // owned.
    ownedLocations.push_back(std::make_unique<ConvLocation>());
    currentLocation = ownedLocations.back().get();
    IffSaxLexer lexer;
    lexer.parseMemory(chunk,
                      {{"INFO", [this](const uint8_t* d, size_t n) { readBackgroundInfo(d, n); }},
                       {"DATA", [this](const IffChunk& c) { readBackgroundLayers(c); }}});
    locations[currentLocation->name] = currentLocation;
    currentLocation = nullptr;
}

void ConvAssetManager::readBackgroundInfo(const uint8_t* data, size_t size)
{
    if (!data) return;
    currentLocation->name = nameField(data, size, kMaxNameLength);
}

void ConvAssetManager::readBackgroundLayers(const IffChunk& chunk)
{
    // Fewer than 5 bytes cannot hold one layer record.
    if (!chunk.data || chunk.size < kLayerRecordSize) return;
    // Layers are read as far as the file holds them: in a file cut short the
    // zeros that pad the chunk to its claimed size would each become a blank
    // layer (millions of them for a few bytes).
    const size_t held = chunk.recordBytesFromFile(kLayerRecordSize);
    // Only whole records count, e.g. 17 bytes held give 3 layers and the 2 left over are ignored.
    const size_t count = held / kLayerRecordSize;
    // A single layer is still added; the message only warns.
    if (count == 1) std::printf("Warning: Background %8s has only 1 layer.\n", currentLocation->name.c_str());
    for (size_t i = 0; i < count; ++i) {
        const uint8_t* record = chunk.data + i * kLayerRecordSize;
        addLocationLayer(record[0], record[1], record[2]);
    }
}

void ConvAssetManager::addLocationLayer(uint8_t source, uint8_t pictureIndex, uint8_t paletteIndex)
{
    // Sources other than the two archive pairs name nothing: a blank picture
    // and a range of no colours.
    const PakArchive* shapes = source == 0 ? &convShapes : source == 1 ? &optShapes : nullptr;
    const PakArchive* palettes = source == 0 ? &convPalettes : source == 1 ? &optPalettes : nullptr;

    const PakEntry* pictureEntry = shapes ? shapes->getEntry(pictureIndex) : nullptr;
    RLEShape* picture = nullptr;
    // A missing or empty entry still adds a layer, so layers, layerPalettes and layerPaletteSizes
    // keep one element per layer each.
    if (!pictureEntry || pictureEntry->size == 0)
        picture = keepShape(RLEShape::emptyShape());
    else
        picture = readLayerPicture(*pictureEntry, pictureIndex);
    currentLocation->layers.push_back(picture);

    const PakEntry* range = palettes ? palettes->getEntry(paletteIndex) : nullptr;
    // Stores the archive entry's own pointer and size; nothing is copied here.
    if (range && range->data) {
        currentLocation->layerPalettes.push_back(range->data);
        currentLocation->layerPaletteSizes.push_back(range->size);
    } else {
        currentLocation->layerPalettes.push_back(kEmptyPaletteRange);
        currentLocation->layerPaletteSizes.push_back(sizeof kEmptyPaletteRange);
    }
}

RLEShape* ConvAssetManager::readLayerPicture(const PakEntry& entry, uint8_t pictureIndex)
{
    // Each layer picture is itself a small PAK archive whose first entry is the RLE shape.
    PakArchive nested;
    nested.parse("", entry.data, entry.size);
    // The nested archive's size word may count less than the entry holds;
    // then its low half names the archive's true length. It is trusted only
    // when it stays inside the entry.
    if (!nested.isValid() && entry.size >= 2) {
        // Little-endian: bytes 0x40, 0x01 give 320, and the archive is parsed again only if the
        // entry holds at least 320 bytes.
        const size_t declared = size_t{entry.data[0]} | size_t{entry.data[1]} << 8;
        if (declared <= entry.size) nested.parse("", entry.data, declared);
    }
    const PakEntry* first = nested.isValid() ? nested.getEntry(0) : nullptr;
    RLEShape* picture = nullptr;
    // A still-invalid archive logs and yields a blank; a valid one with no first entry yields a
    // blank silently.
    if (!nested.isValid()) {
        std::printf("ConvAssetManager: Cannot find shape ID %d for background '%s', returning dummy shape instead.\n",
                    pictureIndex, currentLocation->name.c_str());
        picture = RLEShape::emptyShape();
    } else if (!first) {
        picture = RLEShape::emptyShape();
    } else {
        picture = new RLEShape();
        picture->init(first->data, first->size);
        if (picture->height() < kLayerFullHeight) {
            picture->x = 0;
            picture->y = kBandTop;
        }
    }
    // The local archive's blocks are moved into nestedBlocks so they outlive it; the picture was
    // built from its first entry.
    for (auto& block : nested.releaseEntries()) nestedBlocks.push_back(std::move(block));
    return keepShape(picture);
}

void ConvAssetManager::readFace(const uint8_t* data, size_t size)
{
    if (!data || size < kNameRecordSize) return;
    const std::string name = nameField(data, size, kMaxNameLength);
    OwnedShapeSet set(new ShapeSet);
    // The index byte after the name selects a conversation shapes entry. A missing entry leaves an
    // empty set, still registered under the name.
    if (const PakEntry* entry = convShapes.getEntry(data[8])) set->initFromShapeList(entry->data, entry->size);
    for (RLEShape* shape : set->shapes)
        if (shape->height() < kFaceFullHeight) {
            shape->x = 0;
            shape->y = kBandTop;
        }
    // A second FACE record with the same name replaces the map entry; the earlier face stays
    // owned.
    ownedFaces.push_back(std::make_unique<ConvFace>(ConvFace{name, keepSet(std::move(set))}));
    faces[name] = ownedFaces.back().get();
}

void ConvAssetManager::readFigure(const uint8_t* data, size_t size)
{
    if (!data || size < kNameRecordSize) return;
    const std::string name = nameField(data, size, kMaxNameLength);
    OwnedShapeSet set(new ShapeSet);
    if (const PakEntry* entry = convShapes.getEntry(data[8])) {
        PakArchive pak;
        // A figure entry may be a PAK of shapes or a plain shape list; a parse that yields no
        // entries falls back to the list. Either way, the temporary archive's blocks are kept.
        pak.parse("FIGR", entry->data, entry->size);
        if (pak.getNumEntries() > 0)
            set->initFromPak(pak);
        else
            set->initFromShapeList(entry->data, entry->size);
        for (auto& block : pak.releaseEntries()) nestedBlocks.push_back(std::move(block));
    }
    // The three trailing fields start at 0; readFigurePalette may later set paletteId.
    ownedFigures.push_back(std::make_unique<ConvFigure>(ConvFigure{name, keepSet(std::move(set)), 0, 0, 0}));
    figures[name] = ownedFigures.back().get();
}

void ConvAssetManager::readFigurePalette(const uint8_t* data, size_t size)
{
    if (!data || size < kNameRecordSize) return;
    const auto found = figures.find(nameField(data, size, kMaxNameLength));
    // A missing figure is left alone, as is a name mapped to the dummy by an earlier failed
    // lookup, so the shared dummy never takes a palette.
    if (found != figures.end() && found->second && found->second != &dummyFigure) found->second->paletteId = data[8];
}

void ConvAssetManager::readFacePalette(const uint8_t* data, size_t size)
{
    if (!data || size < kNameRecordSize) return;
    const std::string name = nameField(data, size, kMaxNameLength);
    // A later record for the same name overwrites the earlier one.
    facePalettes[name] = ConvFacePalette{name, data[8]};
}

RLEShape* ConvAssetManager::keepShape(RLEShape* shape)
{
    // Takes ownership; the caller keeps the raw pointer, valid while the manager lives.
    ownedShapes.emplace_back(shape);
    return shape;
}

ShapeSet* ConvAssetManager::keepSet(OwnedShapeSet set)
{
    ownedSets.push_back(std::move(set));
    return ownedSets.back().get();
}

ShapeSet* ConvAssetManager::blankSet()
{
    OwnedShapeSet set(new ShapeSet);
    // The set holds exactly one blank shape.
    set->addShape(keepShape(RLEShape::emptyShape()));
    return keepSet(std::move(set));
}

ConvLocation* ConvAssetManager::getLocation(std::string name)
{
    // operator[] inserts a null entry for an unknown name, which is then pointed at the dummy, so
    // later lookups of that name return the dummy without logging.
    ConvLocation*& location = locations[name];
    if (location) return location;
    std::printf("ConvAssetManager: Cannot find loc '%s', returning dummy loc instead.\n", name.c_str());
    // Each first miss of a new name appends one more blank layer and empty range to the shared
    // dummy, keeping its three lists the same length.
    dummyLocation.layers.push_back(keepShape(RLEShape::emptyShape()));
    dummyLocation.layerPalettes.push_back(kEmptyPaletteRange);
    dummyLocation.layerPaletteSizes.push_back(sizeof kEmptyPaletteRange);
    location = &dummyLocation;
    return location;
}

ConvFace* ConvAssetManager::getFace(std::string name)
{
    ConvFace*& face = faces[name];
    if (face) return face;
    std::printf("ConvAssetManager: Cannot find npc '%s', returning dummy npc instead.\n", name.c_str());
    // Each miss gives the shared dummy a fresh one-shape blank set.
    dummyFace.shapes = blankSet();
    face = &dummyFace;
    return face;
}

uint8_t ConvAssetManager::getFacePalette(std::string name)
{
    const auto found = facePalettes.find(name);
    // Unlike the other getters, an unknown name is neither logged nor inserted, and it gives 0.
    return found == facePalettes.end() ? 0 : found->second.paletteId;
}

ConvFigure* ConvAssetManager::getFigure(std::string name)
{
    const auto found = figures.find(name);
    // find is used rather than operator[], so an entry is added only on a miss, mapped to the
    // dummy.
    if (found != figures.end() && found->second) return found->second;
    std::printf("ConvAssetManager: Cannot find npc '%s', returning dummy npc instead.\n", name.c_str());
    dummyFigure.shapes = blankSet();
    figures[name] = &dummyFigure;
    return &dummyFigure;
}
