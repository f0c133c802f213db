#pragma once
#include "support/IffWriter.h"

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace vftest {

// Raw file values of the records of a mission file. Positions are the file's
// (x, y, altitude); x and y are 24-bit values in 4-byte fields.
struct MissionAreaRecord {
    char kind = 'S';             // 'S', 'C', 'B', or anything else for a bad record
    std::string name;            // NUL-padded to 33 bytes
    int32_t x = 0;
    int32_t y = 0;
    int32_t altitude = 0;        // 24-bit in 4 bytes too
    uint16_t extent = 0;
    uint16_t secondExtent = 0;   // written for 'C' and 'B' only
    std::vector<uint8_t> extra;  // 1, 3 or 15 bytes by kind (filled with 0 when shorter)
    uint8_t padByte = 0;         // the fourth byte of the 24-bit fields
};

struct MissionSpotRecord {
    uint16_t areaIndex = 0xFFFF;
    uint8_t byte1 = 0;
    int32_t x = 0;
    int32_t y = 0;
    int16_t altitude = 0;
    uint8_t byte2 = 0;
};

struct MissionPartRecord {
    uint16_t castWord = 0;  // the cast index in its low byte
    std::string objectName;
    std::string secondName;
    std::string loadoutName;
    uint8_t areaIndex = 255;
    uint8_t byte1 = 0;
    uint16_t positionMode = 0;
    int32_t x = 0;
    int32_t y = 0;
    int16_t altitude = 0;
    uint8_t byte2 = 0;
    uint16_t heading = 0;
    std::array<uint8_t, 11> parameters{};
    std::array<uint16_t, 4> programs{255, 255, 255, 255};  // program numbers in their low byte
};

struct MissionSceneRecord {
    uint8_t sceneByte = 0;
    int16_t areaIndex = -1;
    // In file order: the activation program, then the two update programs.
    std::array<uint16_t, 3> programs{0xFFFF, 0xFFFF, 0xFFFF};
    uint8_t flag = 0;
    std::array<uint8_t, 14> bytes{};
    std::vector<uint16_t> parts;
};

// A part of the cast member `castWord` with the object `objectName`, run by
// `programs` (255: none), placed in area `areaIndex` (255: none).
MissionPartRecord scriptedPart(uint16_t castWord, const std::string& objectName, std::array<uint16_t, 4> programs,
                               uint8_t areaIndex = 255);
// A scene of area `areaIndex`: its activation and two update programs, its parts.
MissionSceneRecord missionScene(int16_t areaIndex, std::array<uint16_t, 3> programs, std::vector<uint16_t> parts);

// A script as (opcode, argument byte) pairs.
using MissionScriptPairs = std::vector<std::pair<uint8_t, uint8_t>>;

std::vector<uint8_t> missionAreaRecord(const MissionAreaRecord& r);  // 49, 53 or 65 bytes
std::vector<uint8_t> missionSpotRecord(const MissionSpotRecord& r);  // 14 bytes
std::vector<uint8_t> missionCastRecord(const std::string& name);     // 9 bytes
std::vector<uint8_t> missionPartRecord(const MissionPartRecord& r);  // 62 bytes
std::vector<uint8_t> missionSceneBody(const MissionSceneRecord& r);  // 24 + 2 per part
// The script's pairs followed by the (0, 0) pair that closes it.
std::vector<uint8_t> missionScriptBytes(const MissionScriptPairs& pairs);

// Writes a mission file: FORM MISN with its chunks in the order the calls
// give them; each call writes one chunk (or one FORM WRLD / FORM PLAY).
class MissionWriter {
public:
    MissionWriter& version(uint16_t v);
    MissionWriter& info(const std::string& text);
    MissionWriter& tune(uint8_t t);
    MissionWriter& name(const std::string& bytes);       // written as given, no terminator added
    MissionWriter& world(const std::string& fileName);   // FORM WRLD { FILE name NUL }
    MissionWriter& areas(const std::vector<MissionAreaRecord>& records);
    MissionWriter& spots(const std::vector<MissionSpotRecord>& records);
    MissionWriter& numbers(const std::vector<uint8_t>& bytes);
    MissionWriter& messages(const std::vector<std::string>& texts);  // each followed by a NUL
    // FLAG: a word 0 (not a flag), then one word per flag value.
    MissionWriter& flags(const std::vector<uint16_t>& values);
    MissionWriter& cast(const std::vector<std::string>& names);
    MissionWriter& programs(const std::vector<MissionScriptPairs>& scripts);  // one PROG chunk
    MissionWriter& parts(const std::vector<MissionPartRecord>& records);
    MissionWriter& team(const std::vector<int16_t>& values);
    MissionWriter& scenes(const std::vector<MissionSceneRecord>& records);  // FORM PLAY of SCNE chunks
    MissionWriter& chunk(const std::string& tag, const std::vector<uint8_t>& data);

    std::vector<uint8_t> build() const;

private:
    IffWriter body_;
};

} // namespace vftest
