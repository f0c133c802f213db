/*
 * Builds and runs the title menu. init reads the menu, palette, option-shape and cloud archives,
 * sets the palette and makes one click zone per button, each bound to a member handler; runFrame
 * then draws the layers, board, buttons, load dialog and cursor every frame. Input goes to the
 * load dialog while it is active, otherwise to the exit keys and the click zones, whose handlers
 * push new activities on the engine (intro, gameflow, registration, training, object viewer). An
 * idle counter replaces the menu with the intro when it runs out, and focus arms a time and frame
 * hold-off on the leave keys.
 */
#include "frontend/TKMainMenu.h"

#include "audio/HXMixer.h"
#include "data/AssetManager.h"
#include "data/ByteStream.h"
#include "display/TextureImage.h"
#include "engine/ClickZone.h"
#include "engine/GameEngine.h"
#include "display/IndexedSurface.h"
#include "engine/MouseCursor.h"
#include "display/PalettedDisplay.h"
#include "career/GameState.h"
#include "frontend/ActivityMusic.h"
#include "frontend/TKAnimationPlayer.h"
#include "frontend/TKFileRequester.h"
#include "frontend/TKGameFlow.h"
#include "frontend/TKObjectViewer.h"
#include "frontend/TKRegister.h"
#include "frontend/TKTrainingMenu.h"
#include "input/Keyboard.h"
#include "platform/Clock.h"
#include "frontend/SceneArt.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

const char* const kMenuPath = "..\\..\\DATA\\GAMEFLOW\\MAINMENU.PAK";
const char* const kPalettesPath = "..\\..\\DATA\\GAMEFLOW\\OPTPALS.PAK";
const char* const kCloudPath = "..\\..\\DATA\\MIDGAMES\\MIDGAMES.PAK";
using SceneArt::kPaletteRangeBytes;

// Sets up a shape from one archive entry at a screen position; a missing entry leaves the shape as
// it was, and runFrame skips drawing any shape without data.
void initFrom(RLEShape& shape, const PakArchive& archive, size_t index, int32_t x, int32_t y)
{
    if (const PakEntry* entry = archive.getEntry(index)) shape.initAt(entry->data, entry->size, x, y);
}

} // namespace

TKMainMenu::TKMainMenu()
    : career(GameState::instance())
{
    if (!engine) engine = GameEngine::instance();
    if (!mixer) mixer = HXMixer::instance();
    musicStarted = false;
}

TKMainMenu::~TKMainMenu()
{
    // The archives' entry records go with the menu; the shapes go too.
    for (PakArchive* archive : {&boardArchive, &buttonArchive, &menuArchive}) artBlocks.keep(*archive);
}

const TreEntry* TKMainMenu::findArt(const std::string& path)
{
    const TreEntry* entry = assets->getEntryByName(path);
    if (!entry) std::printf("TKMainMenu: '%s' not found, its art stays empty.\n", path.c_str());
    return entry;
}

void TKMainMenu::applyPaletteRange(const PakEntry* entry)
{
    if (!entry || !entry->data) return;
    // Reads at most kPaletteRangeBytes: a shorter entry is read only to its own end, a longer one
    // only up to the range size.
    ByteStream stream(entry->data, std::min(entry->size, kPaletteRangeBytes));
    readPaletteRange(palette, stream);
}

void TKMainMenu::init()
{
    if (const TreEntry* entry = findArt(kMenuPath)) menuArchive.parse("MAINMENU.PAK", entry->data, entry->size);

    // Starts from the display's current palette so colours outside the ranges read below keep
    // their values. The ranges are applied in order (OPTPALS.PAK 24, then 21, then menu entry 2),
    // so where they overlap the later one wins.
    std::memcpy(palette, display->palette(), sizeof(palette));
    if (const TreEntry* entry = findArt(kPalettesPath)) {
        PakArchive palettes;
        palettes.parse("OPTPALS.PAK", entry->data, entry->size);
        applyPaletteRange(palettes.getEntry(24));
        applyPaletteRange(palettes.getEntry(21));
        // The parsed archive is handed to artBlocks before it goes out of scope at the end of this
        // block, as are the shape and cloud archives below.
        artBlocks.keep(palettes);
    }
    applyPaletteRange(menuArchive.getEntry(2));

    if (const PakEntry* entry = menuArchive.getEntry(0))
        buttonArchive.parse("subPak Buttons", entry->data, entry->size);
    using Handler = void (TKMainMenu::*)();
    // Handler i belongs to button i. Entries i and i+5 of the buttons sub-archive give its two
    // sprites; for example, New Game (i = 2) uses entries 2 and 7.
    const Handler handlers[kButtonCount] = {&TKMainMenu::OnContinue, &TKMainMenu::onLoadGame,
                                            &TKMainMenu::onNewGame, &TKMainMenu::onTraining,
                                            &TKMainMenu::onObjectViewer};
    const int32_t x = boardX + 11;
    // All buttons share x = boardX + 11 = 55. Only the first y follows the board (25 + 10 = 35);
    // the rest are fixed in 17-pixel steps, so moving the board moves only the first button.
    const int32_t ys[kButtonCount] = {boardY + 10, 52, 69, 86, 103};
    for (int i = 0; i < kButtonCount; ++i) {
        auto zone = std::make_unique<ClickZone>();
        zone->setCallback([this, handler = handlers[i]] { (this->*handler)(); }, x, ys[i], kButtonWidth,
                          kButtonHeight);
        initFrom(zone->sprites[0], buttonArchive, static_cast<size_t>(i), x, ys[i]);
        initFrom(zone->sprites[1], buttonArchive, static_cast<size_t>(i + 5), x, ys[i]);
        // Only Continue starts disabled; the other four buttons are clickable.
        zone->enabled = i != 0;
        // clickZones gets a non-owning pointer, while the zone itself stays owned by buttons for
        // as long as the menu lives.
        clickZones.push_back(zone.get());
        buttons.push_back(std::move(zone));
    }

    if (const PakEntry* entry = menuArchive.getEntry(1)) {
        boardArchive.parse("subPak board", entry->data, entry->size);
        initFrom(board, boardArchive, 0, boardX, boardY);
    }

    if (const TreEntry* entry = findArt(assets->optShapesPakPath)) {
        PakArchive shapes;
        shapes.parse("OPTSHPS.PAK", entry->data, entry->size);
        artBlocks.initFirstShape(frontLayer, shapes.getEntry(44), "OPTSHPS.PAK: 44");
        artBlocks.initFirstShape(backLayer, shapes.getEntry(116), "OPTSHPS.PAK: 116");
        artBlocks.keep(shapes);
    }
    if (const TreEntry* entry = findArt(kCloudPath)) {
        PakArchive midgames;
        midgames.parse("cloud oak entry", entry->data, entry->size);
        artBlocks.initFirstShape(cloud, midgames.getEntry(20), "MIDGAMES.PAK: 20");
        artBlocks.keep(midgames);
    }

    setTitle("Vantorfall");
    // The idle count starts full each time the menu is set up, and again after each intro.
    idleCounter = kIdleReset;
}

