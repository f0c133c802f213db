/*
 * Builds the byte inputs for conversation tests. ConvDataWriter gathers name records and
 * backgrounds into groups keyed by FORM type, and build() turns them into nested IFF FORMs through
 * IffWriter, one FORM per group in the order each type was first used. ConvScriptBuilder appends
 * opcode records to one growing buffer, so the order of calls is the order of records in the
 * script. implodedConversation then wraps a finished script as a CONV.PAK entry.
 */
#include "support/ConvWriter.h"

#include "support/IffWriter.h"
#include "support/StormDcl.h"

namespace vftest {

namespace {

// Makes a 10-byte record: the name in 8 bytes, cut or zero-padded, then the entry, then a zero;
// ("guard", 3) gives g u a r d 0 0 0 3 0.
std::vector<uint8_t> nameRecord(const std::string& name, uint8_t entry)
{
    std::vector<uint8_t> bytes(8, 0);
    for (size_t i = 0; i < name.size() && i < 8; ++i) bytes[i] = static_cast<uint8_t>(name[i]);
    bytes.push_back(entry);
    bytes.push_back(0);  // the unread rest of a record
    return bytes;
}

} // namespace

// Linear search that creates the group on first use, which fixes its place in the output order;
// the returned reference lasts only until another group is added, because groups_ may reallocate.
ConvDataWriter::Group& ConvDataWriter::group(const std::string& type)
{
    for (Group& g : groups_)
        if (g.type == type) return g;
    groups_.push_back({type, {}});
    return groups_.back();
}

ConvDataWriter& ConvDataWriter::background(const ConvBackground& b)
{
    // Only reserves the BCKS group's place in the order; every background goes into that one FORM,
    // whenever it is added.
    group("BCKS");
    backgrounds_.push_back(b);
    return *this;
}

ConvDataWriter& ConvDataWriter::face(const std::string& name, uint8_t entry)
{
    group("FACE").chunks.push_back(nameRecord(name, entry));
    return *this;
}

ConvDataWriter& ConvDataWriter::figure(const std::string& name, uint8_t entry)
{
    group("FIGR").chunks.push_back(nameRecord(name, entry));
    return *this;
}

ConvDataWriter& ConvDataWriter::figurePalette(const std::string& name, uint8_t entry)
{
    group("PFIG").chunks.push_back(nameRecord(name, entry));
    return *this;
}

ConvDataWriter& ConvDataWriter::facePalette(const std::string& name, uint8_t entry)
{
    group("FCPL").chunks.push_back(nameRecord(name, entry));
    return *this;
}

// Chunks are appended after any records this type already has, and each becomes its own DATA
// chunk.
ConvDataWriter& ConvDataWriter::rawRecords(const std::string& type, const std::vector<std::vector<uint8_t>>& chunks)
{
    Group& g = group(type);
    g.chunks.insert(g.chunks.end(), chunks.begin(), chunks.end());
    return *this;
}

std::vector<uint8_t> ConvDataWriter::build() const
{
    IffWriter out;
    for (const Group& g : groups_) {
        IffWriter body;
        if (g.type == "BCKS") {
            for (const ConvBackground& b : backgrounds_) {
                IffWriter back;
                // Without INFO the BACK form holds only the DATA chunk, for tests of a location
                // with no name.
                if (b.withInfo) {
                    std::vector<uint8_t> info(b.name.begin(), b.name.end());
                    info.push_back(0);
                    back.chunk("INFO", info);
                }
                std::vector<uint8_t> layers;
                // Five bytes per layer, the last two zero, so a two-layer location gives a 10-byte
                // DATA chunk.
                for (const ConvLayerRecord& l : b.layers) layers.insert(layers.end(), {l.source, l.picture, l.palette, 0, 0});
                back.chunk("DATA", layers);
                body.form("BACK", back);
            }
        }
        // For BCKS these chunks follow all the BACK forms, as sibling DATA chunks of the same
        // FORM.
        for (const auto& chunk : g.chunks) body.chunk("DATA", chunk);
        out.form(g.type, body);
    }
    return out.take();
}

ConvScriptBuilder& ConvScriptBuilder::raw(const std::vector<uint8_t>& bytes)
{
    bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
    return *this;
}

ConvScriptBuilder& ConvScriptBuilder::name(const std::string& n, size_t field)
{
    // Writes exactly `field` bytes: ("room", 8) gives r o o m 0 0 0 0, and a longer name is cut to
    // the field.
    for (size_t i = 0; i < field; ++i) bytes_.push_back(i < n.size() ? static_cast<uint8_t>(n[i]) : 0);
    return *this;
}

ConvScriptBuilder& ConvScriptBuilder::textBlock(const std::string& text, const std::string& voice)
{
    // With a voice the block is the voice name, a zero, the text and a zero; without one it ends
    // with the four bytes below instead.
    if (!voice.empty()) {
        raw(std::vector<uint8_t>(voice.begin(), voice.end())).raw({0});
        return raw(std::vector<uint8_t>(text.begin(), text.end())).raw({0});
    }
    return raw(std::vector<uint8_t>(text.begin(), text.end())).raw({0, 0x80, 0xF4, 0, 0});
}

ConvScriptBuilder& ConvScriptBuilder::location(const std::string& n)
{
    raw({0});
    name(n, 8);
    // A location record is 10 bytes: opcode, 8 name bytes, filler.
    return raw({0});
}

ConvScriptBuilder& ConvScriptBuilder::figure(const std::string& n, uint16_t x, uint16_t y)
{
    raw({1});
    name(n, 8);
    // High byte first, so x = 300 is written 0x01, 0x2C.
    return raw({static_cast<uint8_t>(x >> 8), static_cast<uint8_t>(x), static_cast<uint8_t>(y >> 8),
                static_cast<uint8_t>(y), 0});
}

ConvScriptBuilder& ConvScriptBuilder::figureText(const std::string& n, uint8_t colour, const std::string& text,
                                                 const std::string& voice)
{
    raw({2});
    name(n, 13);
    raw({colour});
    return textBlock(text, voice);
}

ConvScriptBuilder& ConvScriptBuilder::closeUp(const std::string& face, uint8_t expression, const std::string& loc,
                                              uint8_t placement, const std::string& text, uint8_t colour,
                                              const std::string& voice, bool viaFigureOpcode)
{
    if (viaFigureOpcode)
        raw({1, 3});
    else
        raw({3});
    // Faces and locations get 9-byte fields here, not the 8 of opcodes 0 and 1.
    name(face, 9);
    raw({expression});
    name(loc, 9);
    raw({placement, 0, 0, 0});
    textBlock(text, voice);
    // The colour comes after the text block here, while text() and figureText() put it before.
    return raw({colour});
}

ConvScriptBuilder& ConvScriptBuilder::text(uint8_t colour, const std::string& t, const std::string& voice)
{
    raw({10, colour});
    return textBlock(t, voice);
}

ConvScriptBuilder& ConvScriptBuilder::more(const std::string& t, const std::string& voice)
{
    raw({4});
    return textBlock(t, voice);
}

ConvScriptBuilder& ConvScriptBuilder::choice()
{
    return raw({11, 0, 0});
}

ConvScriptBuilder& ConvScriptBuilder::separator(bool withBytes)
{
    return withBytes ? raw({12, 0x55, 0x55}) : raw({12});
}

ConvScriptBuilder& ConvScriptBuilder::wingman()
{
    return raw({15});
}

ConvScriptBuilder& ConvScriptBuilder::prefix14()
{
    return raw({14, 0x77, 0x77});
}

std::vector<uint8_t> implodedConversation(const std::vector<uint8_t>& script)
{
    std::vector<uint8_t> entry = {0x11, 0x22, 0x33, 0x44};
    // The four bytes before the stream are written but not compressed; the script is imploded with
    // binary literals and a 4096-byte dictionary.
    const std::vector<uint8_t> stream = stormImplode(script, DclMode::Binary, 4096);
    entry.insert(entry.end(), stream.begin(), stream.end());
    return entry;
}

} // namespace vftest
