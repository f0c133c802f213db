// Arbitrary bytes as a save file. A refused file must leave the career as it
// was; an accepted one must save to a record that loads back to the very same
// record.
#include "career/GameState.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    GameState career;
    career.cash = 7000;
    career.saveBounds = SaveBounds{{{0, {}}, {1, {1, 2}}, {200, {}}}, size % 2 ? size_t{3} : size_t{0}};
    if (!career.loadSaveRecord(data, size, "fuzz")) {
        if (career.cash != 7000 || !career.gameflowFlags.empty() || !career.weaponStock.empty()) __builtin_trap();
        return 0;
    }
    const GameState::SaveRecord record = career.buildSaveRecord();
    GameState again;
    again.saveBounds = career.saveBounds;
    if (!again.loadSaveRecord(record.data(), record.size(), "again")) __builtin_trap();
    if (again.buildSaveRecord() != record) __builtin_trap();
    if (again.cash != career.cash || again.callSign != career.callSign) __builtin_trap();
    return 0;
}
