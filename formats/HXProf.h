#pragma once
#include "data/IffChunk.h"
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

// A pilot profile (FORM PROF): how a cast member of a mission talks on the
// radio and, when the computer flies it, its maneuvers, goals and attributes.
struct HXProf {
    uint16_t version = 0;
    uint16_t speechId = 0;  // the pilot's voice set
    int16_t infoValue = 0;
    std::string profileText;
    std::string radioName;  // put before the pilot's radio texts as "name: text"
    std::unordered_map<uint8_t, std::string> radioMessages;
    std::unordered_map<std::string, std::string> askTable;
    std::vector<std::string> askValues;  // the values of askTable in file order
    std::vector<uint8_t> options;
    // The AI reads each entry as a maneuver id (low byte) and a signed
    // bonus (high byte).
    std::vector<uint16_t> maneuvers;
    std::vector<uint8_t> goals;          // not empty: the actor gets an aircraft
    // The bytes the AI reads, in order: fire discipline, courage, radio
    // reluctance, loyalty, skill, bombing, gunnery, an unused byte and
    // judgement. The mission loader scales some of them by the difficulty
    // from fileAttributes, which keeps the bytes as read.
    std::array<uint8_t, 9> attributes{};
    std::array<uint8_t, 9> fileAttributes{};
    bool hasAi = false;

    // The attributes a one-byte ATRB chunk stands for.
    static constexpr std::array<uint8_t, 9> kDefaultAttributes{8, 8, 8, 8, 10, 10, 10, 8, 8};

    // Reads a whole profile file.
    void parse(const uint8_t* data, size_t size);

private:
    void parseProfileForm(const IffChunk& chunk);
    void parseRadioForm(const IffChunk& chunk);
    void parseAiForm(const IffChunk& chunk);
    void readVersion(const uint8_t* data, size_t size);
    void readInfo(const uint8_t* data, size_t size);
    void readSpeech(const uint8_t* data, size_t size);
    void readOptions(const uint8_t* data, size_t size);
    void readMessages(const uint8_t* data, size_t size);
    void readAsks(const uint8_t* data, size_t size);
    void readManeuvers(const uint8_t* data, size_t size);
    void readGoals(const uint8_t* data, size_t size);
    void readAttributes(const uint8_t* data, size_t size);
};
