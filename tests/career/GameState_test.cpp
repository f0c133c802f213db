/*
 * Tests GameState's binary career save, where saveGame writes a 593-byte record and loadGame reads
 * it back into an existing career. Each fixture case runs in a fresh temporary folder that is also
 * the working directory, so bare names such as "CAREER.SAV" land there. The save files are built
 * in three ways: byte by byte through saveBytes, field by field with ByteWriter, or by saving a
 * filled career. Careers are compared whole through snapshot. Loading is checked against the
 * file-name rules, the file length and header, and optional SaveBounds. Writing is checked for
 * keeping the previous file when a write fails. Further cases cover resetState and the
 * process-wide instance.
 */
#include "career/GameState.h"

#include "formats/HXGameFlow.h"
#include "support/ByteWriter.h"
#include "support/GameFlowWriter.h"
#include "support/OutputCapture.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <sys/resource.h>
#include <vector>

using namespace vftest;
using Bytes = std::vector<uint8_t>;
namespace fs = std::filesystem;

namespace {

// Every member of the career, for comparing a whole career before and after.
struct Career {
    // The field order must match the initializer list in snapshot, because Career is built by
    // aggregate initialization in declaration order. saveBounds is not a member here, so setting
    // bounds does not count as a change to the career.
    std::unordered_map<uint8_t, bool> gameflowFlags, missionSuccess;
    std::unordered_map<uint8_t, uint8_t> loadout, pilotReserved;
    std::unordered_map<uint8_t, std::unordered_map<uint8_t, uint16_t>> pilotTallies;
    std::unordered_map<uint8_t, uint16_t> weaponStock;
    uint8_t missionAccepted, savedMission, savedScene, nextMission, savedPendingMission, lastMission, tuneModifier;
    int32_t previousCash, cash, overhead, weaponsCost, replacementCost;
    std::string firstName, callSign, lastName, wingmanCallSign;
    uint32_t reservedWord;
    int32_t playerGroundKills, playerAirKills;
    uint8_t playerDead, playerEjected;
    std::vector<int64_t> registerList;
    int32_t planesLost;
    // The defaulted comparison compares every member in turn, and maps by content, so any changed,
    // added or removed entry makes two snapshots unequal.
    bool operator==(const Career&) const = default;
};

Career snapshot(const GameState& s)
{
    // The braces follow Career's declaration order. A field added to one list but not the other
    // either fails to compile or, where the types coincide, lands in the wrong member.
    return {s.gameflowFlags, s.missionSuccess, s.loadout, s.pilotReserved, s.pilotTallies, s.weaponStock,
            s.missionAccepted, s.savedMission, s.savedScene, s.nextMission, s.savedPendingMission, s.lastMission,
            s.tuneModifier, s.previousCash, s.cash, s.overhead, s.weaponsCost, s.replacementCost, s.firstName,
            s.callSign, s.lastName, s.wingmanCallSign, s.reservedWord, s.playerGroundKills, s.playerAirKills,
            s.playerDead, s.playerEjected, s.registerList, s.planesLost};
}

// A career in the middle of a campaign, every member away from its default.
void fillCareer(GameState& s)
{
    // (i * 7) % 3 is 0 exactly when i is a multiple of 3, so flags 0, 3, 6 and so on are true. All
    // 256 keys exist, which fills the record's whole flag area.
    for (int i = 0; i < 256; ++i) s.gameflowFlags[static_cast<uint8_t>(i)] = (i * 7) % 3 == 0;
    // Entries 1, 5, 9 and so on up to 45 are true, covering all 46 success slots that the record
    // holds.
    for (int i = 0; i < 46; ++i) s.missionSuccess[static_cast<uint8_t>(i)] = i % 4 == 1;
    s.loadout = {{1, 12}, {2, 0}, {12, 4}};
    // Pilots 1 to 6 are the ones the record stores. Each pilot gets distinct values, so a swap of
    // slots would show.
    for (uint8_t k = 1; k <= 6; ++k) {
        s.pilotReserved[k] = static_cast<uint8_t>(0x40 + k);
        // For k = 6 this gives 1801 and 0x1006, both above 255, so the full 16-bit tally fields
        // are exercised.
        s.pilotTallies[k][0] = static_cast<uint16_t>(300 * k + 1);
        s.pilotTallies[k][1] = static_cast<uint16_t>(0x1000 + k);
    }
    // Pilot 9 lies beyond the record's six pilots. The first test uses it to show these tallies do
    // not travel through the file.
    s.pilotTallies[9][0] = 5;
    for (uint8_t w = 1; w <= 9; ++w) s.weaponStock[w] = static_cast<uint16_t>(w * 20);
    s.missionAccepted = 1;
    s.savedMission = 14;
    s.savedScene = 3;
    s.nextMission = 15;
    s.savedPendingMission = 16;
    s.lastMission = 9;
    s.tuneModifier = 2;
    s.previousCash = 7000;
    // 1234000 is a whole number of thousands, so it survives the record's thousands-based money
    // field unchanged.
    s.cash = 1234000;
    s.overhead = 56000;
    s.weaponsCost = 3000;
    s.replacementCost = 500000;
    s.firstName = "Jean";
    s.lastName = "Dupont";
    s.callSign = "FALCON";
    s.wingmanCallSign = "VIPER";
    s.reservedWord = 0xBEEF;
    s.playerGroundKills = 23;
    s.playerAirKills = 17;
    s.playerDead = 1;
    s.playerEjected = 1;
    s.registerList = {1, -2, 300000};
    s.planesLost = 2;
}

// A save file of the game's form, made byte by byte.
Bytes saveBytes(const std::function<void(Bytes&)>& edit = {})
{
    // 593 zero bytes is the full record. With every field zero, the file holds mission 0, scene 0,
    // tune modifier 0, no money and empty names.
    Bytes b(593, 0);
    const std::string magic = "TKB1.22";
    std::copy(magic.begin(), magic.end(), b.begin());
    // Byte 7 is the marker byte the game writes. Loading also accepts other values here, as the
    // MARK.SAV case shows.
    b[7] = 0xFF;
    // The edit runs after the header is placed, so a case may overwrite the header itself.
    if (edit) edit(b);
    return b;
}

// Each case of a test in a fresh folder that is the working directory.
struct InTempFolder : ::testing::Test {
    TempDir dir;
    // Declared after dir, so it is destroyed first: the working-directory change ends before the
    // temporary folder is removed.
    ScopedChdir chdir{dir.path()};
};

// The soft limit on the size of files this process writes; writes past it
// fail (EFBIG) instead of raising SIGXFSZ.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        // By default, SIGXFSZ ends the process when a file grows past the limit. Ignoring it turns
        // the oversized write into an ordinary failed write.
        std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &previous_);
        rlimit limited = previous_;
        // Only the soft limit is lowered and the hard limit is left as it was, so the destructor
        // can raise the soft limit back.
        limited.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limited);
    }
    // This restores the saved limits, but SIGXFSZ stays ignored for the rest of the process.
    ~FileSizeLimit() { setrlimit(RLIMIT_FSIZE, &previous_); }

