/*
 * Runs the save or load dialog. The constructor builds five buttons from "SAVELOAD.SHP" at
 * artBase, and scanDirectory lists the save files in the working folder. Keys from the input
 * devices are queued per poll and handled one per call, editing typedName, which a list click also
 * sets. Each draw first hit-tests the buttons and the list, taking the cursor's release so the
 * screen underneath does not act on it too. It then draws the panel, the title (load mode only),
 * the buttons, the text and the selection, all shifted by the shared scroll offset. Confirm hands
 * the typed name to the completion and closes the dialog.
 */
#include "frontend/TKFileRequester.h"

#include "data/AssetManager.h"
#include "data/FontManager.h"
#include "data/PakArchive.h"
#include "data/RLEShape.h"
#include "data/ShapeSet.h"
#include "data/TreArchive.h"
#include "display/IndexedSurface.h"
#include "display/PalettedDisplay.h"
#include "engine/AnimatedSprite.h"
#include "engine/ClickZone.h"
#include "engine/MouseCursor.h"
#include "career/GameState.h"
#include "input/InputDevices.h"
#include "frontend/SceneArt.h"

#include <SDL2/SDL.h>

#include <filesystem>
#include <system_error>
#include <utility>

namespace {

const char* const kArtPath = "..\\..\\DATA\\GAMEFLOW\\SAVELOAD.SHP";
using SceneArt::kSmallFontPath;

// Size of the scratch surface and of the rows blitted from it.
constexpr int32_t kFrameWidth = 320;
constexpr int32_t kFrameHeight = 200;
// The parts of the panel and title art that are shown.
constexpr int32_t kPanelWidth = 182;
constexpr int32_t kPanelHeight = 131;
constexpr int32_t kTitleWidth = 107;
constexpr int32_t kTitleHeight = 12;
// Keys typed faster than one a frame wait their turn; a flood beyond this is
// dropped rather than kept.
constexpr size_t kMaxPendingKeys = 64;

// Offsets of the shapes within one set of art.
enum ArtOffset : int32_t {
    // Offsets are added to artBase. Each button uses two consecutive shapes, normal then pressed,
    // which is why the offsets step by two.
    kPanel = 0,
    kLoadTitle = 1,
    kSaveConfirm = 2,
    kLoadConfirm = 4,
    kCancel = 6,
    kThird = 8,
    kScrollUp = 10,
    kScrollDown = 12,
};

// Offset from the dialog origin plus the size of each click zone; the sprites are placed at the
// same point.
struct ButtonPlace {
    int32_t dx, dy, width, height;
};
// In the order of the dialog's button list: confirm, cancel, third, scroll up, scroll down.
constexpr ButtonPlace kButtonPlaces[] = {
    {54, 97, 75, 12}, {10, 112, 75, 12}, {95, 112, 75, 12}, {9, 41, 20, 11}, {9, 83, 20, 11},
};

// The list's window, relative to the dialog's origin.
constexpr int32_t kListTop = 40;
// The list is hit-tested between origin y + 40 and + 88. Names are printed from y + 48, one row
// height apart, and shown from y + 46.
constexpr int32_t kListBottom = 88;
constexpr int32_t kEntryX = 32;
constexpr int32_t kTextX = 34;
constexpr int32_t kNameY = 35;
constexpr int32_t kFirstRowY = 48;
constexpr int32_t kFirstShownRowY = 46;

// Compares case-sensitively; a name shorter than the suffix never matches.
bool endsWith(const std::string& name, const char* suffix)
{
    const std::string tail(suffix);
    return name.size() >= tail.size() && name.compare(name.size() - tail.size(), tail.size(), tail) == 0;
}

} // namespace

// The two-argument form opens the dialog in load mode.
TKFileRequester::TKFileRequester(Completion completion, int32_t artBase)
    : TKFileRequester(std::move(completion), artBase, false)
{
}

TKFileRequester::TKFileRequester(Completion completion, int32_t artBase, bool saveFlag)
    : assets(AssetManager::instance()),
      display(PalettedDisplay::instance()),
      fonts(FontManager::instance()),
      cursor(MouseCursor::instance()),
      completion(std::move(completion)),
      shapes(std::make_unique<ShapeSet>()),
      saveMode(saveFlag),
      artBase(artBase),
      lastPollTaken(InputDevices::instance()->pollCount()),
      scratch(std::make_unique<IndexedSurface>(kFrameWidth, kFrameHeight))
{
    // Keys typed before the dialog opened are not its own.
    build();
}

