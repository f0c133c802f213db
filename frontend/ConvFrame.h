#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class ConvAssetManager;
class GameState;
class ShapeFont;
class TKConvPlayer;
struct ConvFace;
struct ConvFigure;
struct ConvLocation;

// A read position over a conversation script. Every read is checked against
// the script's size: bytes past the end read as 0 (an opcode-class byte, so
// every scan stops there) and strings end at the script's end.
struct ConvScriptCursor {
    const uint8_t* data = nullptr;
    size_t size = 0;
    size_t position = 0;

    uint8_t at(size_t index) const { return index < size ? data[index] : 0; }
    uint8_t next() { return at(position++); }
    bool atEnd() const { return position >= size; }
    void skip(size_t n) { position += n; }
    // The NUL-terminated string at `index`, and its length up to the NUL or
    // the script's end.
    std::string stringAt(size_t index, size_t limit = SIZE_MAX) const;
    size_t stringLengthAt(size_t index) const;
};

// Opcode-class bytes: the scans of the records stop at them.
bool isConvOpcode(uint8_t value);

// One frame of a conversation: what is shown, which words go under it, which
// voice clip speaks them, and how it ends (see TKConvPlayer). Made by the
// player's script reader; owned by the player's queue.
class ConvFrame {
public:
    enum Kind : int32_t { kFigures = 0, kCloseUp = 1, kWingman = 2, kChoice = 3, kText = 4 };

    ShapeFont* font = nullptr;
    std::optional<std::string> text;
    uint8_t colour = 0;
    int32_t kind = kFigures;
    int32_t placement = 0;
    uint8_t expression = 0;
    std::vector<ConvFigure*> figures;
    std::optional<std::string> voice;
    ConvFace* face = nullptr;
    int8_t facePalette = 0;
    bool discard = false;
    ConvLocation* location = nullptr;
    uint32_t startTime = 0;
    int32_t branchMarker = 0;
    bool done = false;
    GameState* career = nullptr;
    ConvAssetManager* assets = nullptr;

    // Record readers; each starts just after the record's opcode byte.
    void parseLocation(ConvScriptCursor& script);
    void parseCloseUp(ConvScriptCursor& script);
    void parseText(ConvScriptCursor& script);
    void parseChoice(ConvScriptCursor& script, TKConvPlayer& player);
    void parseBranch(ConvScriptCursor& script);
    void parseWide(ConvScriptCursor& script);
    void parseTextAlt(ConvScriptCursor& script);
    void parseTypeFour(ConvScriptCursor& script);
    void parseWingman(TKConvPlayer& player);
    // Reads the text block at `offset` from the cursor's position into text
    // and voice without moving the cursor; returns the offset just past the
    // block.
    size_t readText(const ConvScriptCursor& script, size_t offset);

    // Set by a choice record and cleared by the separator that follows it;
    // shared by every player.
    static bool choicePending;

private:
    // After a location or figure record: a further figure or text record
    // taken into this frame, or the next opcode left for the reader.
    void takeFollowingRecords(ConvScriptCursor& script, bool allowFigureText);
    void readFigureRecord(ConvScriptCursor& script);
};
