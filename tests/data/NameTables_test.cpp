/*
 * Checks the global name tables: their sizes, chosen entries and keys that must be absent. The
 * last test writes into the shared tables through operator[], adding hudModeNames key 9 and
 * pilotCallSigns key 0, so it must run after the tests that check sizes 8 and 7, as it does in
 * declaration order.
 */
#include <gtest/gtest.h>

#include "data/NameTables.h"

#include <cctype>
#include <set>

TEST(NameTables, GameflowOpcodesKeepTheFirstOfARepeatedKey)
{
    // The size counts distinct keys, and key 27 must hold this one of the names that share it.
    EXPECT_EQ(gameflowOpcodeNames.size(), 33u);
    EXPECT_EQ(gameflowOpcodeNames.at(27), "EFECT_OPT_U11");
    EXPECT_EQ(gameflowOpcodeNames.at(0), "PLAY CONV");
    EXPECT_EQ(gameflowOpcodeNames.at(38), "MUSIC_TUNE_MODIFIER");
    // The keys are not contiguous: 5 lies inside the range but has no entry.
    EXPECT_EQ(gameflowOpcodeNames.count(5), 0u);
}

TEST(NameTables, MissionOpcodes)
{
    EXPECT_EQ(missionOpcodeNames.size(), 49u);
    EXPECT_EQ(missionOpcodeNames.at(1), "OP_EXIT_PROG");
    EXPECT_EQ(missionOpcodeNames.at(145), "OP_DEACTIVATE_OBJ");
    EXPECT_EQ(missionOpcodeNames.at(208), "OP_SELECT_FLAG_208");
}

TEST(NameTables, HudModesAndWeapons)
{
    // Index m of this array is the expected label for mode m; mode 7 has an empty label.
    const char* modes[] = {"DGFT", "STRF", "SRM", "CCIP", "CCRP", "MRM", "IR", ""};
    ASSERT_EQ(hudModeNames.size(), 8u);
    for (int m = 0; m < 8; ++m) EXPECT_EQ(hudModeNames.at(m), modes[m]);

    EXPECT_EQ(weaponShortNames.size(), 10u);
    EXPECT_EQ(weaponShortNames.at(1), "AIM-9M");
    EXPECT_EQ(weaponShortNames.at(2), "AIM-9J");
    EXPECT_EQ(weaponShortNames.at(12), "GUN");
    // Key 12 is present while 10 and 11 are not, so the ids are not a dense range.
    EXPECT_EQ(weaponShortNames.count(10), 0u);
    EXPECT_EQ(weaponShortNames.count(11), 0u);

    // Each pair is a weapon id and the loadout shape the table must map it to.
    const std::pair<int, int> shapes[] = {{1, 30}, {2, 29}, {3, 31}, {4, 36}, {5, 33}, {6, 34}, {7, 32}, {8, 35}, {9, 116}};
    EXPECT_EQ(weaponLoadoutShapes.size(), 9u);
    for (const auto& [id, shape] : shapes) EXPECT_EQ(weaponLoadoutShapes.at(id), shape);
}

TEST(NameTables, DamagePartsHoldOnePairEach)
{
    ASSERT_EQ(damagePartSystems.size(), 11u);
    for (int i = 1; i <= 11; ++i) EXPECT_EQ(damagePartSystems.at(i).size(), 1u) << i;
    EXPECT_EQ(damagePartSystems.at(5).at("LELAVE"), "ELEVATOR");
    EXPECT_EQ(damagePartSystems.at(9).at("COCKPIT"), "PLAYER");
    EXPECT_EQ(damagePartSystems.at(11).at("FUSELAGE"), "LANDGEAR");
}

TEST(NameTables, SevenPilotsByIdAndByName)
{
    ASSERT_EQ(pilotCallSigns.size(), 7u);
    ASSERT_EQ(pilotIdsByName.size(), 7u);
    std::set<int> ids;
    for (const auto& [name, id] : pilotIdsByName) {
        ids.insert(id);
        // The cast to unsigned char keeps std::islower defined for bytes above 127.
        for (char c : name) EXPECT_FALSE(std::islower(static_cast<unsigned char>(c))) << name;
        const std::string& sign = pilotCallSigns.at(id);
        for (char c : sign) EXPECT_FALSE(std::islower(static_cast<unsigned char>(c))) << sign;
        // Ids 1 and 2 have a call sign that differs from the name that maps to them; from id 3 on
        // the two are equal.
        if (id >= 3) EXPECT_EQ(sign, name);
        else EXPECT_NE(sign, name);
    }
    EXPECT_EQ(ids, (std::set<int>{1, 2, 3, 4, 5, 6, 7}));
}

TEST(NameTables, TablesCanBeIndexedAndWritten)
{
    // The HUD reads an unknown mode as an empty label; the kill board stores
    // the player's call sign under id 0.
    EXPECT_EQ(hudModeNames[9], "");
    // The operator[] call above inserted key 9 with an empty string, so the size grows from 8 to
    // 9.
    EXPECT_EQ(hudModeNames.size(), 9u);
    pilotCallSigns[0] = "ACE";
    EXPECT_EQ(pilotCallSigns.at(0), "ACE");
    // A missing name reads as 0, and the lookup inserts it.
    EXPECT_EQ(pilotIdsByName["NOBODY"], 0);
}
