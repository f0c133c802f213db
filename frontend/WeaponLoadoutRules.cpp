/*
 * The loadout screen's rules as plain functions over the loadout map. A table gives each of the
 * nine weapons its label format and capacity. mountWeaponPair picks a rule function for the
 * weapon; that function tries its cases in a fixed order through a Mounting and applies the first
 * one that fits. takeWeaponPairOff removes a pair and empties a station when the count allows.
 * makeLoadoutStations and stationPictures turn the loadout into the pictures and buttons each
 * station shows.
 */
#include "frontend/WeaponLoadoutRules.h"

#include <cstdio>
#include <stdexcept>

using namespace LoadoutWeapon;

namespace {

struct WeaponInfo {
    uint8_t shapeId;
    const char* label;
    int capacity;
};

constexpr WeaponInfo kWeapons[] = {
    {AIM9M, "AIM9M(%d)", 6},     {AIM9J, "AIM9J(%d)", 6},   {AGM65D, "AGM65D(%d)", 12},
    {LAU3, "LAU3(%d)", 10},      {MK20, "MK20(%d)", 12},    {MK82, "MK82(%d)", 24},
    {Durandal, "DURANDAL(%d)", 12}, {GBU15, "GBU15(%d)", 2}, {AIM120, "AIM120(%d)", 6},
};

const WeaponInfo* findWeapon(int shapeId)
{
    for (const WeaponInfo& weapon : kWeapons)
        if (weapon.shapeId == shapeId) return &weapon;
    return nullptr;
}

// Reads through find, so a const loadout is never changed and a missing key counts as 0.
// Mounting's operator[] instead inserts a 0 for an absent key.
uint8_t valueAt(const Loadout& loadout, uint8_t key)
{
    const auto found = loadout.find(key);
    return found == loadout.end() ? 0 : found->second;
}

// The station rules of one weapon, given the stations 3 and 4 and the
// weapon's rounds. Each returns whether a pair went on.
class Mounting {
public:
    // The rounds are read once, here, and add writes this snapshot plus two. Each rule call
    // therefore mounts at most one pair, and building a Mounting inserts the weapon's key if it is
    // absent.
    Mounting(Loadout& loadout, uint8_t weapon) : loadout_(loadout), w_(weapon), n_(loadout[weapon]) {}

    bool empty(uint8_t station) { return loadout_[station] == 0; }
    bool holds(uint8_t station) { return loadout_[station] == w_; }
    bool other(uint8_t station) { return !empty(station) && !holds(station); }
    uint8_t rounds() const { return n_; }

