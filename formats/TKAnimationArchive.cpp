/*
 * Reads animation shots from IFF data: ANIM forms hold SHOT forms, and each SHOT becomes one
 * AnimationShot appended to the list given to parseFile or parse. Control nests through lexers:
 * ANIM goes to parseAnim, SHOT goes to parseShot, and parseShot sends timing, sound and group
 * chunks on, with each group's records passing through parseGroup to one record reader. The
 * members target and shot are set only while a list and a shot are being read, and the record
 * readers do nothing when shot is null.
 */
#include "formats/TKAnimationArchive.h"

#include "data/AssetManager.h"
#include "data/ByteStream.h"
#include "data/IffSaxLexer.h"
#include "data/PakArchive.h"
#include "data/ShapeSet.h"
#include "formats/ConvAssetManager.h"

namespace {

// A u16 length, then that many bytes; a length running past the chunk takes
// the bytes that remain.
std::string readCountedString(ByteStream& stream)
{
    const uint16_t length = stream.readUShort();
    const std::vector<uint8_t> bytes = stream.readBytes(length);
    return std::string(bytes.begin(), bytes.end());
}

// Start, end and step, x before y; the record starts at its start.
void readMotion(ByteStream& stream, AnimationMotion& motion)
{
    motion.startX = stream.readShort();
    motion.startY = stream.readShort();
    motion.endX = stream.readShort();
    motion.endY = stream.readShort();
    motion.stepX = stream.readShort();
    motion.stepY = stream.readShort();
    // restart is called only after all six fields are set, so it works from this record's values.
    motion.restart();
}

// A record's bytes as the file holds them. A record in a FORM that was cut
// short is followed by the zeros the lexer padded it with; its counted
// strings would take those zeros for text, so that a chunk claiming far more
// than it holds would cost what it claims, kept in every string read from it.
ByteStream recordStream(const IffChunk& chunk)
{
    return ByteStream(chunk.data, chunk.bytesFromFile());
}

} // namespace

// target is cleared once the lexer returns, so no later shot is appended to this list; the lexer's
// result for the file is returned.
bool TKAnimationArchive::parseFile(const std::string& path, AnimationShotList& shots)
{
    target = &shots;
    IffSaxLexer lexer;
    const bool read = lexer.parseFile(path, {{"ANIM", [this](const IffChunk& c) { parseAnim(c); }}});
    target = nullptr;
    return read;
}

void TKAnimationArchive::parse(const uint8_t* data, size_t size, AnimationShotList& shots)
{
    target = &shots;
    IffSaxLexer lexer;
    lexer.parseMemory(data, size, {{"ANIM", [this](const IffChunk& c) { parseAnim(c); }}});
    target = nullptr;
}

std::unique_ptr<PakArchive> TKAnimationArchive::loadPak(const std::string& path)
{
    // Null when the asset manager holds no entry of that name.
    const TreEntry* entry = AssetManager::instance()->getEntryByName(path);
    if (!entry) return nullptr;
    auto archive = std::make_unique<PakArchive>();
    archive->parse(path.c_str(), entry->data, entry->size);
    // opened keeps only the path and a plain pointer; the archive itself belongs to the caller, so
    // that pointer is good only while the caller's owner lives.
    opened.emplace_back(path, archive.get());
    return archive;
}

void TKAnimationArchive::parseAnim(const IffChunk& chunk)
{
    IffSaxLexer lexer;
    lexer.parseMemory(chunk, {{"SHOT", [this](const IffChunk& c) { parseShot(c); }}});
}

void TKAnimationArchive::parseShot(const IffChunk& chunk)
{
    // read owns the shot while its sub-chunks are read; shot is the plain pointer through which
    // each record reader fills it.
    auto read = std::make_unique<AnimationShot>();
    shot = read.get();
    using Self = TKAnimationArchive;
    // Builds a group chunk's handler: a BGND chunk, for example, is lexed again and each BKGD
    // record inside it goes to parseBackground.
    const auto group = [this](const char* recordTag, void (Self::*record)(const IffChunk&)) {
        return [this, recordTag, record](const IffChunk& c) { parseGroup(recordTag, record, c); };
    };
    IffSaxLexer lexer;
    lexer.parseMemory(chunk,
                      {{"SHTP", [this](const IffChunk& c) { parseTiming(c); }},
                       {"SOND", [this](const IffChunk& c) { parseSound(c); }},
                       {"BGND", group("BKGD", &Self::parseBackground)},
                       {"SPRT", group("SPRI", &Self::parseSprite)},
                       {"FGND", group("FRGD", &Self::parseForeground)},
                       {"CHAR", group("CHRC", &Self::parseCharacter)},
                       {"TEXT", group("TEXE", &Self::parseText)}});
    // Without a target the shot is freed when read goes out of scope; shot is cleared so that
    // later record chunks are ignored.
    if (target) target->push_back(std::move(read));
    shot = nullptr;
}

void TKAnimationArchive::parseGroup(const char* recordTag, void (TKAnimationArchive::*record)(const IffChunk&),
                                    const IffChunk& chunk)
{
    IffSaxLexer lexer;
    lexer.parseMemory(chunk, {{recordTag, [this, record](const IffChunk& c) { (this->*record)(c); }}});
}

void TKAnimationArchive::parseTiming(const IffChunk& chunk)
{
    if (!shot) return;
    ByteStream stream = recordStream(chunk);
    shot->duration = stream.readInt32();
    shot->tune = stream.readByte();
    shot->soundTick = stream.readUShort();
}

