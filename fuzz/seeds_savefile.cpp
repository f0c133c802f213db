// Writes the seed corpus of fuzz_savefile into the folder given as argument.
#include "career/GameState.h"
#include "support/SeedCorpus.h"

#include <vector>

using Bytes = std::vector<uint8_t>;

namespace {

// Copies the career's save record into a plain byte vector, so each seed can be cut, padded or
// patched like any buffer.
Bytes record(GameState& career)
{
    const GameState::SaveRecord r = career.buildSaveRecord();
    return Bytes(r.begin(), r.end());
}

} // namespace

int main(int argc, char** argv)
{
    vftest::SeedCorpus corpus(argc, argv);
    // Stops with status 2 before any seed is built when the corpus could not be set up.
    if (!corpus.ok()) return 2;

    GameState fresh;
    // A default-constructed career gives the baseline record.
    corpus.add("fresh.sav", record(fresh));

    GameState career;
    career.savedMission = 1;
    career.savedScene = 2;
    career.nextMission = 200;
    career.tuneModifier = 2;
    // Marks every third flag from 0 to 255, 86 in all; the next loop marks mission entries 0, 5,
    // ... 45, 10 in all.
    for (int i = 0; i < 256; i += 3) career.gameflowFlags[static_cast<uint8_t>(i)] = true;
    for (int i = 0; i < 46; i += 5) career.missionSuccess[static_cast<uint8_t>(i)] = true;
    for (uint8_t w = 1; w <= 9; ++w) career.weaponStock[w] = static_cast<uint16_t>(w * 30);
    for (uint8_t k = 1; k <= 6; ++k) {
        career.pilotReserved[k] = k;
        // Tallies grow with the pilot index, so pilot 6 gets 3000 and 6.
        career.pilotTallies[k][0] = static_cast<uint16_t>(k * 500);
        career.pilotTallies[k][1] = k;
    }
    career.cash = -1250000;
    career.overhead = 40000000;
    career.playerAirKills = 12;
    career.playerGroundKills = 300;
    career.firstName = "Jean";
    career.lastName = "Dupont-Lefebvre-Martin";
    career.callSign = "FALCON";
    // A call sign of exactly 19 characters.
    career.wingmanCallSign = "Exactly19Characters";
    career.reservedWord = 0xBEEF;
    const Bytes full = record(career);
    corpus.add("career.sav", full);

    Bytes cut = full;
    // Each variant below starts from the full record: cut to 591 bytes, resized to 700 with any
    // added bytes set to 0xAA, first byte replaced, and the first 300 bytes only.
    cut.resize(591);
    corpus.add("cut591.sav", cut);
    Bytes longer = full;
    longer.resize(700, 0xAA);
    corpus.add("long.sav", longer);
    Bytes header = full;
    header[0] = 0x1B;
    corpus.add("header.sav", header);
    corpus.add("short.sav", Bytes(full.begin(), full.begin() + 300));
    return corpus.finish();
}