    // The station takes the weapon and the rounds grow by a pair.
    bool take(uint8_t station)
    {
        loadout_[station] = w_;
        return add();
    }
    // The station takes the weapon, whose rounds become one pair.
    bool takeOnePair(uint8_t station)
    {
        loadout_[station] = w_;
        loadout_[w_] = 2;
        return true;
    }
    bool add()
    {
        loadout_[w_] = static_cast<uint8_t>(n_ + 2);
        return true;
    }

private:
    Loadout& loadout_;
    uint8_t w_;
    uint8_t n_;
};

bool mountSidewinder(Mounting& m)
{
    // Sidewinders take the first empty station among 1, 2 and 3, one pair each, and never add to a
    // station already holding them.
    if (m.empty(1)) return m.take(1);
    if (m.empty(2)) return m.take(2);
    if (m.empty(3)) return m.take(3);
    return false;
}

bool mountAmraam(Mounting& m)
{
    // Example: from empty stations, the first AIM-120 pair goes on station 2 and the second on
    // station 3, making 4 rounds. A third pair is added only when station 2 also holds AIM-120s
    // (limit 6). If station 2 holds another weapon, station 3 alone takes up to 4.
    if (m.empty(2)) return m.take(2);
    if (m.empty(3)) return m.take(3);
    if (m.holds(3)) {
        const int limit = m.holds(2) ? 6 : 4;
        if (m.rounds() < limit) return m.add();
    }
    return false;
}

// AGM-65D, Durandal and Mk-20: six a station.
bool mountSixPerStation(Mounting& m)
{
    // Example with empty stations: station 3 fills 2, 4, 6. At 6 the add case fails, so station 4
    // is taken (8), then added to up to 12. When station 3 holds another weapon, station 4 alone
    // takes up to 6.
    const int n = m.rounds();
    if (m.empty(3)) return m.take(3);
    if (m.holds(3) && n < 6) return m.add();
    if (m.other(3) && m.empty(4) && n < 6) return m.take(4);
    if (m.other(3) && m.holds(4) && n < 6) return m.add();
    if (m.holds(3) && m.empty(4)) return m.take(4);
    if (m.holds(3) && m.holds(4) && n < 12) return m.add();
    return false;
}

bool mountMk82(Mounting& m)
{
    // Station 3 takes up to 12 rounds, station 4 is opened only at exactly 12, and both together
    // reach 24. With another weapon on station 3, station 4 alone takes up to 12.
    const int n = m.rounds();
    if (m.empty(3)) return m.take(3);
    if (m.holds(3) && n < 12) return m.add();
    if (m.holds(3) && n == 12 && m.empty(4)) return m.take(4);
    if (m.holds(3) && m.holds(4) && n < 24) return m.add();
    if (m.other(3) && m.empty(4) && n < 12) return m.take(4);
    if (m.other(3) && m.holds(4) && n < 12) return m.add();
    return false;
}

bool mountGbu15(Mounting& m)
{
    // Station 3 first, set to one pair. Station 4 then either adds a pair to the count, when
    // station 3 holds the GBU-15, or starts at one pair.
    if (m.empty(3)) return m.takeOnePair(3);
    if (m.holds(3) && m.empty(4)) return m.take(4);
    if (m.other(3) && m.empty(4)) return m.takeOnePair(4);
    return false;
}

bool mountLau3(Mounting& m)
{
    // Station 3 takes up to 6, station 4 is opened at exactly 6, and both together reach 10. With
    // another weapon on station 3, station 4 starts at one pair and grows to 4.
    const int n = m.rounds();
    if (m.empty(3)) return m.take(3);
    if (m.holds(3) && n < 6) return m.add();
    if (m.holds(3) && n == 6 && m.empty(4)) return m.take(4);
    if (m.holds(3) && m.holds(4) && n < 10) return m.add();
    if (m.other(3) && m.empty(4)) return m.takeOnePair(4);
    if (m.other(3) && m.holds(4) && n < 4) return m.add();
    return false;
}

// Position in a weapon's picture list from a pair count: one picture per
// pair, the first for two rounds; below 0 when no pair is counted.
int pairPosition(int rounds)
{
    // Example: 2 rounds give 0, 4 give 1, 6 give 2, and 0 or 1 give -1.
    return rounds / 2 - 1;
}

// Position of the picture on station 3 or 4 for every weapon but the AIM-120;
// below 0 when no picture stands for the count.
int picturePosition(uint8_t weapon, int station, int n)
{
    // Station 3 shows its full picture from six rounds. Station 4 counts only what lies beyond
    // station 3's share. Example: MK20 with 8 rounds on station 4 gives 8 - 6 = 2, position 0.
    // MK82 with 18 rounds gives 18 - 12 = 6, position 2.
    switch (weapon) {
    case AIM9J:
    case AIM9M:
    case GBU15:
        return 0;
    case AGM65D:
    case Durandal:
    case MK20:
        if (station == 3) return n >= 6 ? 2 : pairPosition(n);
        return pairPosition(n > 6 ? n - 6 : n);
    case MK82:
        if (station == 3) return n >= 6 ? 2 : pairPosition(n);
        {
            const int c = n > 12 ? n - 12 : n;
            return c > 6 ? 2 : pairPosition(c);
        }
    case LAU3:
        if (station == 3) return n >= 6 ? 2 : pairPosition(n);
        return pairPosition(n >= 6 ? n - 6 : n);
    default:
        return -1;
    }
}

} // namespace

std::vector<LoadoutStation> makeLoadoutStations()
{
    using Pictures = std::vector<uint8_t>;
    auto station = [](std::vector<uint8_t> buttons, std::vector<std::pair<int, Pictures>> pictures) {
        LoadoutStation s;
        for (auto& [weapon, list] : pictures) s[weapon] = {std::move(list), buttons};
        return s;
    };
    return {
        station({117, 118}, {{AIM9J, {4}}, {AIM9M, {6}}}),
        station({119, 120}, {{AIM9J, {5}}, {AIM9M, {7}}, {AIM120, {1}}}),
        station({121, 122},
                {{AIM9J, {40}},
                 {AIM9M, {41}},
                 {AIM120, {2, 3}},
                 {AGM65D, {8, 9, 10}},
                 {Durandal, {14, 15, 16}},
                 {MK20, {20, 21, 22}},
                 {MK82, {26, 27, 28}},
                 {GBU15, {32}},
                 {LAU3, {34, 35, 36}}}),
        station({123, 124},
                {{AGM65D, {11, 12, 13}},
                 {Durandal, {17, 18, 19}},
                 {MK20, {23, 24, 25}},
                 {MK82, {29, 30, 31}},
                 {GBU15, {33}},
                 {LAU3, {37, 38, 39}}}),
    };
}

