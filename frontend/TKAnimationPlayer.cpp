#include "frontend/TKAnimationPlayer.h"

#include "data/AssetManager.h"
#include "data/FontManager.h"
#include "engine/Clock.h"
#include "engine/GameEngine.h"
#include "display/PalettedDisplay.h"
#include "frontend/ConvAssetManager.h"

#include <cstring>

TKAnimationPlayer::TKAnimationPlayer()
    : conversations(ConvAssetManager::instance()),
      lastTick(static_cast<uint32_t>(Clock::ticks() / 10))
{
    if (!engine) engine = GameEngine::instance();
    shotLists.max_load_factor(1.0f);
    shotLists.rehash(8);
}

TKAnimationPlayer::~TKAnimationPlayer() = default;

void TKAnimationPlayer::init()
{
    if (const TreEntry* entry = assets->getEntryByName(assets->optPalettesPakPath))
        fallbackPalettes.parse("OPTPALS.PAK", entry->data, entry->size);

    // The intro, "MID_1.IFF" in the asset folder, fills shot list 1 once the
    // animation file reader exists; until then the list stays empty.
    shots().clear();
    shotIndex = 0;
    tickCounter = 1;

    std::memcpy(basePalette, display->palette(), sizeof(basePalette));
    std::memcpy(palette, display->palette(), sizeof(palette));

    midgameTexts = assets->getEntryByName("..\\..\\DATA\\MIDGAMES\\MIDGAMES.IFF");

    if (const TreEntry* entry = assets->getEntryByName("..\\..\\DATA\\MIDGAMES\\MID1.PAK")) {
        introPack.parse("MID1.PAK", entry->data, entry->size);
        if (const PakEntry* fontEntry = introPack.getEntry(27))
            introFontPack.parse("MID1.PAK", fontEntry->data, fontEntry->size);
    }
    fontPlaces[1] = fonts->getFont("..\\..\\DATA\\FONTS\\CONVFONT.SHP");
}

void TKAnimationPlayer::runFrame()
{
    checkExitKeys();
    // Nothing to play: the player ends without drawing a shot.
    if (shots().empty()) {
        if (running) engine->stopActivity();
        return;
    }
}
