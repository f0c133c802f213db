/*
 * Turns conversation script records into frames. Each parse method reads one record at the cursor,
 * looks its location, face and figure names up in the asset store, and moves the cursor past the
 * bytes it used. Location and figure records leave the cursor on their last byte, and
 * takeFollowingRecords then pulls any figure or text records that come next into the same frame.
 * readText fills text and voice for every record that has words, putting the career's names in.
 * choicePending links a choice record to the separator after it.
 */
#include "frontend/ConvFrame.h"

#include "formats/ConvAssetManager.h"
#include "career/GameState.h"
#include "frontend/TKConvPlayer.h"

namespace {

// Name fields are read up to a NUL or this many bytes.
constexpr size_t kFigureNameField = 8;
constexpr size_t kAltFigureNameField = 13;
constexpr size_t kFaceNameField = 9;
constexpr size_t kLocationNameField = 9;

constexpr uint8_t kOpFigure = 1;
constexpr uint8_t kOpFigureText = 2;
constexpr uint8_t kOpText = 10;

// Replaces the first occurrence of `key` by `value`.
void replaceFirst(std::string& text, const char* key, const std::string& value)
{
    const size_t at = text.find(key);
    // Replaces two characters, the length of every key passed here.
    if (at != std::string::npos) text.replace(at, 2, value);
}

} // namespace

bool ConvFrame::choicePending = false;

std::string ConvScriptCursor::stringAt(size_t index, size_t limit) const
{
    std::string out;
    // Stops at the first NUL, at `limit` characters or at the script's end, whichever comes first.
    for (size_t i = index; i < size && out.size() < limit && data[i] != 0; ++i) out.push_back(static_cast<char>(data[i]));
    return out;
}

size_t ConvScriptCursor::stringLengthAt(size_t index) const
{
    size_t length = 0;
    while (index + length < size && data[index + length] != 0) ++length;
    return length;
}

bool isConvOpcode(uint8_t value)
{
    switch (value) {
    case 0: case 1: case 2: case 3: case 4: case 10: case 11: case 12: case 15: case 224:
        return true;
    default:
        return false;
    }
}

// After the first string, a byte of 0x80 or above is skipped, and the next byte decides. An
// opcode-class byte means the first string was the text. 0xFF or 0xF4 means it was the text and
// four more bytes follow its NUL. Anything else makes the first string the voice and the string at
// that byte the text. For "v1\0hi\0" the voice is "v1", the text is "hi", and the end lands just
// past the second NUL.
size_t ConvFrame::readText(const ConvScriptCursor& script, size_t offset)
{
    const size_t base = script.position + offset;
    const std::string first = script.stringAt(base);
    const size_t afterFirst = base + first.size() + 1;
    voice.reset();
    size_t look = afterFirst;
    if (script.at(look) >= 0x80) ++look;
    const uint8_t b = script.at(look);
    size_t end = afterFirst;
    if (isConvOpcode(b)) {
        text = first;
    } else if (b == 0xFF || b == 0xF4) {
        text = first;
        end = afterFirst + 4;
    } else {
        voice = first;
        text = script.stringAt(look);
        end = look + text->size() + 1;
    }
    if (career) {
        // Only the first occurrence of each key is replaced.
        if (text->size() >= 2) replaceFirst(*text, "$N", career->lastName);
        if (text->size() >= 2) replaceFirst(*text, "$S", career->firstName);
        if (text->size() >= 2) replaceFirst(*text, "$C", career->callSign);
    }
    return end - script.position;
}

void ConvFrame::parseLocation(ConvScriptCursor& script)
{
    const size_t start = script.position;
    location = assets->getLocation(script.stringAt(start));
    kind = kFigures;
    figures.clear();
    face = nullptr;
    // Past the 8-byte name, NUL padding and then any non-opcode bytes are skipped, leaving the
    // position on the record's last byte.
    size_t current = start + 8;
    while (current + 1 < script.size && script.at(current + 1) == 0) ++current;
    while (current + 1 < script.size && !isConvOpcode(script.at(current + 1))) ++current;
    script.position = current;
    takeFollowingRecords(script, true);
}

