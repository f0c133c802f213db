/*
 * Builds the HUD's two layout sets by walking nested FORMs: parse descends REAL, then CHUD, and
 * each LARG or SMAL form is read into a new HudLayoutSet. While that set's children are walked,
 * currentSet points at it. Each element method moves its new record into currentSet and only then
 * walks the element's chunks, filling the record through a reference. The set is moved into its
 * slot after its walk, which is why the element methods reach it through currentSet. Shapes are
 * built by the element's own store.
 */
#include "formats/HXHud.h"

#include "formats/LayoutChunks.h"
#include "formats/RecordStream.h"

#include <string>
#include <utility>

namespace {

// Shapes of the plain chunks begin after an 8-byte header.
constexpr size_t kShapeOffset = 8;

// Word counts of the tape layouts and the words the named values are read from.
constexpr size_t kTapeWords = 22;
// words is indexed without checks, so each index must stay under its layout's count: 18 and 14 fit
// the heading's 19 words, and 19 and 21 fit the tape's 22.
constexpr size_t kHeadingWords = 19;
constexpr size_t kWordX = 0;
constexpr size_t kWordY = 1;
constexpr size_t kWordMarkSpacing = 10;
constexpr size_t kTapeWordWidth = 19;
constexpr size_t kTapeWordHeight = 21;
constexpr size_t kHeadingWordWidth = 18;
constexpr size_t kHeadingWordHeight = 14;

// The chunk's first `count` words; words past its end are 0, each reported.
std::vector<int16_t> wordsOf(const uint8_t* data, size_t size, size_t count)
{
    // Sized first, so callers can index up to count - 1 whatever the chunk held.
    std::vector<int16_t> words(count);
    RecordStream stream(data, size);
    for (int16_t& word : words) word = stream.readShort();
    return words;
}

// A shape chunk (SHAP or SHP2) into `slot`, replacing what was there.
IffChunkHandler shapeInto(HudElement& element, std::unique_ptr<RLEShape> HudElement::*slot)
{
    // The handler keeps a reference to the element, so the element must outlive the walk. Each
    // caller here has already moved the element into currentSet.
    return [&element, slot](const IffChunk& c) {
        auto shape = std::make_unique<RLEShape>();
        element.store.initPackedShape(*shape, c, kShapeOffset);
        // A second shape chunk with the same tag replaces the first shape.
        element.*slot = std::move(shape);
    };
}

} // namespace

const HudTextField* HudTextLayout::field(const std::string& tag) const
{
    // A linear search over kTags. An unknown tag gives null.
    for (size_t i = 0; i < kFieldCount; ++i)
        if (tag == kTags[i]) return &fields[i];
    return nullptr;
}

void HXHud::parse(const uint8_t* data, size_t size)
{
    const IffChunk chunk = IffChunk::whole(data, size);
    // Only a REAL form at the top is read; without one, both sets stay null.
    walkForm(chunk, {{"REAL", [this](const IffChunk& c) { parseRealForm(c); }}});
}

void HXHud::parseRealForm(const IffChunk& chunk)
{
    walkForm(chunk, {{"CHUD", [this](const IffChunk& c) { parseChudForm(c); }}});
}

void HXHud::parseChudForm(const IffChunk& chunk)
{
    // LARG fills largeSet and SMAL fills smallSet. A second form of either kind replaces the
    // earlier set.
    walkForm(chunk,
         {
             {"LARG", [this](const IffChunk& c) { parseSetForm(c, largeSet); }},
             {"SMAL", [this](const IffChunk& c) { parseSetForm(c, smallSet); }},
         });
}