private:
    rlimit previous_{};
};

using GameStateSave = InTempFolder;

// Saves a full career, then loads it into a second career whose unsaved members hold distinct
// values. Every saved field must come back, and every unsaved one must keep the loading career's
// value.
TEST_F(GameStateSave, EverySavedFieldComesBackAndTheRestKeepsTheLoadingCareer)
{
    GameState saved;
    fillCareer(saved);
    ASSERT_TRUE(saved.saveGame("CAREER.SAV"));

    GameState loaded;
    loaded.loadout = {{3, 7}};
    loaded.missionAccepted = 0;
    loaded.savedPendingMission = 4;
    loaded.lastMission = 33;
    loaded.weaponsCost = 11000;
    loaded.replacementCost = 22000;
    loaded.playerDead = 1;
    loaded.playerEjected = 1;
    loaded.registerList = {5};
    loaded.planesLost = 4;
    // The file holds nothing for pilot 9. This entry must therefore survive the load, and the
    // saved career's pilot 9 tally [0] = 5 must not arrive.
    loaded.pilotTallies[9][1] = 77;
    // Key 60 lies past the 46 success slots, so loading must leave it in place.
    loaded.missionSuccess[60] = true;
    ASSERT_TRUE(loaded.loadGame("CAREER.SAV"));

    EXPECT_EQ(loaded.gameflowFlags, saved.gameflowFlags);
    for (int i = 0; i < 46; ++i) EXPECT_EQ(loaded.missionSuccess.at(static_cast<uint8_t>(i)), i % 4 == 1) << i;
    EXPECT_TRUE(loaded.missionSuccess.at(60)) << "success entries beyond the file's stay";
    EXPECT_EQ(loaded.savedMission, 14);
    EXPECT_EQ(loaded.savedScene, 3);
    EXPECT_EQ(loaded.nextMission, 15);
    EXPECT_EQ(loaded.tuneModifier, 2);
    EXPECT_EQ(loaded.cash, 1234000);
    // previousCash is not read from the file. Loading sets it equal to the loaded cash, 1234000,
    // not the saved 7000.
    EXPECT_EQ(loaded.previousCash, 1234000);
    EXPECT_EQ(loaded.overhead, 56000);
    EXPECT_EQ(loaded.reservedWord, 0xBEEFu);
    EXPECT_EQ(loaded.firstName, "Jean");
    EXPECT_EQ(loaded.lastName, "Dupont");
    EXPECT_EQ(loaded.callSign, "FALCON");
    EXPECT_EQ(loaded.wingmanCallSign, "VIPER");
    EXPECT_EQ(loaded.playerAirKills, 17);
    EXPECT_EQ(loaded.playerGroundKills, 23);
    for (uint8_t k = 1; k <= 6; ++k) {
        EXPECT_EQ(loaded.pilotReserved.at(k), 0x40 + k);
        EXPECT_EQ(loaded.pilotTallies.at(k).at(0), 300 * k + 1);
        EXPECT_EQ(loaded.pilotTallies.at(k).at(1), 0x1000 + k);
    }
    // Pilot 0's tallies are set from the kill bytes: [0] takes the air kills (17) and [1] the
    // ground kills (23).
    EXPECT_EQ(loaded.pilotTallies.at(0).at(0), 17) << "the player's tallies are rebuilt from the kill bytes";
    EXPECT_EQ(loaded.pilotTallies.at(0).at(1), 23);
    EXPECT_EQ(loaded.pilotTallies.at(9).at(1), 77) << "pilots the file does not hold keep their tallies";
    EXPECT_EQ(loaded.pilotTallies.at(9).count(0), 0u);
    EXPECT_EQ(loaded.weaponStock, saved.weaponStock);
    // Both careers had these marks set to 1 before the load, so a 0 proves that loading clears
    // them.
    EXPECT_EQ(loaded.playerDead, 0) << "the last flight's marks do not carry into the loaded career";
    EXPECT_EQ(loaded.playerEjected, 0);

    // What the file does not hold is the loading career's own.
    EXPECT_EQ(loaded.loadout, (std::unordered_map<uint8_t, uint8_t>{{3, 7}}));
    EXPECT_EQ(loaded.missionAccepted, 0);
    EXPECT_EQ(loaded.savedPendingMission, 4);
    EXPECT_EQ(loaded.lastMission, 33);
    EXPECT_EQ(loaded.weaponsCost, 11000);
    EXPECT_EQ(loaded.replacementCost, 22000);
    EXPECT_EQ(loaded.registerList, std::vector<int64_t>{5});
    EXPECT_EQ(loaded.planesLost, 4);
}

