/*
 * Runs the pilot registration screen, where the three names are typed into the career. The
 * constructor binds Tab, Return and a click action and creates three text editors. init builds one
 * click box per entry of kFieldPlaces and selects field 0. Each frame, runFrame takes clicks and
 * keys through handleInput and draws the board, the three names and the cursor. storeActiveField
 * runs on every frame and on every field change, so the career strings always hold what has been
 * typed. confirm is the only way out.
 */
#include "frontend/TKRegister.h"

#include "data/AssetManager.h"
#include "data/ByteStream.h"
#include "data/FontManager.h"
#include "data/PakArchive.h"
#include "data/TreArchive.h"
#include "display/IndexedSurface.h"
#include "display/PalettedDisplay.h"
#include "display/TextureImage.h"
#include "engine/AnimatedSprite.h"
#include "engine/GameEngine.h"
#include "engine/MouseCursor.h"
#include "career/GameState.h"
#include "input/InputMap.h"
#include "frontend/SceneArt.h"

#include <algorithm>
#include <cstring>

namespace {

using SceneArt::kSmallFontPath;
// A palette range: first index, count, then up to 256 colours of 3 bytes.
using SceneArt::kPaletteRangeBytes;

} // namespace

// The x, y, width and height of each click box, then where its text is printed. For example, the
// first name's box covers x 87 to 147 and y 99 to 105, and its text starts at (88, 104). The rows
// are in field order: 0 first name, 1 last name, 2 call sign.
const TKRegister::FieldPlace TKRegister::kFieldPlaces[kFieldCount] = {
    {87, 99, 60, 6, 88, 104},    // first name
    {171, 99, 60, 6, 172, 104},  // last name
    {120, 105, 60, 6, 122, 110}, // call sign
};

TKRegister::TKRegister() : career(GameState::instance())
{
    // The keyboard comes from the engine when it has one. Otherwise the screen makes and owns its
    // own, so `keyboard` is never null after construction.
    if (!engine) engine = GameEngine::instance();
    keyboard = engine->keyboard();
    if (!keyboard) {
        ownKeyboard = std::make_unique<Keyboard>();
        keyboard = ownKeyboard.get();
    }
    keyboard->registerAction(kNextFieldAction);
    keyboard->registerAction(kConfirmAction);
    // Each new pilot's registration binds the same keys again.
    InputMap* map = keyboard->inputMap();
    map->bindOnce(kNextFieldAction, InputBinding{0, -1, kTabScancode, 1.0f});
    map->bindOnce(kConfirmAction, InputBinding{0, -1, kReturnScancode, 1.0f});
    map->bindOnce(kClickAction, InputBinding{1, -1, 1, 1.0f});
    lastNameEditor = keyboard->createTextEditor();
    firstNameEditor = keyboard->createTextEditor();
    callSignEditor = keyboard->createTextEditor();
}

TKRegister::~TKRegister()
{
    // Before the editors go, the key callback is replaced by one that ignores every key.
    keyboard->inputMap()->keyCallback = [](int) {};
    // An editor still on ends text entry as it goes.
    lastNameEditor.reset();
    firstNameEditor.reset();
    callSignEditor.reset();
}

void TKRegister::init()
{
    loadBoard();
    loadPalette();
    font = fonts->getFont(kSmallFontPath);

    fieldBoxes.clear();
    for (int32_t n = 0; n < kFieldCount; ++n) {
        const FieldPlace& place = kFieldPlaces[n];
        auto box = std::make_unique<AnimatedSprite>();
        box->id = static_cast<uint8_t>(n);
        box->x = place.x;
        box->y = place.y;
        box->width = place.width;
        box->height = place.height;
        box->visible = true;
        // Captures n by value, so each box selects its own field whatever the loop variable
        // becomes.
        box->callback = [this, n](std::vector<EFCT*>*, uint8_t) { selectField(n); };
        fieldBoxes.push_back(std::move(box));
    }
    // These point into fieldBoxes and stay valid until the next init clears it.
    firstNameBox = fieldBoxes[0].get();
    lastNameBox = fieldBoxes[1].get();
    callSignBox = fieldBoxes[2].get();

    // Each editor is seeded before selectField(0). selectField first stores the current editor's
    // text into the career, which would otherwise overwrite a saved name with the editor's earlier
    // text.
    lastNameEditor->setText(career->lastName);
    firstNameEditor->setText(career->firstName);
    callSignEditor->setText(career->callSign);
    selectField(0);
}

void TKRegister::loadBoard()
{
    const TreEntry* entry = assets->getEntryByName(assets->optShapesPakPath);
    // Without the shapes entry the board stays empty, and runFrame then skips drawing it.
    if (!entry) return;
    PakArchive shapes;
    shapes.parse("OPTSHPS.PAK", entry->data, entry->size);
    artBlocks.initFirstShape(board, shapes.getEntry(kBoardEntry), "subPak board");
    artBlocks.keep(shapes);
}

