#pragma once
#include "support/IffWriter.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vftest {

// The records of a cut-scene file, field by field as they are stored.

// BKGD and FRGD.
struct AnimLayerRecord {
    std::string shapesPath;
    std::string palettePath;  // empty: none
    uint16_t shapesEntry = 0;
    uint16_t paletteEntry = 0;
    uint16_t frame = 0;
    uint8_t keepPalette = 0;
    int16_t startX = 0, startY = 0, endX = 0, endY = 0, stepX = 0, stepY = 0;
};

// SPRI.
struct AnimSpriteRecord {
    std::string shapesPath;
    std::string palettePath;
    uint16_t shapesEntry = 0;
    uint16_t unreadWord = 0;
    uint16_t paletteEntry = 0;
    uint8_t keepPalette = 0;
    int16_t startX = 0, startY = 0, endX = 0, endY = 0, stepX = 0, stepY = 0;
    uint8_t baseFrame = 0;
    uint8_t loop = 0;
    int16_t firstFrame = 1;
    int16_t unreadShort = 0;
};

// CHRC.
struct AnimCharacterRecord {
    std::string name;
    std::string text;
    int16_t x = 0, y = 0;
    int16_t unread[4] = {};
    uint8_t paletteEntry = 0;
    uint8_t partA = 0, partB = 0, partC = 0;
    uint8_t talking = 0;
};

// TEXE.
struct AnimTextRecord {
    std::string midgameKey;
    int8_t textIndex = 0;
    int8_t fontIndex = 0;
    uint16_t unreadShort = 0;
    int16_t x = 0, y = 0;
    int16_t unread[2] = {};
    uint8_t colour = 0;
};

std::vector<uint8_t> encodeLayer(const AnimLayerRecord& record);
std::vector<uint8_t> encodeSprite(const AnimSpriteRecord& record);
std::vector<uint8_t> encodeCharacter(const AnimCharacterRecord& record);
std::vector<uint8_t> encodeText(const AnimTextRecord& record);
std::vector<uint8_t> encodeTiming(int32_t duration, uint8_t tune, uint16_t soundTick);
std::vector<uint8_t> encodeSound(const std::string& path, uint16_t entry);

// One shot: its chunks in the order they are added. Groups are written as
// FORMs, or as plain chunks of the group's tag when asked.
class AnimShotWriter {
public:
    AnimShotWriter& timing(int32_t duration, uint8_t tune = 255, uint16_t soundTick = 0);
    AnimShotWriter& sound(const std::string& path, uint16_t entry);
    AnimShotWriter& backgrounds(const std::vector<AnimLayerRecord>& records, bool asChunk = false);
    AnimShotWriter& foregrounds(const std::vector<AnimLayerRecord>& records, bool asChunk = false);
    AnimShotWriter& sprites(const std::vector<AnimSpriteRecord>& records, bool asChunk = false);
    AnimShotWriter& characters(const std::vector<AnimCharacterRecord>& records, bool asChunk = false);
    AnimShotWriter& texts(const std::vector<AnimTextRecord>& records, bool asChunk = false);
    // Any chunk, for damaged or unknown content.
    AnimShotWriter& chunk(const std::string& tag, const std::vector<uint8_t>& data);

    const IffWriter& body() const { return body_; }

private:
    AnimShotWriter& group(const std::string& tag, const std::string& recordTag,
                          const std::vector<std::vector<uint8_t>>& records, bool asChunk);
    IffWriter body_;
};

// FORM ANIM holding one FORM SHOT per shot.
std::vector<uint8_t> animFile(const std::vector<AnimShotWriter>& shots);

// A palette range as the palette archives hold it: first index, count, then
// the count 6-bit triples given.
std::vector<uint8_t> paletteRange(uint16_t first, const std::vector<uint8_t>& triples);

} // namespace vftest