// Builds the expected 593 bytes field by field with ByteWriter and compares them with the written
// file, which pins every offset.
TEST_F(GameStateSave, TheRecordHasTheGamesByteLayout)
{
    GameState s;
    s.savedMission = 7;
    s.nextMission = 8;
    s.savedScene = 3;
    // Flag 9 is present but false, so the highest flag written is 9 and the flag map grows to keys
    // 0 through 9.
    s.gameflowFlags = {{0, true}, {5, true}, {9, false}};
    s.missionSuccess = {{2, true}, {45, true}};
    for (uint8_t w = 1; w <= 9; ++w) s.weaponStock[w] = static_cast<uint16_t>(11 * w);
    s.cash = 1234567;
    s.overhead = 56789;
    s.playerAirKills = 17;
    s.playerGroundKills = 23;
    for (uint8_t k = 1; k <= 6; ++k) {
        s.pilotReserved[k] = static_cast<uint8_t>(0x10 + k);
        s.pilotTallies[k][0] = static_cast<uint16_t>(100 * k + 1);
        s.pilotTallies[k][1] = static_cast<uint16_t>(0x1200 + k);
    }
    s.firstName = "Jean";
    s.lastName = "Dupont-Lefebvre-Martin";  // 22 bytes: cut to 19
    s.callSign = "ACE";
    s.wingmanCallSign = "Exactly19Characters";  // fills the field, no terminator
    s.tuneModifier = 3;
    s.reservedWord = 0x1BEEF;  // only its low 16 bits are kept
    // Not in the file.
    s.loadout = {{1, 5}};
    s.missionAccepted = 1;
    s.savedPendingMission = 9;
    s.lastMission = 4;
    s.previousCash = 99000;
    s.weaponsCost = 1000;
    s.replacementCost = 500000;
    s.playerDead = 1;
    s.playerEjected = 1;
    ASSERT_TRUE(s.saveGame("LAYOUT.SAV"));

    ByteWriter w;
    // Offsets 0 to 6 hold the magic and offset 7 the marker 0xFF. Then come savedMission at 8,
    // nextMission at 9 and savedScene at 10.
    w.str("TKB1.22").u8(0xFF).u8(7).u8(8).u8(3);
    // Flags take one byte each from offset 11 to 266, so flag n sits at 11 + n.
    Bytes flags(256, 0);
    flags[0] = flags[5] = 1;
    w.bytes(flags);
    // The success bytes fill offsets 267 to 312.
    Bytes success(46, 0);
    success[2] = success[45] = 1;
    w.bytes(success);
    w.fill(54);
    // From offset 367, weapons 1 to 8 take two bytes each: the stock, then a zero. They are laid
    // out in weapon order 2, 1, 3, 7, 5, 6, 8, 4, so weapon 5 sits at 375.
    for (int weapon : {2, 1, 3, 7, 5, 6, 8, 4}) w.u8(11 * weapon).u8(0);
    // Weapon 9 takes a single byte at 383, holding 11 * 9 = 99.
    w.u8(99);
    w.fill(9);
    // Money is stored as thousands, truncated: 1234567 becomes 1234 at offset 393, and 56789
    // becomes 56 at offset 397.
    w.u16le(1234).fill(2).u16le(56).fill(10);
    // Air kills sit at 409 and ground kills at 411, each followed by a zero byte.
    w.u8(17).u8(0).u8(23).u8(0);
    // Six pilot records of six bytes start at offset 413. Each holds the reserved byte, a zero,
    // then the two tallies as little-endian 16-bit values.
    for (int k = 1; k <= 6; ++k) w.u8(0x10 + k).u8(0).u16le(100 * k + 1).u16le(0x1200 + k);
    w.fill(8);
    // Each name field is 19 bytes. First and last name are followed by one zero byte, and the call
    // sign by four zero bytes. The wingman field follows directly, with no terminator.
    w.fixed("Jean", 19).u8(0);
    w.fixed("Dupont-Lefebvre-Mar", 19).u8(0);
    w.fixed("ACE", 19).fill(4);
    w.fixed("Exactly19Characters", 19);
    w.fill(49);
    // The tune modifier sits at 588. The reserved word 0x1BEEF keeps only 0xBEEF, at 589 and 590,
    // and two zero bytes end the record at 593.
    w.u8(3).u16le(0xBEEF).fill(2);
    ASSERT_EQ(w.size(), 593u);

    EXPECT_EQ(readFileBytes("LAYOUT.SAV"), w.data());
    // Reading the flags through the map's operator[] leaves every flag up to
    // the highest one present, and every success entry up to 45.
    EXPECT_EQ(s.gameflowFlags.size(), 10u);
    // Flag 4 was absent before the save; reading through operator[] inserted it with the value
    // false.
    EXPECT_FALSE(s.gameflowFlags.at(4));
    EXPECT_EQ(s.missionSuccess.size(), 46u);
}