void TKMainMenu::runFrame()
{
    // The open dialog takes the keyboard and the mouse; the idle count holds.
    if (fileRequester && fileRequester->active) {
        fileRequester->handleInput();
    } else {
        if (leaveHeldOffFrames_ > 0) --leaveHeldOffFrames_;
        // The leave keys are checked only once both the frame count and the time hold-off set by
        // focus have run out. A menu refocused at tick 10000 ignores them until tick 11500 and
        // until 30 of its own frames have passed.
        if (Clock::ticks() >= leaveHeldOffUntil_ && leaveHeldOffFrames_ == 0) {
            // Actions 8 and 18 only trigger this log line; checkExitKeys does the leaving itself.
            if (engine && engine->keyboard() &&
                (engine->keyboard()->isActionPressed(8) || engine->keyboard()->isActionPressed(18)))
                std::printf("Leaving the game (Escape on the main menu)\n");
            checkExitKeys();
        }
        updateClickZones();
        // Counted down only on frames without an open dialog, so a player browsing saves never
        // triggers the intro.
        --idleCounter;
    }

    if (idleCounter <= 0) {
        // The intro is pushed on top and the menu returns without drawing this frame. The counter
        // is reset so that a full idle period must pass again once the intro ends.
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
    // Drawn back to front: the back layer, the front layer, the cloud, then the board. The
    // buttons, the dialog and the cursor are drawn over them.
    for (RLEShape* shape : {&backLayer, &frontLayer, &cloud, &board})
        if (shape->hasData()) surface.drawShape(shape);
    drawClickZones();
    if (fileRequester && fileRequester->active) fileRequester->draw(surface);
    cursor->draw();
    display->renderFrame();
}

void TKMainMenu::focus()
{
    // Armed only when the menu was not already focused, so further focus calls while it stays on
    // top do not extend the hold-off.
    if (!focused) {
        leaveHeldOffUntil_ = Clock::ticks() + kLeaveHoldOffMs;
        leaveHeldOffFrames_ = kLeaveHoldOffFrames;
    }
    ActivityMusic::focus(*this, kMenuTune);
}

void TKMainMenu::unfocus()
{
    ActivityMusic::unfocus(*this);
}

void TKMainMenu::OnContinue()
{
    std::printf("OnContinue\n");
}

void TKMainMenu::onLoadGame()
{
    fileRequester = std::make_unique<TKFileRequester>([this](std::string name) { onLoadPicked(std::move(name)); },
                                                      TKFileRequester::kMainMenuArt);
    fileRequester->active = true;
    fileRequester->scanDirectory();
}

void TKMainMenu::onLoadPicked(std::string name)
{
    // A career that did not load must not start: the campaign would open on
    // whatever career is in memory (a blank one after start-up), in the same
    // room a loaded one shows, with its pilots and kills missing, as if the
    // save had lost them. The menu stays; the load has said why.
    if (!career->loadGame(name)) {
        std::printf("No career loaded from '%s'\n", name.c_str());
        // The picked name is cleared on both paths, so the next pick starts empty.
        if (fileRequester) fileRequester->pickedName.clear();
        return;
    }
    auto* gameflow = new TKGameFlow();
    // Used in place of init, and only after the career has loaded.
    gameflow->initFromSave();
    engine->addActivity(gameflow);
    if (fileRequester) fileRequester->pickedName.clear();
}

void TKMainMenu::onNewGame()
{
    auto* gameflow = new TKGameFlow();
    // The career is reset before the gameflow is initialised, so the new screen starts on a blank
    // career.
    career->resetState();
    gameflow->init();
    auto* registration = new TKRegister();
    registration->init();
    // Registration is pushed after the gameflow, so it sits on top of the stack and runs first;
    // the gameflow takes over once it ends.
    engine->addActivity(gameflow);
    engine->addActivity(registration);
}
void TKMainMenu::onTraining()
{
    auto* training = new TKTrainingMenu();
    training->init();
    engine->addActivity(training);
}
void TKMainMenu::onObjectViewer()
{
    auto* viewer = new TKObjectViewer();
    viewer->init();
    engine->addActivity(viewer);
}