TKFileRequester::~TKFileRequester() = default;

// The origin centres shape 0 on the 320x200 frame; for example, a 200x150 shape gives (60, 25).
void TKFileRequester::build()
{
    // Without the art the dialog still works, drawn with blank shapes.
    if (const TreEntry* entry = assets->getEntryByName(kArtPath)) {
        PakArchive archive;
        archive.parse("SAVELOAD.SHP", entry->data, entry->size);
        shapes->initFromPakAt(archive, 0);
    }
    const RLEShape* frame = shapes->getShape(0);
    originX = (kFrameWidth - frame->width()) / 2;
    originY = (kFrameHeight - frame->height()) / 2;

    // Load and save modes differ only in the confirm art; the third button has no action.
    const int32_t confirmArt = saveMode ? kSaveConfirm : kLoadConfirm;
    const int32_t art[] = {confirmArt, kCancel, kThird, kScrollUp, kScrollDown};
    const ClickZone::Callback actions[] = {
        [this] { onConfirm(); },
        [this] { onCancel(); },
        [] {},
        [this] { onScrollUp(); },
        [this] { onScrollDown(); },
    };
    // For example, with artBase 14 the cancel button uses shapes 20 and 21. The sprites are copied
    // out of the set and placed at the zone's corner.
    for (size_t i = 0; i < std::size(kButtonPlaces); ++i) {
        const ButtonPlace& place = kButtonPlaces[i];
        auto zone = std::make_unique<ClickZone>();
        const int32_t x = originX + place.dx;
        const int32_t y = originY + place.dy;
        zone->setCallback(actions[i], x, y, place.width, place.height);
        for (int image = 0; image < 2; ++image) {
            const size_t index = static_cast<size_t>(artBase) + static_cast<size_t>(art[i] + image);
            zone->sprites[image] = *shapes->getShape(index);
            zone->sprites[image].x = x;
            zone->sprites[image].y = y;
        }
        zone->enabled = true;
        buttons.push_back(std::move(zone));
    }
    font = fonts->getFont(kSmallFontPath);
}

bool TKFileRequester::isListedName(const std::string& name)
{
    // A name the save code would refuse is not offered: picking it could
    // only fail.
    return GameState::isSaveName(name) && (endsWith(name, ".sav") || endsWith(name, ".SAV"));
}

void TKFileRequester::scanDirectory()
{
    // Swapping with an empty vector also releases the old storage. selected is cleared because the
    // row indices change.
    std::vector<std::string>().swap(fileNames);
    fileEntries.clear();
    selected = -1;

    namespace fs = std::filesystem;
    std::error_code error;
    // Lists the current working folder; errors are reported through the error code, not thrown.
    fs::directory_iterator it(".", error);
    const fs::directory_iterator end;
    // A folder that cannot be read, or an entry that vanishes while it is
    // read, ends the list where it stands.
    for (; !error && it != end; it.increment(error)) {
        std::error_code statusError;
        // Entries that are not regular files, or whose status cannot be read, are skipped.
        if (!it->is_regular_file(statusError) || statusError) continue;
        std::string name = it->path().filename().string();
        if (!isListedName(name)) continue;

        // k is the row index. For example, row 3 sits at originY + 40 + 3 × kRowHeight, worked out
        // in 64 bits before it is narrowed.
        const size_t k = fileNames.size();
        auto entry = std::make_unique<AnimatedSprite>();
        entry->id = static_cast<uint8_t>(k);
        entry->x = originX + kEntryX;
        entry->y = static_cast<int32_t>(originY + kListTop + static_cast<int64_t>(kRowHeight) * static_cast<int64_t>(k));
        entry->width = kEntryWidth;
        entry->height = kEntryHeight;
        entry->visible = true;
        // The id byte wraps after 256 files; the index is bound instead.
        entry->callback = [this, k](std::vector<EFCT*>*, uint8_t) { onFileClicked(static_cast<int32_t>(k)); };
        fileNames.push_back(std::move(name));
        fileEntries.push_back(std::move(entry));
    }
}