TEST_F(GameStateSave, FlagsAndWeaponsAreWrittenAsFarAsTheCareerHasThem)
{
    GameState s;
    s.gameflowFlags = {{100, true}};
    s.weaponStock = {{5, 12}};
    ASSERT_TRUE(s.saveGame("SPARSE.SAV"));
    const Bytes file = readFileBytes("SPARSE.SAV");

    // Only offset 111 (11 + 100) holds a 1. Every other flag byte stays zero.
    for (size_t i = 11; i < 267; ++i) EXPECT_EQ(file[i], i == 111 ? 1 : 0) << i;
    EXPECT_EQ(s.gameflowFlags.size(), 101u) << "flags 0 to 100 are present afterwards";
    EXPECT_EQ(s.weaponStock.size(), 1u) << "absent weapons are not inserted";
    // These are every weapon slot except weapon 5's at 375, which must hold 12.
    for (size_t at : {367, 369, 371, 373, 377, 379, 381, 383}) EXPECT_EQ(file[at], 0) << at;
    EXPECT_EQ(file[375], 12);

    GameState loaded;
    ASSERT_TRUE(loaded.loadGame("SPARSE.SAV"));
    // Loading inserts all nine weapons and all 256 flags, with the missing ones set to 0 or false.
    EXPECT_EQ(loaded.weaponStock.size(), 9u);
    EXPECT_EQ(loaded.weaponStock.at(5), 12);
    EXPECT_EQ(loaded.weaponStock.at(1), 0);
    EXPECT_EQ(loaded.gameflowFlags.size(), 256u);
}

