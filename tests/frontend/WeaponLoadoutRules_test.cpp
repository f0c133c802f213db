/*
 * Tests the loadout rules as plain functions over a Loadout, which is indexed by byte. Indices 1
 * to 4 hold the weapon id on each station, and a weapon's own id indexes its round count. Each
 * table case starts from a fresh loadout and gives the expected state after each click.
 * mountWeaponPair adds a pair of rounds and claims stations. takeWeaponPairOff removes a pair and
 * frees stations. stationPictures turns a station's weapon and rounds into picture ids. Further
 * checks cover the per-station weapon and button table from makeLoadoutStations, and each weapon's
 * capacity and label format.
 */
#include "frontend/WeaponLoadoutRules.h"

#include <gtest/gtest.h>

#include <array>
#include <stdexcept>
#include <string>
#include <vector>

using namespace LoadoutWeapon;

namespace {

// Stations 1 to 4 and the rounds of one weapon.
struct Slots {
    // stations[0] is station 1; rounds is the round count of the one weapon being checked.
    std::array<uint8_t, 4> stations{};
    uint8_t rounds = 0;
    // The defaulted comparison covers all four stations and the rounds, and is used both by
    // EXPECT_EQ and by the check of whether a click changed anything.
    bool operator==(const Slots&) const = default;
};

// Gives gtest failure messages the stations and rounds as numbers instead of raw bytes.
std::ostream& operator<<(std::ostream& out, const Slots& s)
{
    return out << "stations " << int(s.stations[0]) << "," << int(s.stations[1]) << "," << int(s.stations[2])
               << "," << int(s.stations[3]) << " rounds " << int(s.rounds);
}

// Round counts are written after the stations, so a weapon id of 1 to 4 would overwrite a station;
// every weapon in these tables has an id of 12 or more.
Loadout loadoutOf(const std::array<uint8_t, 4>& stations, std::vector<std::pair<uint8_t, uint8_t>> rounds = {})
{
    Loadout loadout;
    for (uint8_t i = 0; i < 4; ++i) loadout[static_cast<uint8_t>(i + 1)] = stations[i];
    for (const auto& [weapon, n] : rounds) loadout[weapon] = n;
    return loadout;
}

// Folds stations 1 to 4 and the weapon's count into one value that can be compared.
Slots slotsOf(Loadout& loadout, uint8_t weapon)
{
    return {{loadout[1], loadout[2], loadout[3], loadout[4]}, loadout[weapon]};
}

// When the last expected state repeats the one before it, that final click changes nothing.
struct ClickCase {
    const char* name;
    std::array<uint8_t, 4> start;
    uint8_t weapon;
    std::vector<Slots> afterEachClick;
};

// For example, each AIM-9M click adds two rounds and takes the next free station among 1 to 3.
// After three clicks the count is 6 and stations 1 to 3 are full, so the fourth click returns
// false.
TEST(WeaponLoadoutRules, EachWeaponPictureClickMountsOnePairByTheStationRules)
{
    constexpr uint8_t o = AIM9J;  // some other weapon already on a station
    const std::vector<ClickCase> cases = {
        {"AIM-9M fills stations 1, 2, 3 and then stops", {0, 0, 0, 0}, AIM9M,
         {{{30, 0, 0, 0}, 2}, {{30, 30, 0, 0}, 4}, {{30, 30, 30, 0}, 6}, {{30, 30, 30, 0}, 6}}},
        {"AIM-9J goes past stations held by other weapons", {AIM9M, 0, MK82, 0}, AIM9J,
         {{{30, 29, 34, 0}, 2}, {{30, 29, 34, 0}, 2}}},
        {"AGM-65D takes six on station 3, then six on station 4", {0, 0, 0, 0}, AGM65D,
         {{{0, 0, 31, 0}, 2}, {{0, 0, 31, 0}, 4}, {{0, 0, 31, 0}, 6}, {{0, 0, 31, 31}, 8},
          {{0, 0, 31, 31}, 10}, {{0, 0, 31, 31}, 12}, {{0, 0, 31, 31}, 12}}},
        {"Durandal beside another weapon on station 3 takes six on station 4", {0, 0, o, 0}, Durandal,
         {{{0, 0, o, 32}, 2}, {{0, 0, o, 32}, 4}, {{0, 0, o, 32}, 6}, {{0, 0, o, 32}, 6}}},
        {"Mk-20 with both stations 3 and 4 taken changes nothing", {0, 0, o, AIM9M}, MK20,
         {{{0, 0, o, 30}, 0}}},
        {"Mk-82 takes twelve on station 3 and twelve more on station 4", {0, 0, 0, 0}, MK82,
         {{{0, 0, 34, 0}, 2}, {{0, 0, 34, 0}, 4}, {{0, 0, 34, 0}, 6}, {{0, 0, 34, 0}, 8},
          {{0, 0, 34, 0}, 10}, {{0, 0, 34, 0}, 12}, {{0, 0, 34, 34}, 14}, {{0, 0, 34, 34}, 16},
          {{0, 0, 34, 34}, 18}, {{0, 0, 34, 34}, 20}, {{0, 0, 34, 34}, 22}, {{0, 0, 34, 34}, 24},
          {{0, 0, 34, 34}, 24}}},
        {"Mk-82 beside another weapon takes twelve on station 4", {0, 0, o, 0}, MK82,
         {{{0, 0, o, 34}, 2}, {{0, 0, o, 34}, 4}, {{0, 0, o, 34}, 6}, {{0, 0, o, 34}, 8},
          {{0, 0, o, 34}, 10}, {{0, 0, o, 34}, 12}, {{0, 0, o, 34}, 12}}},
        {"AIM-120 with station 2 free: station 2, then station 3 up to six", {0, 0, 0, 0}, AIM120,
         {{{0, 116, 0, 0}, 2}, {{0, 116, 116, 0}, 4}, {{0, 116, 116, 0}, 6}, {{0, 116, 116, 0}, 6}}},
        {"AIM-120 with an AIM-9 on station 2: four on station 3", {0, AIM9M, 0, 0}, AIM120,
         {{{0, 30, 116, 0}, 2}, {{0, 30, 116, 0}, 4}, {{0, 30, 116, 0}, 4}}},
        {"GBU-15: one pair on station 3, one on station 4", {0, 0, 0, 0}, GBU15,
         {{{0, 0, 35, 0}, 2}, {{0, 0, 35, 35}, 4}, {{0, 0, 35, 35}, 4}}},
        {"GBU-15 beside another weapon: one pair on station 4", {0, 0, o, 0}, GBU15,
         {{{0, 0, o, 35}, 2}, {{0, 0, o, 35}, 2}}},
        {"LAU-3 takes six on station 3 and up to ten with station 4", {0, 0, 0, 0}, LAU3,
         {{{0, 0, 36, 0}, 2}, {{0, 0, 36, 0}, 4}, {{0, 0, 36, 0}, 6}, {{0, 0, 36, 36}, 8},
          {{0, 0, 36, 36}, 10}, {{0, 0, 36, 36}, 10}}},
        {"LAU-3 beside another weapon: four on station 4", {0, 0, o, 0}, LAU3,
         {{{0, 0, o, 36}, 2}, {{0, 0, o, 36}, 4}, {{0, 0, o, 36}, 4}}},
        {"an id that is no weapon changes nothing", {0, 0, 0, 0}, 12, {{{0, 0, 0, 0}, 0}}},
    };
    for (const ClickCase& c : cases) {
        SCOPED_TRACE(c.name);
        Loadout loadout = loadoutOf(c.start);
        for (size_t click = 0; click < c.afterEachClick.size(); ++click) {
            SCOPED_TRACE("click " + std::to_string(click + 1));
            const Slots before = slotsOf(loadout, c.weapon);
            const bool changed = mountWeaponPair(loadout, c.weapon);
            const Slots after = slotsOf(loadout, c.weapon);
            EXPECT_EQ(after, c.afterEachClick[click]);
            // The return value must be true exactly when the stations or the rounds differ from
            // their state before the click.
            EXPECT_EQ(changed, !(after == before));
        }
    }
}

// Unlike ClickCase, the start state also holds the weapon's rounds.
struct TakeOffCase {
    const char* name;
    Slots start;
    uint8_t weapon;
    std::vector<Slots> afterEachClick;
};

// For example, AGM-65D with 12 rounds over stations 3 and 4 frees station 4 on the third click,
// when the count drops from 8 to 6. Station 3 is freed on the last click, when the count reaches
// 0.
TEST(WeaponLoadoutRules, AStationButtonTakesOnePairOffAndFreesTheHighestStationWhenItIsNoLongerNeeded)
{
    const std::vector<TakeOffCase> cases = {
        {"AIM-9M on stations 1 to 3", {{30, 30, 30, 0}, 6}, AIM9M,
         {{{30, 30, 30, 0}, 4}, {{30, 30, 0, 0}, 2}, {{30, 0, 0, 0}, 0}, {{0, 0, 0, 0}, 0}}},
        {"GBU-15 on stations 3 and 4", {{0, 0, 35, 35}, 4}, GBU15,
         {{{0, 0, 35, 35}, 2}, {{0, 0, 35, 0}, 0}, {{0, 0, 0, 0}, 0}}},
        {"AGM-65D on stations 3 and 4 with another weapon elsewhere", {{29, 0, 31, 31}, 12}, AGM65D,
         {{{29, 0, 31, 31}, 10}, {{29, 0, 31, 31}, 8}, {{29, 0, 31, 0}, 6}, {{29, 0, 31, 0}, 4},
          {{29, 0, 31, 0}, 2}, {{29, 0, 0, 0}, 0}}},
        {"a weapon on no station: its rounds stay at 0 and the stations as they are", {{29, 0, 34, 0}, 0}, LAU3,
         {{{29, 0, 34, 0}, 0}}},
    };
    for (const TakeOffCase& c : cases) {
        SCOPED_TRACE(c.name);
        Loadout loadout = loadoutOf(c.start.stations, {{c.weapon, c.start.rounds}});
        for (size_t click = 0; click < c.afterEachClick.size(); ++click) {
            SCOPED_TRACE("click " + std::to_string(click + 1));
            takeWeaponPairOff(loadout, c.weapon);
            EXPECT_EQ(slotsOf(loadout, c.weapon), c.afterEachClick[click]);
        }
    }
}

// station runs from 1 to 4, and 5 tests a station out of range; an empty pictures list means
// nothing is drawn.
struct PictureCase {
    const char* name;
    std::array<uint8_t, 4> stations;
    std::vector<std::pair<uint8_t, uint8_t>> rounds;
    int station;
    std::vector<uint8_t> pictures;
};

// On station 4, several weapons count only the rounds past what station 3 holds: Mk-82 with 14
// shows the picture for 14 - 12 = 2, which is 29. AIM-120 with 6 on stations 2 and 3 shows two
// pictures, 3 then 2.
TEST(WeaponLoadoutRules, TheStationPictureFollowsTheWeaponAndItsRounds)
{
    const std::vector<PictureCase> cases = {
        {"empty station", {0, 0, 0, 0}, {}, 3, {}},
        {"AIM-9J on station 1", {29, 0, 0, 0}, {{29, 2}}, 1, {4}},
        {"AIM-9M on station 2", {30, 30, 0, 0}, {{30, 4}}, 2, {7}},
        {"AIM-9J on station 3", {29, 29, 29, 0}, {{29, 6}}, 3, {40}},
        {"AIM-9M on station 3", {30, 30, 30, 0}, {{30, 6}}, 3, {41}},
        {"AGM-65D on station 3 with 2", {0, 0, 31, 0}, {{31, 2}}, 3, {8}},
        {"AGM-65D on station 3 with 4", {0, 0, 31, 0}, {{31, 4}}, 3, {9}},
        {"AGM-65D on station 3 with 12", {0, 0, 31, 31}, {{31, 12}}, 3, {10}},
        {"AGM-65D on station 4 with 8 follows 8 - 6", {0, 0, 31, 31}, {{31, 8}}, 4, {11}},
        {"AGM-65D on station 4 with 12", {0, 0, 31, 31}, {{31, 12}}, 4, {13}},
        {"Durandal alone on station 4 with 6", {0, 0, 29, 32}, {{32, 6}}, 4, {19}},
        {"Mk-20 alone on station 4 with 2", {0, 0, 29, 33}, {{33, 2}}, 4, {23}},
        {"Mk-82 on station 3 with 12", {0, 0, 34, 0}, {{34, 12}}, 3, {28}},
        {"Mk-82 alone on station 4 with 4", {0, 0, 29, 34}, {{34, 4}}, 4, {30}},
        {"Mk-82 alone on station 4 from 6 on", {0, 0, 29, 34}, {{34, 8}}, 4, {31}},
        {"Mk-82 on station 4 with 14 follows 14 - 12", {0, 0, 34, 34}, {{34, 14}}, 4, {29}},
        {"Mk-82 on station 4 with 24", {0, 0, 34, 34}, {{34, 24}}, 4, {31}},
        {"GBU-15 on station 3", {0, 0, 35, 35}, {{35, 4}}, 3, {32}},
        {"GBU-15 on station 4", {0, 0, 35, 35}, {{35, 4}}, 4, {33}},
        {"LAU-3 on station 3 with 6", {0, 0, 36, 0}, {{36, 6}}, 3, {36}},
        {"LAU-3 on station 4 with 8 follows 8 - 6", {0, 0, 36, 36}, {{36, 8}}, 4, {37}},
        {"LAU-3 alone on station 4 with 4", {0, 0, 29, 36}, {{36, 4}}, 4, {38}},
        {"LAU-3 kept on station 3 with no rounds shows nothing", {0, 0, 36, 0}, {{36, 0}}, 3, {}},
        {"AIM-120 on station 2", {0, 116, 0, 0}, {{116, 2}}, 2, {1}},
        {"AIM-120 on stations 2 and 3 with 4", {0, 116, 116, 0}, {{116, 4}}, 3, {2}},
        {"AIM-120 on stations 2 and 3 with 6: two pictures", {0, 116, 116, 0}, {{116, 6}}, 3, {3, 2}},
        {"AIM-120 beside an AIM-9 with 2", {0, 30, 116, 0}, {{116, 2}}, 3, {2}},
        {"AIM-120 beside an AIM-9 with 4", {0, 30, 116, 0}, {{116, 4}}, 3, {3}},
        {"a weapon the station has no picture of", {0, 0, 0, 30}, {{30, 2}}, 4, {}},
        {"an id that is no weapon", {0, 0, 12, 0}, {{12, 2}}, 3, {}},
        {"a station past the fourth", {0, 0, 31, 31}, {{31, 12}}, 5, {}},
    };
    // The table is built once and read by every case.
    const std::vector<LoadoutStation> stations = makeLoadoutStations();
    for (const PictureCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Loadout loadout = loadoutOf(c.stations, c.rounds);
        EXPECT_EQ(stationPictures(loadout, stations, c.station), c.pictures);
    }
}

// Each station's entry pairs a weapon id with data whose second part is that station's button
// pair. The weapons must come out in ascending id order, as listed.
TEST(WeaponLoadoutRules, EveryStationCarriesItsWeaponsWithItsOwnPairOfButtons)
{
    const std::vector<LoadoutStation> stations = makeLoadoutStations();
    ASSERT_EQ(stations.size(), 4u);
    // Two button ids per station, running from 117/118 on station 1 to 123/124 on station 4.
    const std::vector<std::vector<uint8_t>> buttons = {{117, 118}, {119, 120}, {121, 122}, {123, 124}};
    // Station 3 takes every weapon, station 1 only the two AIM-9s, and station 4 every weapon but
    // the AIM-9s and the AIM-120.
    const std::vector<std::vector<int>> weapons = {
        {29, 30}, {29, 30, 116}, {29, 30, 31, 32, 33, 34, 35, 36, 116}, {31, 32, 33, 34, 35, 36}};
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE("station " + std::to_string(i + 1));
        std::vector<int> carried;
        for (const auto& [weapon, entry] : stations[i]) {
            carried.push_back(weapon);
            EXPECT_EQ(entry.second, buttons[i]);
        }
        EXPECT_EQ(carried, weapons[i]);
    }
}

