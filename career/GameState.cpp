#include "career/GameState.h"

#include "data/ServiceHolder.h"
#include "platform/AtomicFile.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace {

// Where each field of the save record lies.
namespace at {
constexpr size_t kMagic = 0;
constexpr size_t kMarker = 7;
constexpr size_t kSavedMission = 8;
constexpr size_t kNextMission = 9;
constexpr size_t kSavedScene = 10;
constexpr size_t kFlags = 11;
constexpr size_t kSuccess = 267;
constexpr size_t kCash = 393;
constexpr size_t kOverhead = 397;
constexpr size_t kAirKills = 409;
constexpr size_t kGroundKills = 411;
constexpr size_t kPilots = 413;
constexpr size_t kFirstName = 457;
constexpr size_t kLastName = 477;
constexpr size_t kCallSign = 497;
constexpr size_t kWingmanCallSign = 520;
constexpr size_t kTuneModifier = 588;
constexpr size_t kReservedWord = 589;
} // namespace at

constexpr char kMagic[] = "TKB1.22";
constexpr size_t kMagicLength = 7;
constexpr size_t kFlagCount = 256;
constexpr size_t kSuccessCount = 46;
constexpr size_t kPilotCount = 6;
constexpr size_t kPilotRecordSize = 6;
constexpr size_t kNameField = 19;

// The stock bytes do not follow the weapon ids.
struct WeaponSlot {
    uint8_t weapon;
    size_t offset;
};
constexpr WeaponSlot kWeaponSlots[] = {
    {2, 367}, {1, 369}, {3, 371}, {7, 373}, {5, 375}, {6, 377}, {8, 379}, {4, 381}, {9, 383},
};

// The saved part of a career as a file holds it, checked whole before any of
// it reaches the live career.
struct SavedCareer {
    uint8_t savedMission = 0;
    uint8_t nextMission = 0;
    uint8_t savedScene = 0;
    uint8_t tuneModifier = 0;
    std::array<bool, kFlagCount> flags{};
    std::array<bool, kSuccessCount> success{};
    int32_t cash = 0;
    int32_t overhead = 0;
    uint16_t reservedWord = 0;
    std::string firstName, lastName, callSign, wingmanCallSign;
    uint8_t airKills = 0;
    uint8_t groundKills = 0;
    struct Pilot {
        uint8_t reserved = 0;
        uint16_t air = 0;
        uint16_t ground = 0;
    };
    std::array<Pilot, kPilotCount> pilots{};
    std::array<uint8_t, std::size(kWeaponSlots)> stock{};
};

uint16_t u16At(const uint8_t* p)
{
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}

void putU16(uint8_t* p, uint32_t v)
{
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}

// Money is saved in thousands as a signed 16-bit value. Amounts beyond what
// that holds are clamped, so a rich career stays rich and a career in debt
// stays in debt, where a wrapped value would turn one into the other. Files
// whose amounts lie below 32,768 thousand read the same as with an unsigned
// field.
void putThousands(uint8_t* p, int32_t dollars)
{
    const int32_t thousands = std::clamp(dollars / 1000, -32768, 32767);
    putU16(p, static_cast<uint16_t>(static_cast<int16_t>(thousands)));
}

int32_t thousandsAt(const uint8_t* p)
{
    return static_cast<int16_t>(u16At(p)) * 1000;
}

// A count kept in one byte: clamped to 0..255 rather than cut to its low byte.
uint8_t countByte(int64_t count)
{
    return static_cast<uint8_t>(std::clamp<int64_t>(count, 0, 255));
}

std::string nameAt(const uint8_t* p)
{
    const uint8_t* end = std::find(p, p + kNameField, 0);
    return std::string(p, end);
}

void putName(uint8_t* p, const std::string& name)
{
    std::memcpy(p, name.data(), std::min(name.size(), kNameField));
}

// Outside bytes as text that cannot disturb a terminal: anything but
// printable ASCII (and the backslash) is written as \xNN.
std::string escaped(const std::string& bytes)
{
    std::string out;
    for (const char c : bytes) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (u >= 0x20 && u < 0x7F && u != '\\') {
            out.push_back(c);
        } else {
            char hex[5];
            std::snprintf(hex, sizeof hex, "\\x%02X", u);
            out += hex;
        }
    }
    return out;
}

void report(const char* message, const std::string& subject)
{
    std::fprintf(stderr, "%s%s\n", message, subject.c_str());
    std::fflush(stderr);
}

// Reads every flag of a map below `count` through operator[], as far as the
// map has entries, the way the record has always been written: absent keys
// read so are inserted as false.
void writeFlagBytes(std::unordered_map<uint8_t, bool>& map, size_t count, uint8_t* out)
{
    for (size_t i = 0; i < count && i < map.size(); ++i) out[i] = map[static_cast<uint8_t>(i)] ? 1 : 0;
}