void TKFileRequester::handleInput()
{
    InputDevices* devices = InputDevices::instance();
    // Keys are taken only once per new poll and capped at 64 pending. Only one is handled per
    // call, so three keys from one poll take three calls.
    if (devices->pollCount() != lastPollTaken) {
        lastPollTaken = devices->pollCount();
        for (const int32_t key : devices->framePressedKeys())
            if (pendingKeys.size() < kMaxPendingKeys) pendingKeys.push_back(key);
    }
    if (pendingKeys.empty()) return;
    const int32_t key = pendingKeys.front();
    pendingKeys.pop_front();
    handleKey(key);
}

void TKFileRequester::handleKey(int32_t keycode)
{
    // SDL keycodes for digits, the period and a..z equal their ASCII characters. Digits and
    // periods are kept as they are and letters are upper-cased. Names stop growing at
    // kMaxSaveNameLength. Keypad minus and plus shift the text colour, wrapping between 0 and 255.
    // Any other key is ignored.
    if (keycode == SDLK_BACKSPACE || keycode == SDLK_DELETE) {
        if (!typedName.empty()) typedName.pop_back();
    } else if (keycode == SDLK_ESCAPE) {
        active = false;
    } else if (keycode == SDLK_KP_MINUS) {
        textColour = static_cast<uint8_t>(textColour - 1);
    } else if (keycode == SDLK_KP_PLUS) {
        textColour = static_cast<uint8_t>(textColour + 1);
    } else if (keycode == SDLK_PERIOD || (keycode >= SDLK_0 && keycode <= SDLK_9)) {
        if (typedName.size() < GameState::kMaxSaveNameLength) typedName.push_back(static_cast<char>(keycode));
    } else if (keycode >= SDLK_a && keycode <= SDLK_z) {
        if (typedName.size() < GameState::kMaxSaveNameLength)
            typedName.push_back(static_cast<char>(keycode - SDLK_a + 'A'));
    }
}

void TKFileRequester::draw(IndexedSurface& target)
{
    // Hit tests run before drawing so that a click's effect (selection, typed name) shows in this
    // same frame.
    const bool onButton = hitTestButtons();
    hitTestList(onButton);

    RLEShape* panel = shapes->getShape(static_cast<size_t>(artBase) + kPanel);
    // The panel is centred on its own shape at artBase, separately from the origin taken from
    // shape 0 in build.
    const int32_t panelX = (kFrameWidth - panel->width()) / 2;
    const int32_t panelY = (kFrameHeight - panel->height()) / 2;
    drawPanel(target, *panel, panelX, panelY);
    if (!saveMode) drawTitle(target, panelX, panelY);
    for (const auto& button : buttons) {
        // The sprite is copied and the copy is drawn; a pressed button shows its second image.
        RLEShape image = button->sprites[button->pressed ? 1 : 0];
        target.drawShape(&image);
    }
    drawText(target, panelX, panelY);
    drawSelection(target, panelX, panelY);
}

bool TKFileRequester::hitTestButtons()
{
    // The first enabled button under the cursor wins and ends the loop. Buttons checked before it
    // have their pressed state cleared.
    ClickZone* hit = nullptr;
    for (const auto& button : buttons) {
        if (!button->enabled) continue;
        if (button->contains(cursor->x, cursor->y)) {
            hit = button.get();
            break;
        }
        button->pressed = 0;
    }
    if (!hit) {
        cursor->shapeState = 0;
        return false;
    }
    cursor->shapeState = 1;
    // A release is the dialog's: the screen under it must not act on it too.
    hit->takeFirstButton(*cursor);
    return true;
}

void TKFileRequester::hitTestList(bool onButton)
{
    const int64_t cy = cursor->y;
    // Outside the list's band, the cursor keeps the shape hitTestButtons gave it.
    if (cy < int64_t{originY} + kListTop || cy > int64_t{originY} + kListBottom) return;
    const int64_t cx = cursor->x;
    for (const auto& entry : fileEntries) {
        if (!entry->visible) continue;
        // Rows are tested at their scrolled position with strict bounds, so a row's border pixels
        // do not hit.
        const int64_t top = int64_t{entry->y} + scroll;
        if (cx > entry->x && cx < int64_t{entry->x} + kEntryWidth && cy > top && cy < top + kEntryHeight) {
            cursor->shapeState = 1;
            if (cursor->firstButton == MouseCursor::kReleased) {
                cursor->firstButton = MouseCursor::kNoEdge;
                // Through a copy: the callback may rebuild the list.
                const AnimatedSprite::Callback call = entry->callback;
                if (call) call(nullptr, entry->id);
            }
            return;
        }
    }
    // The scroll buttons lie beside the list's rows: pointing at one keeps
    // the cursor's pointing shape.
    if (!onButton) cursor->shapeState = 0;
}