TEST(WeaponLoadoutRules, LabelsShowTheWeaponAndItsRounds)
{
    const std::vector<std::tuple<uint8_t, int, std::string>> cases = {
        {AIM9M, 6, "AIM9M(6)"},  {AIM9J, 6, "AIM9J(6)"},     {AGM65D, 12, "AGM65D(12)"},
        {LAU3, 10, "LAU3(10)"},  {MK20, 12, "MK20(12)"},     {MK82, 24, "MK82(24)"},
        {Durandal, 12, "DURANDAL(12)"}, {GBU15, 2, "GBU15(2)"}, {AIM120, 6, "AIM120(6)"},
    };
    // Each weapon's format, filled with its capacity, must give the weapon's name with that
    // capacity in brackets. For example, MK82 with 24 gives "MK82(24)".
    for (const auto& [weapon, capacity, label] : cases) {
        SCOPED_TRACE(label);
        EXPECT_TRUE(isLoadoutWeapon(weapon));
        EXPECT_EQ(loadoutCapacity(weapon), capacity);
        ASSERT_NE(loadoutLabelFormat(weapon), nullptr);
        EXPECT_EQ(stringFormat(loadoutLabelFormat(weapon), static_cast<uint8_t>(capacity)), label);
    }
    // Id 12 is no weapon, so it gets false, a capacity of 0 and no format.
    EXPECT_FALSE(isLoadoutWeapon(12));
    EXPECT_EQ(loadoutCapacity(12), 0);
    EXPECT_EQ(loadoutLabelFormat(12), nullptr);
    // The formatter must return the whole text when the result runs past a short buffer, with 255
    // filled in for %d.
    EXPECT_EQ(stringFormat("%d rounds and more text than a short buffer holds", 255),
              "255 rounds and more text than a short buffer holds");
}

} // namespace