void HXHud::parseSetForm(const IffChunk& chunk, std::unique_ptr<HudLayoutSet>& slot)
{
    auto set = std::make_unique<HudLayoutSet>();
    // Element methods write through currentSet, because slot is filled only after the walk.
    currentSet = set.get();
    // tape, plain and shapeSet each build a handler that carries the target member pointer, so one
    // element method serves many tags.
    auto tape = [this](std::unique_ptr<HudElement> HudLayoutSet::*element, bool heading) -> IffChunkHandler {
        return [this, element, heading](const IffChunk& c) { parseTapeForm(c, element, heading); };
    };
    auto plain = [this](std::unique_ptr<HudElement> HudLayoutSet::*element) -> IffChunkHandler {
        return [this, element](const IffChunk& c) { parsePlainForm(c, element); };
    };
    auto shapeSet = [this](std::unique_ptr<HudElement> HudLayoutSet::*element) -> IffChunkHandler {
        return [this, element](const IffChunk& c) { parseShapeSetForm(c, element); };
    };
    walkForm(chunk,
         {
             {"HINF", [this](const IffChunk& c) { parseInfoBlockForm(c); }},
             {"ASPD", tape(&HudLayoutSet::aspd, false)},
             {"ALTI", tape(&HudLayoutSet::alti, false)},
             {"LADD", [this](const IffChunk& c) { parseLadderForm(c); }},
             {"HEAD", tape(&HudLayoutSet::head, true)},
             {"COLL", plain(&HudLayoutSet::coll)},
             {"STAL", plain(&HudLayoutSet::stal)},
             {"FUEL", plain(&HudLayoutSet::fuel)},
             {"LCOS", shapeSet(&HudLayoutSet::lcos)},
             {"TARG", shapeSet(&HudLayoutSet::targ)},
             {"MISD", plain(&HudLayoutSet::misd)},
             {"CIRC", [this](const IffChunk& c) { parseCircleForm(c); }},
             {"CROS", plain(&HudLayoutSet::cros)},
             {"CCIP", plain(&HudLayoutSet::ccip)},
             {"CCRP", plain(&HudLayoutSet::ccrp)},
             {"STRF", plain(&HudLayoutSet::strf)},
             {"TTAG", [this](const IffChunk& c) { parseTextForm(c); }},
         });
    slot = std::move(set);
}

void HXHud::parseInfoBlockForm(const IffChunk& chunk)
{
    auto block = std::make_unique<HudInfoBlock>();
    HudInfoBlock& record = *block;
    // Owned by the set before INFO is read, so a form with no INFO still leaves a default block.
    currentSet->hinf = std::move(block);
    walkForm(chunk, {{"INFO", [&record](const uint8_t* d, size_t n) {
                           RecordStream stream(d, n);
                           // The fields are read in order: the lead value, three points as x then
                           // y, then the 8-byte label.
                           record.leadValue = stream.readShort();
                           for (HudPoint* point : {&record.pointA, &record.pointB, &record.pointC}) {
                               point->x = stream.readShort();
                               point->y = stream.readShort();
                           }
                           record.label = stream.readString(8);
                       }}});
}

void HXHud::parseTapeForm(const IffChunk& chunk, std::unique_ptr<HudElement> HudLayoutSet::*slot,
                          bool heading)
{
    auto created = std::make_unique<HudElement>();
    HudElement& element = *created;
    // Moved into the set first, so the handlers below write into the element the set already owns.
    currentSet->*slot = std::move(created);
    auto info = [&element, heading](const IffChunk& c) {
        element.infoBytes = chunkBytes(c);
        // Example: a heading INFO of 10 bytes gives five words and fourteen zeros, so width, taken
        // from word 18, is 0.
        const auto words = wordsOf(c.data, c.size, heading ? kHeadingWords : kTapeWords);
        element.x = words[kWordX];
        element.y = words[kWordY];
        element.markSpacing = words[kWordMarkSpacing];
        element.width = words[heading ? kHeadingWordWidth : kTapeWordWidth];
        element.height = words[heading ? kHeadingWordHeight : kTapeWordHeight];
    };
    IffHandlerMap handlers{{"INFO", info}, {"SHAP", shapeInto(element, &HudElement::shape)}};
    // The speed tape has no second shape.
    if (slot != &HudLayoutSet::aspd) handlers["SHP2"] = shapeInto(element, &HudElement::shape2);
    walkForm(chunk, std::move(handlers));
}

