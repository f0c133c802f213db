/*
 * Encodes cut-scene records into byte layouts whose field order follows the record structs, and
 * assembles them into IFF structure. Each AnimShotWriter call appends chunks to its body_ in call
 * order, so chunk order in the file is the order of calls. A group wraps every encoded record in a
 * chunk of the record tag, then emits the collection as a FORM of the group tag or as one plain
 * chunk holding the same bytes. animFile nests each shot's body as FORM SHOT inside one FORM ANIM.
 */
#include "support/AnimWriter.h"

#include "support/ByteWriter.h"

namespace vftest {

namespace {

// Writes the text's length as a word, then its characters, with no terminator; an empty string
// yields only a zero length.
void counted(ByteWriter& w, const std::string& text)
{
    w.u16le(static_cast<uint32_t>(text.size())).str(text);
}

} // namespace

std::vector<uint8_t> encodeLayer(const AnimLayerRecord& r)
{
    ByteWriter w;
    counted(w, r.shapesPath);
    counted(w, r.palettePath);
    // keepPalette is a single byte written after the three words, so the six coordinates that
    // follow begin at an odd offset after the strings.
    w.u16le(r.shapesEntry).u16le(r.paletteEntry).u16le(r.frame).u8(r.keepPalette);
    // Coordinates go out in the braced order start, end, step, each as a signed word.
    for (int16_t v : {r.startX, r.startY, r.endX, r.endY, r.stepX, r.stepY}) w.i16le(v);
    return w.take();
}

std::vector<uint8_t> encodeSprite(const AnimSpriteRecord& r)
{
    ByteWriter w;
    counted(w, r.shapesPath);
    counted(w, r.palettePath);
    // Unlike a layer, a sprite has unreadWord between shapesEntry and paletteEntry, and it has no
    // frame word.
    w.u16le(r.shapesEntry).u16le(r.unreadWord).u16le(r.paletteEntry).u8(r.keepPalette);
    for (int16_t v : {r.startX, r.startY, r.endX, r.endY, r.stepX, r.stepY}) w.i16le(v);
    w.u8(r.baseFrame).u8(r.loop).i16le(r.firstFrame).i16le(r.unreadShort);
    return w.take();
}

std::vector<uint8_t> encodeCharacter(const AnimCharacterRecord& r)
{
    ByteWriter w;
    counted(w, r.name);
    counted(w, r.text);
    w.i16le(r.x).i16le(r.y);
    // The four unread shorts are still written, so a test can place any value where a reader
    // skips.
    for (int16_t v : r.unread) w.i16le(v);
    w.u8(r.paletteEntry).u8(r.partA).u8(r.partB).u8(r.partC).u8(r.talking);
    return w.take();
}

std::vector<uint8_t> encodeText(const AnimTextRecord& r)
{
    ByteWriter w;
    counted(w, r.midgameKey);
    // The signed indices are cast to bytes, which keeps their bit pattern: a textIndex of -1 is
    // written as 0xFF.
    w.u8(static_cast<uint8_t>(r.textIndex)).u8(static_cast<uint8_t>(r.fontIndex)).u16le(r.unreadShort);
    w.i16le(r.x).i16le(r.y);
    for (int16_t v : r.unread) w.i16le(v);
    w.u8(r.colour);
    return w.take();
}

std::vector<uint8_t> encodeTiming(int32_t duration, uint8_t tune, uint16_t soundTick)
{
    // Seven bytes in total: 4 for duration, 1 for tune, 2 for soundTick.
    return ByteWriter().i32le(duration).u8(tune).u16le(soundTick).take();
}

std::vector<uint8_t> encodeSound(const std::string& path, uint16_t entry)
{
    ByteWriter w;
    counted(w, path);
    w.u16le(entry);
    return w.take();
}

AnimShotWriter& AnimShotWriter::timing(int32_t duration, uint8_t tune, uint16_t soundTick)
{
    body_.chunk("SHTP", encodeTiming(duration, tune, soundTick));
    return *this;
}

AnimShotWriter& AnimShotWriter::sound(const std::string& path, uint16_t entry)
{
    body_.chunk("SOND", encodeSound(path, entry));
    return *this;
}

AnimShotWriter& AnimShotWriter::group(const std::string& tag, const std::string& recordTag,
                                      const std::vector<std::vector<uint8_t>>& records, bool asChunk)
{
    IffWriter inner;
    // Each record becomes one chunk of recordTag. An empty list still emits the group, as an empty
    // FORM or an empty chunk.
    for (const auto& record : records) inner.chunk(recordTag, record);
    // With asChunk the inner chunks become the payload of a plain chunk instead of a FORM, so
    // tests can present a group in the other container.
    if (asChunk)
        body_.chunk(tag, inner.data());
    else
        body_.form(tag, inner);
    return *this;
}

template <class Record, class Encode>
static std::vector<std::vector<uint8_t>> encodeAll(const std::vector<Record>& records, Encode encode)
{
    std::vector<std::vector<uint8_t>> out;
    for (const Record& r : records) out.push_back(encode(r));
    return out;
}

AnimShotWriter& AnimShotWriter::backgrounds(const std::vector<AnimLayerRecord>& records, bool asChunk)
{
    return group("BGND", "BKGD", encodeAll(records, encodeLayer), asChunk);
}

AnimShotWriter& AnimShotWriter::foregrounds(const std::vector<AnimLayerRecord>& records, bool asChunk)
{
    return group("FGND", "FRGD", encodeAll(records, encodeLayer), asChunk);
}

AnimShotWriter& AnimShotWriter::sprites(const std::vector<AnimSpriteRecord>& records, bool asChunk)
{
    return group("SPRT", "SPRI", encodeAll(records, encodeSprite), asChunk);
}

AnimShotWriter& AnimShotWriter::characters(const std::vector<AnimCharacterRecord>& records, bool asChunk)
{
    return group("CHAR", "CHRC", encodeAll(records, encodeCharacter), asChunk);
}

AnimShotWriter& AnimShotWriter::texts(const std::vector<AnimTextRecord>& records, bool asChunk)
{
    return group("TEXT", "TEXE", encodeAll(records, encodeText), asChunk);
}

AnimShotWriter& AnimShotWriter::chunk(const std::string& tag, const std::vector<uint8_t>& data)
{
    body_.chunk(tag, data);
    return *this;
}

std::vector<uint8_t> animFile(const std::vector<AnimShotWriter>& shots)
{
    IffWriter body;
    // Shots appear in vector order.
    for (const AnimShotWriter& shot : shots) body.form("SHOT", shot.body());
    return IffWriter().form("ANIM", body).take();
}

std::vector<uint8_t> paletteRange(uint16_t first, const std::vector<uint8_t>& triples)
{
    // The count is triples.size() / 3 by integer division. For example, {63, 0, 0} at 100 writes
    // 100, 1, then the three bytes. Bytes beyond whole triples are written but not counted.
    return ByteWriter().u16le(first).u16le(static_cast<uint32_t>(triples.size() / 3)).bytes(triples).take();
}

} // namespace vftest
