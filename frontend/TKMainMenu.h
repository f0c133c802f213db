#pragma once
#include "data/PakArchive.h"
#include "data/RLEShape.h"
#include "engine/IActivity.h"
#include "frontend/ArtBlocks.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class ClickZone;
class GameState;
class TKFileRequester;
struct PakEntry;
struct TreEntry;

// The title menu and the bottom activity of the engine's stack: a board with
// five buttons over a two-layer background and a cloud, and the menu tune
// while it is on top. Leaving it empties the stack and ends the program;
// standing idle long enough plays the intro again.
class TKMainMenu : public IActivity {
public:
    static constexpr int kButtonCount = 5;
    // The tune of the menu bank played while the menu has the focus.
    static constexpr int32_t kMenuTune = 23;
    static constexpr int32_t kButtonWidth = 211;
    static constexpr int32_t kButtonHeight = 15;

    TKMainMenu();
    ~TKMainMenu() override;

    void init() override;
    void runFrame() override;
    void focus() override;
    void unfocus() override;

    void OnContinue();
    void onLoadGame();
    void onNewGame();
    void onTraining();
    void onObjectViewer();
    // The load dialog's completion: the career from that save file, in a
    // new gameflow screen; a load that fails leaves the menu as it is.
    void onLoadPicked(std::string name);

    // For this long after the menu comes back on top (the intro, a career or
    // another screen ended) the leave action does nothing: the key pressed,
    // or pressed again, to skip a cut-scene must not end the game as well.
    // The menu's own frames count too: on a machine that draws a frame in
    // seconds the time alone runs out before the menu has been seen.
    static constexpr uint64_t kLeaveHoldOffMs = 1500;
    static constexpr int kLeaveHoldOffFrames = 30;

    // The load dialog while one exists; it stays after closing until the
    // next load replaces it.
    std::unique_ptr<TKFileRequester> fileRequester;

    RLEShape board;
    RLEShape backLayer;
    RLEShape frontLayer;
    RLEShape cloud;
    PakArchive menuArchive;
    int32_t boardX = 44;
    int32_t boardY = 25;
    GameState* career = nullptr;

private:
    // Reads the palette range held by a palette entry into the menu's
    // palette, never past the entry's end.
    void applyPaletteRange(const PakEntry* entry);
    // The bytes of a file of the mounted archives, or null after saying
    // which one is missing.
    const TreEntry* findArt(const std::string& path);

    PakArchive buttonArchive;
    PakArchive boardArchive;
    std::vector<std::unique_ptr<ClickZone>> buttons;
    ArtBlocks artBlocks;
    uint64_t leaveHeldOffUntil_ = 0;  // Clock::ticks()
    int leaveHeldOffFrames_ = 0;      // frames still to run
};