void HXHud::parsePlainForm(const IffChunk& chunk, std::unique_ptr<HudElement> HudLayoutSet::*slot)
{
    auto created = std::make_unique<HudElement>();
    HudElement& element = *created;
    currentSet->*slot = std::move(created);
    // A plain element keeps its INFO only as raw bytes.
    walkForm(chunk, {{"INFO", bytesInto(element.infoBytes)}, {"SHAP", shapeInto(element, &HudElement::shape)}});
}

void HXHud::parseShapeSetForm(const IffChunk& chunk, std::unique_ptr<HudElement> HudLayoutSet::*slot)
{
    auto created = std::make_unique<HudElement>();
    HudElement& element = *created;
    currentSet->*slot = std::move(created);
    // A shape archive, read whole: an archive packed behind "LZ" is unpacked by the archive itself.
    auto shapes = [&element](const IffChunk& c) {
        auto set = std::make_unique<ShapeSet>();
        element.store.fillSet(*set, "SHAPE", c);
        // A later SHAP replaces the earlier set.
        element.shapeSet = std::move(set);
    };
    walkForm(chunk, {{"INFO", bytesInto(element.infoBytes)}, {"SHAP", shapes}});
}

void HXHud::parseLadderForm(const IffChunk& chunk)
{
    auto created = std::make_unique<HudLadder>();
    HudLadder& ladder = *created;
    currentSet->ladd = std::move(created);
    // The vector element is part of the ladder, so it exists even when the form has no VECT.
    HudElement& vector = ladder.vectorElement;
    auto vectorForm = [&vector](const IffChunk& c) {
        walkForm(c, {{"INFO", bytesInto(vector.infoBytes)}, {"SHAP", shapeInto(vector, &HudElement::shape)}});
    };
    auto valuesForm = [&ladder](const IffChunk& c) {
        walkForm(c, {{"INFO", [&ladder](const IffChunk& c) {
                         ladder.infoBytes = chunkBytes(c);
                         RecordStream stream(c.data, c.size);
                         // Every slot of ladderValues is read; words past the chunk's end come
                         // back as 0.
                         for (int16_t& value : ladder.ladderValues) value = stream.readShort();
                     }}});
    };
    // The inner LADD shares its tag with the outer form but belongs to a different level, so the
    // two do not clash.
    walkForm(chunk, {{"VECT", vectorForm}, {"LADD", valuesForm}});
}

void HXHud::parseCircleForm(const IffChunk& chunk)
{
    auto created = std::make_unique<HudCircle>();
    HudCircle& circle = *created;
    currentSet->circ = std::move(created);
    walkForm(chunk, {{"INFO", [&circle](const uint8_t* d, size_t n) {
                           // Two words, so a short body gives zeros rather than a read past the
                           // end.
                           const auto words = wordsOf(d, n, 2);
                           circle.circleA = words[0];
                           circle.circleB = words[1];
                       }}});
}

void HXHud::parseTextForm(const IffChunk& chunk)
{
    auto created = std::make_unique<HudTextLayout>();
    HudTextLayout& layout = *created;
    currentSet->ttag = std::move(created);
    IffHandlerMap handlers;
    // One handler per text tag, each capturing its own field. A field with no chunk keeps its
    // default.
    for (size_t i = 0; i < HudTextLayout::kFieldCount; ++i) {
        HudTextField& field = layout.fields[i];
        handlers[HudTextLayout::kTags[i]] = [&field](const uint8_t* d, size_t n) {
            const auto words = wordsOf(d, n, 3);
            // The three words go into the field's members in declaration order.
            field = {words[0], words[1], words[2]};
        };
    }
    walkForm(chunk, std::move(handlers));
}