void ConvFrame::takeFollowingRecords(ConvScriptCursor& script, bool allowFigureText)
{
    // `script.position` is the record's last byte; the one after it decides.
    // Chains of figure records are followed in a loop, not by recursion, so
    // that a long chain cannot exhaust the stack.
    for (;;) {
        const size_t current = script.position;
        const uint8_t following = script.at(current + 1);
        // A run of figure records all joins this frame; after the first one, a figure-text record
        // is no longer taken.
        if (following == kOpFigure) {
            script.position = current + 2;
            readFigureRecord(script);
            allowFigureText = false;
            continue;
        }
        if (following == kOpText) {
            script.position = current + 2;
            parseTypeFour(script);
        } else if (following == kOpFigureText && allowFigureText) {
            script.position = current + 2;
            parseTextAlt(script);
        } else {
            script.position = current + 1;
        }
        return;
    }
}

void ConvFrame::readFigureRecord(ConvScriptCursor& script)
{
    const size_t start = script.position;
    ConvFigure* figure = assets->getFigure(script.stringAt(start, kFigureNameField));
    // Bytes 8 to 11 hold x and y as big-endian 16-bit values.
    figure->x = static_cast<uint16_t>(script.at(start + 8) << 8 | script.at(start + 9));
    figure->y = static_cast<uint16_t>(script.at(start + 10) << 8 | script.at(start + 11));
    figures.push_back(figure);
    size_t current = start + 12;
    while (current + 1 < script.size && !isConvOpcode(script.at(current + 1))) ++current;
    script.position = current;
}

void ConvFrame::parseWide(ConvScriptCursor& script)
{
    readFigureRecord(script);
    takeFollowingRecords(script, false);
}

void ConvFrame::parseTextAlt(ConvScriptCursor& script)
{
    const size_t start = script.position;
    const std::string name = script.stringAt(start, kAltFigureNameField);
    colour = script.at(start + 13);
    script.position = start + readText(script, 14);
    figures.push_back(assets->getFigure(name));
}

void ConvFrame::parseCloseUp(ConvScriptCursor& script)
{
    const size_t start = script.position;
    kind = kCloseUp;
    figures.clear();
    // Layout: face name at 0, expression at 9, location name at 10, placement at 19, text block at
    // 23, then one colour byte right after the block.
    face = assets->getFace(script.stringAt(start, kFaceNameField));
    expression = script.at(start + 9);
    location = assets->getLocation(script.stringAt(start + 10, kLocationNameField));
    placement = script.at(start + 19);
    const size_t end = readText(script, 23);
    colour = script.at(start + end);
    script.position = start + end + 1;
    facePalette = static_cast<int8_t>(assets->getFacePalette("normal"));
}

void ConvFrame::parseTypeFour(ConvScriptCursor& script)
{
    colour = script.next();
    script.position += readText(script, 0);
    kind = kText;
}

void ConvFrame::parseText(ConvScriptCursor& script)
{
    script.position += readText(script, 0);
}

void ConvFrame::parseChoice(ConvScriptCursor& script, TKConvPlayer& player)
{
    script.skip(2);
    kind = kChoice;
    branchMarker = 1;
    player.addChoiceAreas();
    choicePending = true;
}

void ConvFrame::parseBranch(ConvScriptCursor& script)
{
    // Only the separator right after a choice skips two bytes and marks branch 2; any separator
    // frame is discarded.
    if (choicePending) {
        script.skip(2);
        branchMarker = 2;
        choicePending = false;
    }
    discard = true;
}

void ConvFrame::parseWingman(TKConvPlayer& player)
{
    kind = kWingman;
    location = assets->getLocation("s_wing");
    figures.clear();
    figures.push_back(assets->getFigure("red1"));
    for (const char* name : TKConvPlayer::kWingmanFigureOrder) figures.push_back(assets->getFigure(name));
    player.setWingmanAreas();
}