// What the record cannot hold is clamped: money to what a signed 16-bit
// count of thousands holds, counts to a byte.
TEST_F(GameStateSave, ValuesTheRecordCannotHoldAreClampedNotWrapped)
{
    // Each row has a setter, the file offset and the bytes expected there, and a check run on the
    // reloaded career.
    struct Row {
        const char* what;
        std::function<void(GameState&)> set;
        size_t offset;
        Bytes bytes;
        std::function<void(const GameState&)> check;
    };
    const std::vector<Row> rows = {
        {"cash below a thousand is dropped", [](GameState& s) { s.cash = 12345; }, 393, {12, 0},
         [](const GameState& s) { EXPECT_EQ(s.cash, 12000); }},
        {"debt stays debt", [](GameState& s) { s.cash = -5999; }, 393, {0xFB, 0xFF},
         [](const GameState& s) {
             // -5999 truncates toward zero to -5 thousand, stored as 0xFFFB. It reads back as
             // -5000, not -6000.
             EXPECT_EQ(s.cash, -5000);
             EXPECT_EQ(s.previousCash, -5000);
         }},
        {"a fortune is clamped", [](GameState& s) { s.cash = 2000000000; }, 393, {0xFF, 0x7F},
         [](const GameState& s) { EXPECT_EQ(s.cash, 32767000); }},
        {"a huge debt is clamped", [](GameState& s) { s.cash = -2000000000; }, 393, {0x00, 0x80},
         [](const GameState& s) { EXPECT_EQ(s.cash, -32768000); }},
        {"overhead likewise", [](GameState& s) { s.overhead = -70000000; }, 397, {0x00, 0x80},
         [](const GameState& s) { EXPECT_EQ(s.overhead, -32768000); }},
        {"a stock of 300 is kept as 255", [](GameState& s) { s.weaponStock[2] = 300; }, 367, {255, 0},
         [](const GameState& s) { EXPECT_EQ(s.weaponStock.at(2), 255); }},
        {"air kills of 260 are kept as 255", [](GameState& s) { s.playerAirKills = 260; }, 409, {255, 0},
         [](const GameState& s) {
             EXPECT_EQ(s.playerAirKills, 255);
             EXPECT_EQ(s.pilotTallies.at(0).at(0), 255);
         }},
        {"negative ground kills are kept as 0", [](GameState& s) { s.playerGroundKills = -3; }, 411, {0, 0},
         [](const GameState& s) { EXPECT_EQ(s.playerGroundKills, 0); }},
    };
    // A fresh GameState for each row leaves only one value away from its default. CLAMP.SAV may be
    // overwritten each time because it already begins with a save header.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        GameState s;
        row.set(s);
        ASSERT_TRUE(s.saveGame("CLAMP.SAV"));
        const Bytes file = readFileBytes("CLAMP.SAV");
        EXPECT_EQ(Bytes(file.begin() + row.offset, file.begin() + row.offset + row.bytes.size()), row.bytes);
        GameState loaded;
        ASSERT_TRUE(loaded.loadGame("CLAMP.SAV"));
        row.check(loaded);
    }
}

// The bytes 0x2F, 0x7F read little-endian give 0x7F2F = 32559. That is below 32768, so the signed
// read stays positive, giving a cash of 32559000.
TEST_F(GameStateSave, MoneyOfEarlierSavesBelow32768ThousandReadsTheSame)
{
    dir.write("OLD.SAV", saveBytes([](Bytes& b) {
        b[393] = 0x2F;  // 32,767 thousand
        b[394] = 0x7F;
        b[397] = 0x10;  // 16 thousand
    }));
    GameState s;
    ASSERT_TRUE(s.loadGame("OLD.SAV"));
    EXPECT_EQ(s.cash, 32559000);
    EXPECT_EQ(s.overhead, 16000);
}

// A 25-character name keeps its first 19 characters. A 19-character name fills the field with no
// terminator and still reads back whole.
TEST_F(GameStateSave, NamesAreCutTo19BytesAndA19ByteNameReadsBackWhole)
{
    GameState s;
    s.firstName = "ABCDEFGHIJKLMNOPQRSTUVWXY";
    s.lastName = "ABCDEFGHIJKLMNOPQRS";
    ASSERT_TRUE(s.saveGame("NAMES.SAV"));
    GameState loaded;
    ASSERT_TRUE(loaded.loadGame("NAMES.SAV"));
    EXPECT_EQ(loaded.firstName, "ABCDEFGHIJKLMNOPQRS");
    EXPECT_EQ(loaded.lastName, "ABCDEFGHIJKLMNOPQRS");
}

TEST_F(GameStateSave, FileLengthsAndTheMarkerByte)
{
    GameState s;
    // The last two bytes of a 591-byte file are the reserved word.
    Bytes cut = saveBytes();
    // 591 bytes is the shortest length accepted, and the reserved word at 589 and 590 is still
    // read, giving 0x1234.
    cut.resize(591);
    cut[589] = 0x34;
    cut[590] = 0x12;
    dir.write("SHORT591.SAV", cut);
    ASSERT_TRUE(s.loadGame("SHORT591.SAV"));
    EXPECT_EQ(s.reservedWord, 0x1234u);

    Bytes longer = saveBytes([](Bytes& b) { b[8] = 5; });
    // Bytes past 593 are ignored, and savedMission at offset 8 still reads as 5.
    longer.resize(600, 0xEE);
    dir.write("LONG.SAV", longer);
    ASSERT_TRUE(s.loadGame("LONG.SAV"));
    EXPECT_EQ(s.savedMission, 5);

    // A marker byte of 0 does not cause a refusal.
    dir.write("MARK.SAV", saveBytes([](Bytes& b) { b[7] = 0x00; b[9] = 6; }));
    ASSERT_TRUE(s.loadGame("MARK.SAV"));
    EXPECT_EQ(s.nextMission, 6);
}

