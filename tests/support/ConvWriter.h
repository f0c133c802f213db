#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace vftest {

// Records of a CONVDATA file. A layer is (source, picture entry, palette
// entry); a name record is a name and an entry index.
struct ConvLayerRecord {
    uint8_t source = 0;
    uint8_t picture = 0;
    uint8_t palette = 0;
};
struct ConvNameRecord {
    std::string name;
    uint8_t entry = 0;
};
struct ConvBackground {
    std::string name;
    std::vector<ConvLayerRecord> layers;
    bool withInfo = true;
};

// Writes CONVDATA files: FORM BCKS holding one FORM BACK per location (INFO
// then DATA), then FORMs FACE, FIGR, PFIG and FCPL each holding one DATA
// chunk per record, and an FGPL whose DATA content nothing reads.
class ConvDataWriter {
public:
    ConvDataWriter& background(const ConvBackground& b);
    ConvDataWriter& face(const std::string& name, uint8_t entry);
    ConvDataWriter& figure(const std::string& name, uint8_t entry);
    ConvDataWriter& figurePalette(const std::string& name, uint8_t entry);
    ConvDataWriter& facePalette(const std::string& name, uint8_t entry);
    // A FORM of the given type whose DATA chunks hold exactly these bytes.
    ConvDataWriter& rawRecords(const std::string& type, const std::vector<std::vector<uint8_t>>& chunks);
    // Writes the groups in the order they were first used.
    std::vector<uint8_t> build() const;

private:
    struct Group {
        std::string type;
        std::vector<std::vector<uint8_t>> chunks;
    };
    Group& group(const std::string& type);
    std::vector<ConvBackground> backgrounds_;
    std::vector<Group> groups_;
};

// Builds conversation scripts record by record, in the byte layout the
// player reads: each method writes one opcode and its record.
class ConvScriptBuilder {
public:
    // Opcode 0: the location name in 8 bytes and a filler byte. A figure
    // (opcode 1), text (10) or figure-with-text (2) record written next
    // belongs to the same frame.
    ConvScriptBuilder& location(const std::string& name);
    // Opcode 1: figure name (8 bytes), x and y (big-endian), a filler byte.
    ConvScriptBuilder& figure(const std::string& name, uint16_t x, uint16_t y);
    // Opcode 2: figure name (13 bytes), colour, text block.
    ConvScriptBuilder& figureText(const std::string& name, uint8_t colour, const std::string& text,
                                  const std::string& voice = "");
    // Opcode 3 (or 1, 3 when `viaFigureOpcode`): face (9), expression,
    // location (9), placement, 3 unused bytes, text block, colour.
    ConvScriptBuilder& closeUp(const std::string& face, uint8_t expression, const std::string& location,
                               uint8_t placement, const std::string& text, uint8_t colour,
                               const std::string& voice = "", bool viaFigureOpcode = false);
    // Opcode 10: colour and text block.
    ConvScriptBuilder& text(uint8_t colour, const std::string& text, const std::string& voice = "");
    // Opcode 4: a text block.
    ConvScriptBuilder& more(const std::string& text, const std::string& voice = "");
    // Opcode 11 and its two bytes.
    ConvScriptBuilder& choice();
    // Opcode 12, with two bytes after it when `withBytes`.
    ConvScriptBuilder& separator(bool withBytes = true);
    // Opcode 15.
    ConvScriptBuilder& wingman();
    // Opcode 14 and its two bytes (the next record follows).
    ConvScriptBuilder& prefix14();
    ConvScriptBuilder& raw(const std::vector<uint8_t>& bytes);
    // A text block: with a voice, the voice name then the text; without,
    // the text, then 0x80, 0xF4 and two bytes that end it.
    ConvScriptBuilder& textBlock(const std::string& text, const std::string& voice);

    const std::vector<uint8_t>& bytes() const { return bytes_; }

private:
    ConvScriptBuilder& name(const std::string& n, size_t field);
    std::vector<uint8_t> bytes_;
};

// The script as a CONV.PAK entry stores it imploded: four unused bytes, then
// a PKWare DCL stream (binary literals, 4096-byte dictionary: it begins 0, 6).
std::vector<uint8_t> implodedConversation(const std::vector<uint8_t>& script);

} // namespace vftest