bool isLoadoutWeapon(int shapeId)
{
    return findWeapon(shapeId) != nullptr;
}

int loadoutCapacity(int shapeId)
{
    const WeaponInfo* weapon = findWeapon(shapeId);
    return weapon ? weapon->capacity : 0;
}

const char* loadoutLabelFormat(int shapeId)
{
    const WeaponInfo* weapon = findWeapon(shapeId);
    return weapon ? weapon->label : nullptr;
}

bool mountWeaponPair(Loadout& loadout, uint8_t shapeId)
{
    // An unknown id returns before a Mounting is built, so the loadout gets no new key.
    if (!isLoadoutWeapon(shapeId)) return false;
    Mounting m(loadout, shapeId);
    switch (shapeId) {
    case AIM9J:
    case AIM9M:
        return mountSidewinder(m);
    case AIM120:
        return mountAmraam(m);
    case AGM65D:
    case Durandal:
    case MK20:
        return mountSixPerStation(m);
    case MK82:
        return mountMk82(m);
    case GBU15:
        return mountGbu15(m);
    case LAU3:
        return mountLau3(m);
    default:
        return false;
    }
}

void takeWeaponPairOff(Loadout& loadout, uint8_t shapeId)
{
    uint8_t& rounds = loadout[shapeId];
    rounds = rounds > 2 ? static_cast<uint8_t>(rounds - 2) : 0;
    const int n = rounds;

    int holding = 0;
    uint8_t top = 0;
    for (uint8_t station = 1; station <= 4; ++station) {
        if (loadout[station] != shapeId) continue;
        ++holding;
        top = station;
    }
    // A button only exists for a mounted weapon, but the rule divides by the
    // count of stations holding it.
    if (holding == 0) return;
    // Example: AGM65D on stations 3 and 4 with 8 rounds drops to 6, and 6 <= 12 / 2, so station 4
    // is emptied. With a single holding station, only a count of 0 empties it.
    if ((holding > 1 && n <= loadoutCapacity(shapeId) / holding) || n == 0) loadout[top] = 0;
}

std::vector<uint8_t> stationPictures(const Loadout& loadout, const std::vector<LoadoutStation>& stations,
                                     int station)
{
    std::vector<uint8_t> pictures;
    if (station < 1 || station > static_cast<int>(stations.size())) return pictures;
    const uint8_t weapon = valueAt(loadout, static_cast<uint8_t>(station));
    if (!isLoadoutWeapon(weapon)) return pictures;
    const auto entry = stations[static_cast<size_t>(station - 1)].find(weapon);
    if (entry == stations[static_cast<size_t>(station - 1)].end()) return pictures;
    const std::vector<uint8_t>& list = entry->second.first;
    const int n = valueAt(loadout, weapon);

    // Positions outside the weapon's list, including -1, add nothing.
    auto choose = [&](int position) {
        if (position >= 0 && position < static_cast<int>(list.size()))
            pictures.push_back(list[static_cast<size_t>(position)]);
    };

    if (station <= 2) {
        choose(0);
    } else if (weapon == AIM120) {
        const bool secondHoldsIt = valueAt(loadout, 2) == AIM120;
        if (n > 4 && secondHoldsIt) choose(1);
        choose(n == 4 && !secondHoldsIt ? 1 : 0);
    } else {
        choose(picturePosition(weapon, station, n));
    }
    return pictures;
}

std::string stringFormat(const char* format, uint8_t value)
{
    // The first call only measures. The buffer gets room for the terminator, which the resize then
    // drops. The byte is promoted to int, so a "%d" format reads it.
    const int size = std::snprintf(nullptr, 0, format, value);
    if (size < 0) throw std::runtime_error("Error during formatting.");
    std::string text(static_cast<size_t>(size) + 1, '\0');
    std::snprintf(text.data(), text.size(), format, value);
    text.resize(static_cast<size_t>(size));
    return text;
}