void TKRegister::loadPalette()
{
    // Starts from the display's current palette, so a missing palettes entry or range leaves it
    // unchanged.
    std::memcpy(palette, display->palette(), sizeof(palette));
    const TreEntry* entry = assets->getEntryByName(assets->optPalettesPakPath);
    if (!entry) return;
    PakArchive palettes;
    palettes.parse("OPTSHPS.PAK", entry->data, entry->size);
    if (const PakEntry* range = palettes.getEntry(kPaletteEntry); range && range->data) {
        // Never past the entry's end, however long a range it declares.
        ByteStream stream(range->data, std::min(range->size, kPaletteRangeBytes));
        readPaletteRange(palette, stream);
    }
    artBlocks.keep(palettes);
}

std::string& TKRegister::careerString(int32_t n)
{
    // Any number other than 1 or 2 falls back to the first name, and editor below maps the same
    // way.
    switch (n) {
    case 1: return career->lastName;
    case 2: return career->callSign;
    default: return career->firstName;
    }
}

Keyboard::TextEditor& TKRegister::editor(int32_t n)
{
    switch (n) {
    case 1: return *lastNameEditor;
    case 2: return *callSignEditor;
    default: return *firstNameEditor;
    }
}

void TKRegister::storeActiveField()
{
    careerString(currentField) = editor(currentField).text;
}

void TKRegister::selectField(int32_t n)
{
    // The range check comes first, so a bad n does not even store the active field.
    if (n < 0 || n >= kFieldCount) return;
    storeActiveField();
    currentField = n;
    // Every editor is switched off before the chosen one is reloaded from the career and switched
    // on over its box.
    for (int32_t i = 0; i < kFieldCount; ++i) editor(i).setActive(false, nullptr);
    editor(n).setText(careerString(n));
    const FieldPlace& place = kFieldPlaces[n];
    SDL_Rect rect{place.x, place.y, place.width, place.height};
    editor(n).setActive(true, &rect);
}

void TKRegister::handleInput()
{
    bool onBox = false;
    for (const auto& box : fieldBoxes) {
        if (!box->visible) continue;
        const int64_t cx = cursor->x;
        const int64_t cy = cursor->y;
        // The bounds are strict, so the edges do not count. For the first name box, x must be 88
        // to 146. The sums are done in 64 bits.
        if (cx > box->x && cx < int64_t{box->x} + box->width && cy > box->y && cy < int64_t{box->y} + box->height) {
            onBox = true;
            cursor->shapeState = 1;
            if (cursor->firstButton == MouseCursor::kPressed) {
                // Consuming the press edge keeps a held button from selecting again on the next
                // frame. Only the first box under the cursor is handled.
                cursor->firstButton = MouseCursor::kNoEdge;
                // Through a copy: selecting a field must not depend on the box staying put.
                const AnimatedSprite::Callback call = box->callback;
                if (call) call(nullptr, box->id);
            }
            break;
        }
    }
    if (!onBox) cursor->shapeState = 0;

    storeActiveField();
    if (keyboard->isActionPressed(kNextFieldAction)) nextField();
    if (keyboard->isActionPressed(kConfirmAction)) confirm();
}

void TKRegister::nextField()
{
    // From the call sign (2), (2 + 1) % 3 = 0 goes back to the first name.
    selectField((currentField + 1) % kFieldCount);
}

void TKRegister::confirm()
{
    for (int32_t n = 0; n < kFieldCount; ++n) {
        // Fields are checked in order 0, 1, 2, so the first empty one gets the focus. The strings
        // are current because handleInput stored the active field before calling confirm.
        if (careerString(n).empty()) {
            selectField(n);
            return;
        }
    }
    // Clears every flag index from 0 to 255 for the new career.
    for (int flag = 0; flag < 256; ++flag) career->gameflowFlags[static_cast<uint8_t>(flag)] = false;
    for (int32_t n = 0; n < kFieldCount; ++n) editor(n).setActive(false, nullptr);
    fadeOutAndStop();
}

void TKRegister::drawField(int32_t n)
{
    const FieldPlace& place = kFieldPlaces[n];
    // Only the field being edited shows the editor's display text. The others show the stored
    // career string.
    const std::string text = n == currentField ? editor(n).displayText() : careerString(n);
    display->surface().printString(font, {place.textX, place.textY}, text.c_str(), kTextColour);
}

void TKRegister::runFrame()
{
    updateClickZones();
    handleInput();

    display->setDrawColor();
    IndexedSurface& surface = display->surface();
    surface.clear();
    display->setPalette(palette);
    if (board.hasData()) surface.drawShape(&board);
    for (const int32_t n : {1, 0, 2}) drawField(n);
    // The cursor is drawn last, so it sits over the board and the text.
    cursor->draw();
    display->renderFrame();
}
