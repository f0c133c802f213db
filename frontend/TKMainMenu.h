#pragma once
#include "data/PakArchive.h"
#include "data/RLEShape.h"
#include "engine/IActivity.h"

#include <cstdint>
#include <memory>
#include <vector>

class ClickZone;
class GameState;

// The title menu and the bottom activity of the engine's stack: a board with
// five buttons. Leaving it empties the stack and ends the program; standing
// idle long enough plays the intro again.
class TKMainMenu : public IActivity {
public:
    static constexpr int kButtonCount = 5;
    // The tune of the menu bank played while the menu has the focus.
    static constexpr int32_t kMenuTune = 23;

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

    RLEShape board;
    RLEShape backLayer;
    RLEShape frontLayer;
    RLEShape cloud;
    PakArchive menuArchive;
    int32_t boardX = 44;
    int32_t boardY = 25;
    GameState* career = nullptr;

private:
    PakArchive buttonArchive;
    PakArchive boardArchive;
    std::vector<std::unique_ptr<ClickZone>> buttons;
};