using GameStateLoad = InTempFolder;

// Every refused load leaves the career exactly as it was and says why.
TEST_F(GameStateLoad, ACorruptOrForeignLoadLeavesTheCareerUnchanged)
{
    fs::create_directory("FOLDER.SAV");
    Bytes shortFile = saveBytes();
    // 590 bytes is one short of the 591 minimum.
    shortFile.resize(590);
    dir.write("SHORT.SAV", shortFile);
    dir.write("EMPTY.SAV", Bytes{});
    dir.write("MAGIC.SAV", saveBytes([](Bytes& b) { b[6] = '3'; }));
    // Control bytes and backslashes in the header appear in the message as \xHH escapes: 0x1B
    // becomes \x1B and the backslash becomes \x5C.
    dir.write("HOSTILE.SAV", saveBytes([](Bytes& b) {
        const Bytes head = {0x1B, '[', '2', 'J', '\\', 'A', 0x01};
        std::copy(head.begin(), head.end(), b.begin());
    }));
    dir.write("MISSION.SAV", saveBytes([](Bytes& b) { b[8] = 42; }));
    // Mission 1 exists in the bounds, but its only scenes are 4 and 5.
    dir.write("SCENE.SAV", saveBytes([](Bytes& b) { b[8] = 1; b[10] = 9; }));
    // The mission and scene are valid, but tune modifier 3 is not below the 3 tune tables in the
    // bounds.
    dir.write("TUNE.SAV", saveBytes([](Bytes& b) { b[8] = 1; b[10] = 4; b[588] = 3; }));
    {
        // A disc image typed as a save name: large, and only its start is read.
        std::ofstream image("TK.DAT", std::ios::binary);
        image << "CD001\x01" << std::string(600, '\0');
    }
    // The file grows to 3 GiB. The expected message shows only its first seven bytes, which are
    // enough to refuse it.
    fs::resize_file("TK.DAT", 3ull << 30);

    struct Row {
        std::string name;
        std::string message;
    };
    const std::vector<Row> rows = {
        {"MISSING.SAV", "Failed to open file: MISSING.SAV\n"},
        {"FOLDER.SAV", "Failed to open file: FOLDER.SAV\n"},
        {"SHORT.SAV", "File size is too small: SHORT.SAV\n"},
        {"EMPTY.SAV", "File size is too small: EMPTY.SAV\n"},
        {"MAGIC.SAV", "Invalid file header: TKB1.23\n"},
        {"HOSTILE.SAV", "Invalid file header: \\x1B[2J\\x5CA\\x01\n"},
        {"TK.DAT", "Invalid file header: CD001\\x01\\x00\n"},
        {"", "Invalid save file name: \n"},
        {".", "Invalid save file name: .\n"},
        {"..", "Invalid save file name: ..\n"},
        {"../CAREER.SAV", "Invalid save file name: ../CAREER.SAV\n"},
        {"sub/CAREER.SAV", "Invalid save file name: sub/CAREER.SAV\n"},
        {"C:CAREER.SAV", "Invalid save file name: C:CAREER.SAV\n"},
        {std::string(33, 'A'), "Invalid save file name: " + std::string(33, 'A') + "\n"},
        {"BAD\x1b[0m\n", "Invalid save file name: BAD\\x1B[0m\\x0A\n"},
        {"MISSION.SAV", "Save file names a mission the campaign does not have: MISSION.SAV (mission 42)\n"},
        {"SCENE.SAV", "Save file names a scene its mission does not have: SCENE.SAV (mission 1, scene 9)\n"},
        {"TUNE.SAV", "Save file names a tune table the campaign music does not have: TUNE.SAV (tune modifier 3)\n"},
    };

    GameState s;
    fillCareer(s);
    // The bounds hold mission 0 with no scenes, mission 1 with scenes 4 and 5, and 3 tune tables.
    s.saveBounds = SaveBounds{{{0, {}}, {1, {4, 5}}}, 3};
    // The snapshot is taken once. Every refused row must leave the career equal to it.
    const Career before = snapshot(s);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        OutputCapture capture;
        EXPECT_FALSE(s.loadGame(row.name));
        capture.stop();
        EXPECT_EQ(capture.err(), row.message);
        EXPECT_TRUE(snapshot(s) == before) << "the career changed";
    }
}

