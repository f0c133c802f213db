// Scenes are built from three pieces of game data at once: the option screens
// file, the option shapes archive and the option palettes archive. Whatever
// their bytes, building every screen as an ordinary scene (with a sprite the
// screen lacks), as the ledger and as the kill board, and drawing a few
// frames of each (clicks included), must read nothing outside the data.
//
// Input: the options file's size and the shapes archive's size (32-bit, little
// endian), the options file, the shapes archive, then the palettes archive.
#include "data/PakArchive.h"
#include "platform/Clock.h"
#include "formats/GameFlowRecords.h"
#include "formats/HXOption.h"
#include "frontend/KillBoardScene.h"
#include "frontend/LedgerScene.h"
#include "frontend/TKScene.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace {

uint32_t word(const uint8_t* data)
{
    uint32_t v = 0;
    std::memcpy(&v, data, 4);
    return v;
}

// Draws a few frames, clicking every sprite of the list once on the way.
void play(TKScene& scene, std::vector<AnimatedSprite*>* sprites)
{
    for (int frame = 0; frame < 4; ++frame) {
        Clock::advanceMs(140);
        scene.render();
        if (frame == 1 && sprites) {
            const std::vector<AnimatedSprite*> clicked = *sprites;
            for (AnimatedSprite* sprite : clicked) sprite->click();
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // Damaged archives report themselves on standard output, at length.
    if (!std::freopen("/dev/null", "w", stdout)) return 0;
    Clock::setManual(true);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 8) return 0;
    const size_t optionSize = std::min<size_t>(word(data), size - 8);
    const size_t shapeSize = std::min<size_t>(word(data + 4), size - 8 - optionSize);
    const uint8_t* options = data + 8;
    const uint8_t* shapes = options + optionSize;
    const uint8_t* palettes = shapes + shapeSize;
    const size_t paletteSize = size - 8 - optionSize - shapeSize;

    HXOption file;
    file.parse(options, optionSize);
    PakArchive shapeArchive;
    shapeArchive.parse("OPTSHPS.PAK", shapes, shapeSize);
    PakArchive paletteArchive;
    paletteArchive.parse("OPTPALS.PAK", palettes, paletteSize);

    auto ignore = [](std::vector<EFCT*>*, uint8_t) {};
    for (const auto& [id, screen] : file.screens) {
        // The scene the screen draws: one sprite per foreground sprite, and
        // one the screen does not have.
        GameFlowScene record;
        record.id = id;
        std::vector<std::unique_ptr<GameFlowSprite>> sprites;
        std::vector<uint8_t> ids;
        if (screen->foreground)
            for (const auto& [spriteId, sprite] : screen->foreground->sprites) ids.push_back(spriteId);
        ids.push_back(static_cast<uint8_t>(ids.size() * 37 + 1));
        for (uint8_t spriteId : ids) {
            sprites.push_back(std::make_unique<GameFlowSprite>());
            sprites.back()->id = spriteId;
            record.sprites.push_back(sprites.back().get());
        }

        TKScene scene(&shapeArchive, &paletteArchive);
        play(scene, scene.init(&record, screen, ignore));
        LedgerScene ledger(&shapeArchive, &paletteArchive);
        play(ledger, ledger.init(&record, screen, ignore));
        KillBoardScene board(&shapeArchive, &paletteArchive);
        play(board, board.init(&record, screen, ignore));
    }
    return 0;
}