void TKFileRequester::drawPanel(IndexedSurface& target, RLEShape& panel, int32_t panelX, int32_t panelY)
{
    // The panel is drawn into a scratch surface filled with 0. Only its 182x131 region, starting
    // at its left and top offsets, is copied onto the target.
    scratch->fill(0);
    scratch->drawShape(&panel);
    target.blitRegionTransparent(scratch->pixels(), kFrameWidth, kFrameHeight, panel.left, panel.top, panelX, panelY,
                                 kPanelWidth, kPanelHeight);
}

void TKFileRequester::drawTitle(IndexedSurface& target, int32_t panelX, int32_t panelY)
{
    // The title is drawn at 0,0 into the cleared scratch surface, and 107x12 of it is copied. For
    // example, a title 100 wide and 20 high lands at panelX + 32, panelY + 11.
    RLEShape* title = shapes->getShape(static_cast<size_t>(artBase) + kLoadTitle);
    title->x = 0;
    title->y = 0;
    scratch->clear();
    scratch->drawShape(title);
    target.blitRegionTransparent(scratch->pixels(), kFrameWidth, kFrameHeight, 0, 0,
                                 panelX + title->width() / 2 - 18, panelY + title->height() / 2 + 1, kTitleWidth,
                                 kTitleHeight);
}

void TKFileRequester::drawText(IndexedSurface& target, int32_t panelX, int32_t panelY)
{
    // The typed name sits on its own line above the list. A row is printed only while its scrolled
    // y lies between panelY + 46 and + 88.
    target.printString(font, {panelX + kTextX, panelY + kNameY}, typedName.c_str(), textColour);
    for (size_t k = 0; k < fileNames.size(); ++k) {
        const int64_t y = int64_t{panelY} + kFirstRowY + int64_t{kRowHeight} * static_cast<int64_t>(k) + scroll;
        if (y < int64_t{panelY} + kFirstShownRowY || y > int64_t{panelY} + kListBottom) continue;
        target.printString(font, {panelX + kTextX, static_cast<int>(y)}, fileNames[k].c_str(), textColour);
    }
}

void TKFileRequester::drawSelection(IndexedSurface& target, int32_t panelX, int32_t panelY)
{
    // The highlight is drawn only when the selected row's top lies within the list band. It paints
    // rows top + 2 to top + 10 in colour 0, then reprints the name at top + 7 in textColour - 1,
    // which wraps to 255 from 0.
    if (selected < 0 || static_cast<size_t>(selected) >= fileEntries.size()) return;
    const AnimatedSprite& entry = *fileEntries[static_cast<size_t>(selected)];
    const int64_t top = int64_t{entry.y} + scroll;
    if (top < int64_t{panelY} + kListTop || top >= int64_t{panelY} + kListBottom) return;
    const int row = static_cast<int>(top);
    for (int dy = 2; dy <= 10; ++dy)
        for (int x = entry.x; x <= entry.x + kEntryWidth; ++x) target.setPixel(x, row + dy, 0);
    target.printString(font, {panelX + kTextX, row + 7}, fileNames[static_cast<size_t>(selected)].c_str(),
                       static_cast<uint8_t>(textColour - 1));
}

void TKFileRequester::onConfirm()
{
    // Whatever is typed is handed over, including an empty name.
    pickedName = typedName;
    active = false;
    if (completion) completion(pickedName);
}

void TKFileRequester::onCancel()
{
    active = false;
}

void TKFileRequester::onFileClicked(int32_t index)
{
    // Indices out of range are ignored. A click copies the file's name into typedName, so Confirm
    // then uses it.
    if (index < 0 || static_cast<size_t>(index) >= fileNames.size()) return;
    typedName = fileNames[static_cast<size_t>(index)];
    selected = index;
}

void TKFileRequester::onScrollUp()
{
    // Scrolling up adds the step, moving the rows down; there is no bound in either direction.
    scroll += kScrollStep;
}

void TKFileRequester::onScrollDown()
{
    scroll -= kScrollStep;
}