TEST_F(GameStateLoad, ASaveWithinTheCampaignLoads)
{
    dir.write("GOOD.SAV", saveBytes([](Bytes& b) { b[8] = 1; b[10] = 5; b[588] = 2; }));
    // Mission 0's scene list is empty, yet scene 0 is accepted for it.
    dir.write("NOSCENE.SAV", saveBytes([](Bytes& b) { b[8] = 0; b[588] = 0; }));
    GameState s;
    s.saveBounds = SaveBounds{{{0, {}}, {1, {4, 5}}}, 3};
    EXPECT_TRUE(s.loadGame("GOOD.SAV"));
    EXPECT_EQ(s.savedScene, 5);
    EXPECT_TRUE(s.loadGame("NOSCENE.SAV")) << "a mission without scenes resumes at scene 0";

    // Music that is not known leaves the tune modifier unchecked.
    s.saveBounds->tuneTables = 0;
    dir.write("ANYTUNE.SAV", saveBytes([](Bytes& b) { b[8] = 1; b[10] = 4; b[588] = 200; }));
    EXPECT_TRUE(s.loadGame("ANYTUNE.SAV"));
    // With no tune tables in the bounds, a modifier of 200 is accepted and loaded as is.
    EXPECT_EQ(s.tuneModifier, 200);
}

TEST_F(GameStateLoad, BoundsComeFromTheGameflowFile)
{
    GameFlowSpec spec;
    // As the checks below show, this spec gives the campaign missions 0 and 3, with scenes 7 and 2
    // under mission 3.
    spec.missions = {{0, 0, {}, {}}, {3, 0, {}, {{7, 0, {}}, {2, 0, {}}}}};
    HXGameFlow gameflow;
    const Bytes file = GameFlowWriter::write(spec);
    gameflow.parse(file.data(), file.size());

    // The second argument becomes tuneTables. Valid modifiers run from 0 to tuneTables - 1, so for
    // 4 tables, 3 passes and 4 fails.
    const SaveBounds bounds = SaveBounds::fromGameFlow(gameflow, 4);
    EXPECT_EQ(bounds.tuneTables, 4u);
    EXPECT_TRUE(bounds.hasMission(0));
    EXPECT_TRUE(bounds.hasMission(3));
    EXPECT_FALSE(bounds.hasMission(1));
    EXPECT_TRUE(bounds.hasScene(0, 0));
    EXPECT_FALSE(bounds.hasScene(0, 1));
    EXPECT_TRUE(bounds.hasScene(3, 2));
    EXPECT_TRUE(bounds.hasScene(3, 7));
    EXPECT_FALSE(bounds.hasScene(3, 0));
    EXPECT_FALSE(bounds.hasScene(1, 0));
    EXPECT_TRUE(bounds.hasTuneTable(3));
    EXPECT_FALSE(bounds.hasTuneTable(4));
}

using GameStateWrite = InTempFolder;

TEST_F(GameStateWrite, AFailedWriteKeepsThePreviousSaveAndSaysSo)
{
    GameState s;
    fillCareer(s);
    ASSERT_TRUE(s.saveGame("CAREER.SAV"));
    const Bytes previous = readFileBytes("CAREER.SAV");

    s.cash = 999000;
    // This starts as true, so the later EXPECT_FALSE shows that saveGame's result was actually
    // assigned.
    bool saved = true;
    OutputCapture capture;
    {
        // The disc fills after 100 bytes.
        FileSizeLimit limit(100);
        saved = s.saveGame("CAREER.SAV");
    }
    capture.stop();

    EXPECT_FALSE(saved);
    EXPECT_EQ(capture.err(), "Failed to write file: CAREER.SAV\n");
    // The old bytes remain intact, so the failed save neither truncated CAREER.SAV nor partly
    // overwrote it.
    EXPECT_EQ(readFileBytes("CAREER.SAV"), previous);
    std::vector<std::string> left;
    for (const fs::directory_entry& e : fs::directory_iterator(".")) left.push_back(e.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string>{"CAREER.SAV"}) << "no temporary file is left behind";

    EXPECT_TRUE(s.saveGame("CAREER.SAV")) << "the next save, with room, works";
    GameState loaded;
    ASSERT_TRUE(loaded.loadGame("CAREER.SAV"));
    EXPECT_EQ(loaded.cash, 999000);
}