SavedCareer decode(const uint8_t* data)
{
    SavedCareer saved;
    saved.savedMission = data[at::kSavedMission];
    saved.nextMission = data[at::kNextMission];
    saved.savedScene = data[at::kSavedScene];
    saved.tuneModifier = data[at::kTuneModifier];
    for (size_t i = 0; i < kFlagCount; ++i) saved.flags[i] = data[at::kFlags + i] != 0;
    for (size_t i = 0; i < kSuccessCount; ++i) saved.success[i] = data[at::kSuccess + i] != 0;
    saved.cash = thousandsAt(data + at::kCash);
    saved.overhead = thousandsAt(data + at::kOverhead);
    saved.reservedWord = u16At(data + at::kReservedWord);
    saved.firstName = nameAt(data + at::kFirstName);
    saved.lastName = nameAt(data + at::kLastName);
    saved.callSign = nameAt(data + at::kCallSign);
    saved.wingmanCallSign = nameAt(data + at::kWingmanCallSign);
    saved.airKills = data[at::kAirKills];
    saved.groundKills = data[at::kGroundKills];
    for (size_t k = 0; k < kPilotCount; ++k) {
        const uint8_t* record = data + at::kPilots + kPilotRecordSize * k;
        saved.pilots[k] = {record[0], u16At(record + 2), u16At(record + 4)};
    }
    for (size_t i = 0; i < std::size(kWeaponSlots); ++i) saved.stock[i] = data[kWeaponSlots[i].offset];
    return saved;
}

// Whether the campaign can resume the save; reports what it cannot.
bool withinBounds(const SavedCareer& saved, const SaveBounds& bounds, const std::string& source)
{
    char detail[96];
    if (!bounds.hasMission(saved.savedMission)) {
        std::snprintf(detail, sizeof detail, " (mission %u)", saved.savedMission);
        report("Save file names a mission the campaign does not have: ", source + detail);
        return false;
    }
    if (!bounds.hasScene(saved.savedMission, saved.savedScene)) {
        std::snprintf(detail, sizeof detail, " (mission %u, scene %u)", saved.savedMission, saved.savedScene);
        report("Save file names a scene its mission does not have: ", source + detail);
        return false;
    }
    if (!bounds.hasTuneTable(saved.tuneModifier)) {
        std::snprintf(detail, sizeof detail, " (tune modifier %u)", saved.tuneModifier);
        report("Save file names a tune table the campaign music does not have: ", source + detail);
        return false;
    }
    return true;
}

} // namespace

GameState* GameState::instance()
{
    return ServiceHolder<GameState>::get();
}

void GameState::destroyInstance()
{
    ServiceHolder<GameState>::destroy();
}

bool GameState::isSaveName(const std::string& name)
{
    if (name.empty() || name.size() > kMaxSaveNameLength || name == "." || name == "..") return false;
    return std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '_' ||
               c == '-';
    });
}

bool GameState::mayOverwrite(const std::string& name)
{
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(name, error);
    if (status.type() == std::filesystem::file_type::not_found) return true;
    if (error || status.type() != std::filesystem::file_type::regular) return false;
    std::ifstream file(name, std::ios::binary);
    char head[kMagicLength] = {};
    file.read(head, kMagicLength);
    return file.gcount() == static_cast<std::streamsize>(kMagicLength) && std::memcmp(head, kMagic, kMagicLength) == 0;
}

bool GameState::loadGame(std::string name)
{
    if (!isSaveName(name)) {
        report("Invalid save file name: ", escaped(name));
        return false;
    }
    // Only a regular file is read, and only as much of it as a save holds: a
    // folder, a device or the disc image typed as a name cannot hang the game
    // or fill its memory.
    std::error_code error;
    if (!std::filesystem::is_regular_file(name, error)) {
        report("Failed to open file: ", name);
        return false;
    }
    std::ifstream file(name, std::ios::binary);
    char bytes[kSaveSize] = {};
    if (file) file.read(bytes, kSaveSize);
    if (!file.is_open() || file.bad()) {
        report("Failed to open file: ", name);
        return false;
    }
    const size_t size = static_cast<size_t>(file.gcount());
    return loadSaveRecord(reinterpret_cast<const uint8_t*>(bytes), size, name);
}

