#pragma once
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class AnimatedSprite;
class AssetManager;
class ClickZone;
class FontManager;
class IndexedSurface;
class MouseCursor;
class PalettedDisplay;
class RLEShape;
class ShapeFont;
class ShapeSet;

// The modal dialog in which the player names a save to write or picks one to
// read: a panel centred on the 320x200 frame with a one-line name, the list
// of the save files of the working folder, confirm and cancel buttons, a
// third button that does nothing and two scroll buttons. It is not an
// activity: the screen that opens it calls handleInput and draw every frame
// while `active`, and gets the chosen name through its completion. The dialog
// itself reads and writes no file but the folder's listing; the completion
// hands the name to GameState::loadGame or GameState::saveGame, which refuse
// names that are not plain save names.
//
// The completion runs from inside draw: it must not delete the dialog (the
// owners delete a closed dialog on a later frame).
class TKFileRequester {
public:
    using Completion = std::function<void(std::string)>;

    // The three sets of art in "SAVELOAD.SHP", 14 shapes each.
    static constexpr int32_t kGameFlowArt = 0;
    static constexpr int32_t kScene29Art = 21;
    static constexpr int32_t kMainMenuArt = 42;

    static constexpr uint8_t kTextColour = 49;
    // The list's rows: one name every kRowHeight pixels, six in the window.
    static constexpr int32_t kRowHeight = 8;
    static constexpr int32_t kScrollStep = 8;
    static constexpr int32_t kEntryWidth = 120;
    static constexpr int32_t kEntryHeight = 9;

    // The load dialog.
    TKFileRequester(Completion completion, int32_t artBase);
    // The save dialog when `saveFlag` is set (the gameflow screen passes 1).
    TKFileRequester(Completion completion, int32_t artBase, bool saveFlag);
    ~TKFileRequester();
    TKFileRequester(const TKFileRequester&) = delete;
    TKFileRequester& operator=(const TKFileRequester&) = delete;

    // Lists the save files of the working folder again.
    void scanDirectory();
    // Takes the keys typed since the last frame and acts on the oldest one
    // not yet taken: one key per frame, each key once.
    void handleInput();
    // Hit-tests the buttons and the list against the cursor (a click runs
    // its action), then draws the dialog into `target`.
    void draw(IndexedSurface& target);

    // What one key code does to the dialog (the table of handleInput).
    void handleKey(int32_t keycode);

    void onConfirm();
    void onCancel();
    void onFileClicked(int32_t index);
    void onScrollUp();
    void onScrollDown();

    // Whether a file name is offered in the list: a name the save code
    // accepts that ends in exactly ".sav" or ".SAV".
    static bool isListedName(const std::string& name);

    // The dialog's origin, from shape 0 of the art.
    int32_t left() const { return originX; }
    int32_t top() const { return originY; }

    AssetManager* assets = nullptr;
    PalettedDisplay* display = nullptr;
    FontManager* fonts = nullptr;
    MouseCursor* cursor = nullptr;
    Completion completion;
    std::unique_ptr<ShapeSet> shapes;
    bool active = true;
    bool saveMode = false;
    std::string typedName;
    std::string pickedName;
    std::vector<std::string> fileNames;
    std::vector<std::unique_ptr<ClickZone>> buttons;
    std::vector<std::unique_ptr<AnimatedSprite>> fileEntries;
    int32_t scroll = 0;
    int32_t selected = -1;
    int32_t artBase = 0;
    ShapeFont* font = nullptr;
    uint8_t textColour = kTextColour;

private:
    void build();
    // True when a button is under the cursor.
    bool hitTestButtons();
    void hitTestList(bool onButton);
    void drawPanel(IndexedSurface& target, RLEShape& panel, int32_t panelX, int32_t panelY);
    void drawTitle(IndexedSurface& target, int32_t panelX, int32_t panelY);
    void drawText(IndexedSurface& target, int32_t panelX, int32_t panelY);
    void drawSelection(IndexedSurface& target, int32_t panelX, int32_t panelY);

    int32_t originX = 0;
    int32_t originY = 0;
    // The input poll whose keys were last taken.
    uint64_t lastPollTaken = 0;
    // The dialog's own 320x200 working surface for the panel and title.
    std::unique_ptr<IndexedSurface> scratch;
    // Keys typed while the dialog is open and not yet acted on.
    std::deque<int32_t> pendingKeys;
};
