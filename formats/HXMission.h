#pragma once
#include "data/IffChunk.h"
#include "formats/MissionAreaDef.h"
#include "formats/MissionCast.h"
#include "formats/MissionPart.h"
#include "formats/MissionSceneDef.h"
#include "formats/MissionScript.h"
#include "formats/MissionSpot.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// A mission file (FORM MISN) read into plain records. Nothing here runs a
// script or places an object: the mission code reads these records, and after
// loading shares and changes them (positions, flags, the alive and activated
// states). Every list keeps file order, and records are referred to by their
// position in their list (area, spot and part indices, program numbers).
// Records live on the heap so that references to them stay valid while the
// mission code adds parts.
class HXMission {
public:
    // Prints "CREATE MISSION".
    HXMission();
    virtual ~HXMission() = default;
    HXMission(const HXMission&) = delete;
    HXMission& operator=(const HXMission&) = delete;

    // Reads a whole mission file; once, right after construction.
    void parse(const uint8_t* data, size_t size);

    // The PROG handler, called virtually: (opcode, argument) byte pairs, a
    // (0, 0) pair closing each script.
    virtual void parseProg(const uint8_t* data, size_t size);

    uint16_t version = 0;
    std::string infoText;
    uint8_t tune = 0;        // the flight plays music number tune + 1
    std::string name;        // upper-cased
    std::string worldFile;   // the world file's name, without ".IFF"
    std::vector<std::unique_ptr<MissionAreaDef>> areas;
    std::vector<std::unique_ptr<MissionSpot>> spots;
    std::vector<std::string> messages;  // radio texts by position
    // Script flags by number. Flag n of the file is the low byte of its word
    // n, and flag 0 is always 0 (the file's word 0 is not a flag): numbers are
    // not shifted by one against the file's words.
    std::vector<int16_t> flags;
    std::vector<std::unique_ptr<MissionCast>> cast;
    std::vector<std::unique_ptr<MissionScript>> scripts;  // by program number
    std::vector<uint8_t> numbers;
    std::vector<std::unique_ptr<MissionPart>> parts;
    std::vector<int16_t> team;  // positions in parts of the player's team
    std::vector<std::unique_ptr<MissionSceneDef>> scenes;

    // The longest radio text kept; the rest of a longer text is dropped.
    static constexpr size_t kMaxMessageLength = 511;
    // The flags a mission gets from an empty FLAG chunk.
    static constexpr size_t kDefaultFlagCount = 65536;

private:
    void parseMissionForm(const IffChunk& chunk);
    void parseWorldForm(const IffChunk& chunk);
    void parsePlayForm(const IffChunk& chunk);
    void readVersion(const uint8_t* data, size_t size);
    void readInfo(const IffChunk& chunk);
    void readTune(const uint8_t* data, size_t size);
    void readName(const IffChunk& chunk);
    void readWorldFile(const uint8_t* data, size_t size);
    void readAreas(const uint8_t* data, size_t size);
    void readSpots(const uint8_t* data, size_t size);
    void readNumbers(const uint8_t* data, size_t size);
    void readMessages(const uint8_t* data, size_t size);
    void readFlags(const uint8_t* data, size_t size);
    void readCast(const uint8_t* data, size_t size);
    void readParts(const uint8_t* data, size_t size);
    void readTeam(const uint8_t* data, size_t size);
    void readScene(const IffChunk& chunk);
};