TEST_F(GameStateWrite, ASaveNeverReplacesAFileThatIsNotASave)
{
    dir.write("TK.DAT", std::string("CD001 disc image"));
    // These are only the first four characters of the header, so the file does not count as a
    // save.
    dir.write("NOTES.SAV", std::string("TKB1"));
    fs::create_directory("FOLDER.SAV");
    struct Row {
        std::string name;
        std::string message;
    };
    const std::vector<Row> rows = {
        {"TK.DAT", "Refusing to overwrite a file that is not a save: TK.DAT\n"},
        {"NOTES.SAV", "Refusing to overwrite a file that is not a save: NOTES.SAV\n"},
        {"FOLDER.SAV", "Refusing to overwrite a file that is not a save: FOLDER.SAV\n"},
        {"", "Invalid save file name: \n"},
        {"..", "Invalid save file name: ..\n"},
        {"/tmp/CAREER.SAV", "Invalid save file name: /tmp/CAREER.SAV\n"},
        {"sub\\CAREER.SAV", "Invalid save file name: sub\\x5CCAREER.SAV\n"},
    };
    GameState s;
    fillCareer(s);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        OutputCapture capture;
        EXPECT_FALSE(s.saveGame(row.name));
        capture.stop();
        EXPECT_EQ(capture.err(), row.message);
    }
    EXPECT_EQ(readFileText("TK.DAT"), "CD001 disc image");
    EXPECT_EQ(readFileText("NOTES.SAV"), "TKB1");
    EXPECT_TRUE(fs::is_directory("FOLDER.SAV"));

    // An earlier save, even one cut short, may be replaced.
    Bytes cut = saveBytes();
    cut.resize(100);
    dir.write("CUT.SAV", cut);
    // A 100-byte file that starts with the full seven-byte header is replaced by a complete
    // 593-byte save.
    EXPECT_TRUE(s.saveGame("CUT.SAV"));
    EXPECT_EQ(fs::file_size("CUT.SAV"), 593u);
}

TEST(GameStateName, SaveNames)
{
    // Names up to 32 characters made of letters, digits, underscores, hyphens and dots are
    // accepted. Names made only of dots are refused only when they are "." or "..".
    for (const std::string& good : std::vector<std::string>{"A", "CAREER.SAV", "my_save-2.sav", std::string(32, 'z'), "...", ".hidden"})
        EXPECT_TRUE(GameState::isSaveName(good)) << good;
    // Refused names include one with an embedded NUL (a 3-byte string) and one containing
    // non-ASCII bytes.
    for (const std::string& bad : std::vector<std::string>{"", ".", "..", "a b", "a/b", "a\\b", "C:", "*.SAV", std::string(33, 'z'),
                                  std::string("A\0B", 3), "\xC3\xA9t\xC3\xA9"})
        EXPECT_FALSE(GameState::isSaveName(bad)) << bad;
}

TEST(GameStateReset, ANewCareerInheritsNothingButTheRegistrationAndReservedBytes)
{
    GameState s;
    fillCareer(s);
    // After the reset, the career members are cleared, while the names, pilotReserved,
    // reservedWord, nextMission and lastMission are kept.
    s.resetState();

    EXPECT_TRUE(s.gameflowFlags.empty());
    EXPECT_TRUE(s.missionSuccess.empty());
    EXPECT_TRUE(s.loadout.empty());
    EXPECT_TRUE(s.pilotTallies.empty());
    EXPECT_TRUE(s.weaponStock.empty());
    EXPECT_EQ(s.savedMission, 0);
    EXPECT_EQ(s.savedScene, 0);
    EXPECT_EQ(s.savedPendingMission, 0);
    EXPECT_EQ(s.cash, 0);
    EXPECT_EQ(s.overhead, 0);
    EXPECT_EQ(s.playerDead, 0);
    EXPECT_EQ(s.playerEjected, 0);
    // The tune modifier resets to 1, not 0, which matches the default a new instance has.
    EXPECT_EQ(s.tuneModifier, 1);
    EXPECT_EQ(s.playerAirKills, 0);
    EXPECT_EQ(s.playerGroundKills, 0);
    EXPECT_EQ(s.previousCash, 0);
    EXPECT_EQ(s.weaponsCost, 0);
    EXPECT_EQ(s.replacementCost, 0);
    EXPECT_EQ(s.missionAccepted, 0);
    // Only the wingman call sign is cleared; the other three names keep their values.
    EXPECT_EQ(s.wingmanCallSign, "");
    EXPECT_TRUE(s.registerList.empty());
    EXPECT_EQ(s.planesLost, 0);

    // Registration fills the names again; the reserved bytes only pass from
    // one save to the next; the mission ids are set before they are read.
    EXPECT_EQ(s.firstName, "Jean");
    EXPECT_EQ(s.lastName, "Dupont");
    EXPECT_EQ(s.callSign, "FALCON");
    // pilotReserved keeps its six entries even though pilotTallies is cleared.
    EXPECT_EQ(s.pilotReserved.size(), 6u);
    EXPECT_EQ(s.reservedWord, 0xBEEFu);
    EXPECT_EQ(s.nextMission, 15);
    EXPECT_EQ(s.lastMission, 9);
}

TEST(GameStateInstance, OneCareerPerProcessUntilDestroyed)
{
    // instance() returns the same pointer on every call until destroyInstance. The next call after
    // that builds a new career with default values, so cash is back to 0.
    GameState* first = GameState::instance();
    EXPECT_EQ(first, GameState::instance());
    EXPECT_EQ(first->tuneModifier, 1);
    first->cash = 5000;
    GameState::destroyInstance();
    EXPECT_EQ(GameState::instance()->cash, 0);
}

} // namespace
