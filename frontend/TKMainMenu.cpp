#include "frontend/TKMainMenu.h"

#include "data/AssetManager.h"
#include "audio/HXMixer.h"
#include "engine/ClickZone.h"
#include "engine/GameEngine.h"
#include "display/IndexedSurface.h"
#include "engine/MouseCursor.h"
#include "display/PalettedDisplay.h"
#include "frontend/GameState.h"
#include "frontend/TKAnimationPlayer.h"

#include <cstdio>
#include <cstring>

namespace {

void initFrom(RLEShape& shape, const PakArchive& archive, size_t index, int32_t x, int32_t y)
{
    if (const PakEntry* entry = archive.getEntry(index)) shape.initAt(entry->data, entry->size, x, y);
}

} // namespace

TKMainMenu::TKMainMenu()
    : career(GameState::instance())
{
    if (!engine) engine = GameEngine::instance();
    musicStarted = false;
}

TKMainMenu::~TKMainMenu() = default;

void TKMainMenu::init()
{
    if (const TreEntry* entry = assets->getEntryByName("..\\..\\DATA\\GAMEFLOW\\MAINMENU.PAK"))
        menuArchive.parse("MAINMENU.PAK", entry->data, entry->size);

    std::memcpy(palette, display->palette(), sizeof(palette));

    if (const PakEntry* entry = menuArchive.getEntry(0))
        buttonArchive.parse("subPak Buttons", entry->data, entry->size);
    using Handler = void (TKMainMenu::*)();
    const Handler handlers[kButtonCount] = {&TKMainMenu::OnContinue, &TKMainMenu::onLoadGame,
                                            &TKMainMenu::onNewGame, &TKMainMenu::onTraining,
                                            &TKMainMenu::onObjectViewer};
    const int32_t x = boardX + 11;
    const int32_t ys[kButtonCount] = {boardY + 10, 52, 69, 86, 103};
    for (int i = 0; i < kButtonCount; ++i) {
        auto zone = std::make_unique<ClickZone>();
        zone->setCallback([this, handler = handlers[i]] { (this->*handler)(); }, x, ys[i], 211, 15);
        initFrom(zone->sprites[0], buttonArchive, static_cast<size_t>(i), x, ys[i]);
        initFrom(zone->sprites[1], buttonArchive, static_cast<size_t>(i + 5), x, ys[i]);
        zone->enabled = i != 0;
        clickZones.push_back(zone.get());
        buttons.push_back(std::move(zone));
    }

    if (const PakEntry* entry = menuArchive.getEntry(1)) {
        boardArchive.parse("subPak board", entry->data, entry->size);
        initFrom(board, boardArchive, 0, boardX, boardY);
    }

    setTitle("Vantorfall");
    idleCounter = kIdleReset;
}

void TKMainMenu::runFrame()
{
    checkExitKeys();
    updateClickZones();
    --idleCounter;

    if (idleCounter <= 0) {
        auto* intro = new TKAnimationPlayer();
        intro->init();
        idleCounter = kIdleReset;
        if (mixer) mixer->stopMusic(false);
        engine->addActivity(intro);
        return;
    }

    display->setDrawColor();
    IndexedSurface& surface = display->surface();
    surface.clear();
    display->setPalette(palette);
    for (RLEShape* shape : {&backLayer, &frontLayer, &cloud, &board})
        if (shape->hasData()) surface.drawShape(shape);
    drawClickZones();
    cursor->draw();
    display->renderFrame();
}

void TKMainMenu::focus()
{
    IActivity::focus();
    if (musicStarted || !mixer) return;
    mixer->selectBank(0);
    mixer->playTune(kMenuTune, 1);
    musicStarted = true;
}

void TKMainMenu::unfocus()
{
    IActivity::unfocus();
    // Whatever is pushed over the menu silences it; the tune starts again
    // from its beginning when the menu is on top again.
    if (!musicStarted) return;
    if (mixer) mixer->stopMusic(false);
    musicStarted = false;
}

void TKMainMenu::OnContinue()
{
    std::printf("OnContinue\n");
}

void TKMainMenu::onLoadGame() {}
void TKMainMenu::onNewGame() {}
void TKMainMenu::onTraining() {}
void TKMainMenu::onObjectViewer() {}