void TKAnimationArchive::parseSound(const IffChunk& chunk)
{
    if (!shot) return;
    ByteStream stream = recordStream(chunk);
    const std::string path = readCountedString(stream);
    shot->soundEntry = stream.readUShort();
    // A path the asset manager does not hold leaves both the archive and the clip unset; otherwise
    // the clip is the entry's data and size, with its archive kept on the shot.
    shot->soundArchive = loadPak(path);
    if (!shot->soundArchive) return;
    if (const PakEntry* entry = shot->soundArchive->getEntry(shot->soundEntry))
        shot->soundClip = AnimationClip{entry->data, entry->size};
}

OwnedShapeSet TKAnimationArchive::buildShapeSet(const PakArchive* archive, int32_t entryIndex)
{
    // Null for a missing archive, a negative index or an entry the archive lacks.
    const PakEntry* entry = archive && entryIndex >= 0 ? archive->getEntry(static_cast<size_t>(entryIndex)) : nullptr;
    if (!entry) return nullptr;
    // Most entries are PAKs of shapes; the others are shape lists.
    PakArchive nested;
    nested.parse("temp", entry->data, entry->size, archive->keepEntries());
    OwnedShapeSet set(new ShapeSet);
    set->initFromPakAt(nested, 0);
    // A set that found no shape in the nested archive is replaced by a fresh one, so nothing from
    // the PAK attempt mixes with the shape list reading.
    if (set->count() == 0) {
        set.reset(new ShapeSet);
        set->initFromShapeList(entry->data, entry->size);
    }
    return set;
}

std::unique_ptr<AnimationLayer> TKAnimationArchive::readLayer(const IffChunk& chunk)
{
    ByteStream stream = recordStream(chunk);
    auto layer = std::make_unique<AnimationLayer>();
    const std::string shapesPath = readCountedString(stream);
    const std::string palettePath = readCountedString(stream);
    layer->shapesEntry = stream.readUShort();
    // The palette entry is a 16-bit field of which only the low byte is kept: 0x0105 gives 5.
    layer->paletteEntry = static_cast<uint8_t>(stream.readUShort());
    layer->frame = stream.readUShort();
    layer->keepPalette = stream.readByte() != 0;
    readMotion(stream, *layer);

    layer->shapesArchive = loadPak(shapesPath);
    // An empty palette path loads no palette archive.
    if (!palettePath.empty()) layer->paletteArchive = loadPak(palettePath);
    layer->shapeSet = buildShapeSet(layer->shapesArchive.get(), layer->shapesEntry);
    // The palette is the set's first palette, when it has one.
    if (layer->shapeSet && !layer->shapeSet->palettes.empty()) layer->palette = layer->shapeSet->palettes[0];
    return layer;
}

void TKAnimationArchive::parseBackground(const IffChunk& chunk)
{
    if (shot) shot->backgrounds.push_back(readLayer(chunk));
}

void TKAnimationArchive::parseForeground(const IffChunk& chunk)
{
    if (shot) shot->foregrounds.push_back(readLayer(chunk));
}

void TKAnimationArchive::parseSprite(const IffChunk& chunk)
{
    if (!shot) return;
    ByteStream stream = recordStream(chunk);
    auto sprite = std::make_unique<AnimationSprite>();
    const std::string shapesPath = readCountedString(stream);
    const std::string palettePath = readCountedString(stream);
    sprite->shapesEntry = stream.readUShort();
    sprite->unreadWord = stream.readUShort();
    sprite->paletteEntry = static_cast<uint8_t>(stream.readUShort());
    sprite->keepPalette = stream.readByte() != 0;
    readMotion(stream, *sprite);
    sprite->baseFrame = stream.readByte();
    sprite->loop = stream.readByte() != 0;
    sprite->firstFrame = stream.readShort();
    sprite->unreadShort = stream.readShort();
    // currentFrame starts at 1 whatever the file holds.
    sprite->currentFrame = 1;

    sprite->shapesArchive = loadPak(shapesPath);
    if (!palettePath.empty()) sprite->paletteArchive = loadPak(palettePath);
    sprite->shapeSet = buildShapeSet(sprite->shapesArchive.get(), sprite->shapesEntry);
    if (sprite->shapeSet && !sprite->shapeSet->palettes.empty()) sprite->palette = sprite->shapeSet->palettes[0];
    shot->sprites.push_back(std::move(sprite));
}

void TKAnimationArchive::parseCharacter(const IffChunk& chunk)
{
    if (!shot) return;
    ByteStream stream = recordStream(chunk);
    auto character = std::make_unique<AnimationCharacter>();
    character->name = readCountedString(stream);
    character->text = readCountedString(stream);
    character->x = stream.readShort();
    character->y = stream.readShort();
    for (int32_t& value : character->unread) value = stream.readShort();
    character->paletteEntry = stream.readByte();
    character->partA = stream.readByte();
    character->partB = stream.readByte();
    character->partC = stream.readByte();
    character->talking = stream.readByte() != 0;
    // The face shapes come from the conversation asset manager's face for the character's name.
    character->face = ConvAssetManager::instance()->getFace(character->name)->shapes;
    shot->characters.push_back(std::move(character));
}

void TKAnimationArchive::parseText(const IffChunk& chunk)
{
    if (!shot) return;
    ByteStream stream = recordStream(chunk);
    auto text = std::make_unique<AnimationText>();
    text->midgameKey = readCountedString(stream);
    // Both indices are signed bytes, so a stored 255 reads as -1.
    text->textIndex = static_cast<int8_t>(stream.readByte());
    text->fontIndex = static_cast<int8_t>(stream.readByte());
    text->unreadShort = stream.readUShort();
    text->x = stream.readShort();
    text->y = stream.readShort();
    for (int32_t& value : text->unread) value = stream.readShort();
    text->colour = stream.readByte();
    shot->texts.push_back(std::move(text));
}