bool GameState::loadSaveRecord(const uint8_t* data, size_t size, const std::string& source)
{
    if (!data || size < kMinSaveSize) {
        report("File size is too small: ", source);
        return false;
    }
    if (std::memcmp(data + at::kMagic, kMagic, kMagicLength) != 0) {
        report("Invalid file header: ", escaped(std::string(reinterpret_cast<const char*>(data), kMagicLength)));
        return false;
    }
    const SavedCareer saved = decode(data);
    if (saveBounds && !withinBounds(saved, *saveBounds, source)) return false;

    for (size_t i = 0; i < kFlagCount; ++i) gameflowFlags[static_cast<uint8_t>(i)] = saved.flags[i];
    for (size_t i = 0; i < kSuccessCount; ++i) missionSuccess[static_cast<uint8_t>(i)] = saved.success[i];
    cash = saved.cash;
    previousCash = saved.cash;
    overhead = saved.overhead;
    reservedWord = saved.reservedWord;
    firstName = saved.firstName;
    lastName = saved.lastName;
    callSign = saved.callSign;
    wingmanCallSign = saved.wingmanCallSign;
    playerGroundKills = saved.groundKills;
    playerAirKills = saved.airKills;
    for (size_t k = 0; k < kPilotCount; ++k) {
        const uint8_t pilot = static_cast<uint8_t>(k + 1);
        pilotReserved[pilot] = saved.pilots[k].reserved;
        pilotTallies[pilot][0] = saved.pilots[k].air;
        pilotTallies[pilot][1] = saved.pilots[k].ground;
    }
    pilotTallies[0][0] = static_cast<uint16_t>(playerAirKills);
    pilotTallies[0][1] = static_cast<uint16_t>(playerGroundKills);
    weaponStock.clear();
    for (size_t i = 0; i < std::size(kWeaponSlots); ++i) weaponStock[kWeaponSlots[i].weapon] = saved.stock[i];
    savedMission = saved.savedMission;
    nextMission = saved.nextMission;
    savedScene = saved.savedScene;
    tuneModifier = saved.tuneModifier;
    // The marks of the last flight belong to the career being left.
    playerDead = 0;
    playerEjected = 0;
    return true;
}

GameState::SaveRecord GameState::buildSaveRecord()
{
    SaveRecord record{};
    uint8_t* out = record.data();
    std::memcpy(out + at::kMagic, kMagic, kMagicLength);
    out[at::kMarker] = 0xFF;
    out[at::kSavedMission] = savedMission;
    out[at::kNextMission] = nextMission;
    out[at::kSavedScene] = savedScene;
    writeFlagBytes(gameflowFlags, kFlagCount, out + at::kFlags);
    writeFlagBytes(missionSuccess, kSuccessCount, out + at::kSuccess);
    putThousands(out + at::kCash, cash);
    putThousands(out + at::kOverhead, overhead);
    out[at::kGroundKills] = countByte(playerGroundKills);
    out[at::kAirKills] = countByte(playerAirKills);
    for (size_t k = 0; k < kPilotCount; ++k) {
        const uint8_t pilot = static_cast<uint8_t>(k + 1);
        uint8_t* p = out + at::kPilots + kPilotRecordSize * k;
        p[0] = pilotReserved[pilot];
        std::unordered_map<uint8_t, uint16_t>& tally = pilotTallies[pilot];
        putU16(p + 2, tally[0]);
        putU16(p + 4, tally[1]);
    }
    for (const WeaponSlot& slot : kWeaponSlots) {
        const auto stock = weaponStock.find(slot.weapon);
        if (stock != weaponStock.end()) out[slot.offset] = countByte(stock->second);
    }
    putName(out + at::kFirstName, firstName);
    putName(out + at::kLastName, lastName);
    putName(out + at::kCallSign, callSign);
    putName(out + at::kWingmanCallSign, wingmanCallSign);
    out[at::kTuneModifier] = tuneModifier;
    putU16(out + at::kReservedWord, reservedWord);
    return record;
}

bool GameState::saveGame(std::string name)
{
    if (!isSaveName(name)) {
        report("Invalid save file name: ", escaped(name));
        return false;
    }
    // A name the player typed must never cost the game its data: only a
    // missing file or an earlier save is replaced.
    if (!mayOverwrite(name)) {
        report("Refusing to overwrite a file that is not a save: ", name);
        return false;
    }
    const SaveRecord record = buildSaveRecord();
    switch (AtomicFile::replace(name, record.data(), record.size())) {
    case AtomicFile::Result::Written: return true;
    case AtomicFile::Result::CannotCreate: report("Failed to open file for writing: ", name); return false;
    case AtomicFile::Result::WriteFailed: report("Failed to write file: ", name); return false;
    case AtomicFile::Result::RenameFailed: report("Failed to replace file: ", name); return false;
    }
    return false;
}

void GameState::resetState()
{
    gameflowFlags.clear();
    missionSuccess.clear();
    loadout.clear();
    pilotTallies.clear();
    weaponStock.clear();
    savedMission = 0;
    savedScene = 0;
    savedPendingMission = 0;
    cash = 0;
    overhead = 0;
    playerDead = 0;
    playerEjected = 0;
    tuneModifier = 1;
    // Nothing of the career being left may carry into the new one: its kills
    // would be added to at the first flight, its previous cash would skip the
    // first career change's start and could fail the first balance check, and
    // its wingman would still answer to "$W".
    playerGroundKills = 0;
    playerAirKills = 0;
    previousCash = 0;
    weaponsCost = 0;
    replacementCost = 0;
    missionAccepted = 0;
    wingmanCallSign.clear();
    registerList.clear();
    planesLost = 0;
}
