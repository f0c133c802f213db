// The save and load dialog on a real window over a real engine, on an X
// server of the test's own: keys typed and clicks made through XTest reach it
// through the engine's input pump as a player's would. A save is named by
// typing and written by the completion; the load dialog then lists it, a
// click picks it and confirming hands it over.
#include "frontend/TKFileRequester.h"

#include "data/FontManager.h"
#include "display/IndexedSurface.h"
#include "display/PalettedDisplay.h"
#include "engine/ClickZone.h"
#include "engine/IActivity.h"
#include "engine/MouseCursor.h"
#include "career/GameState.h"
#include "display/HXScreen.h"
#include "engine/GameEngine.h"
#include "support/EngineWindow.h"
#include "support/GlWindow.h"
#include "support/MountedData.h"
#include "support/OutputCapture.h"
#include "support/SaveLoadArt.h"
#include "support/TempDir.h"
#include "support/TreWriter.h"

#include <gtest/gtest.h>

#include <SDL.h>
#include <X11/keysym.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

using namespace vftest;

namespace {

constexpr uint8_t kHostColour = 3;

// The screen that owns the dialog: its own background, then the dialog over
// it while it is open, as the menus and the gameflow screen do.
class DialogHost : public IActivity {
public:
    DialogHost()
    {
        // A palette that tells the art's colours apart on the window.
        for (int i = 0; i < 256; ++i) {
            palette[4 * i] = static_cast<uint8_t>(i);
            palette[4 * i + 1] = static_cast<uint8_t>(255 - i);
            palette[4 * i + 2] = static_cast<uint8_t>(i * 7);
            palette[4 * i + 3] = 255;
        }
    }
    void init() override {}
    void runFrame() override
    {
        if (dialog && dialog->active) dialog->handleInput();
        display->setDrawColor();
        display->surface().fill(kHostColour);
        display->setPalette(palette);
        if (dialog && dialog->active) dialog->draw(display->surface());
        display->renderFrame();
    }
    std::unique_ptr<TKFileRequester> dialog;
};

class FileRequesterWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(window.ok()) << window.error();
        TreWriter tre;
        saveload::addDialogFiles(tre);
        mountArchive(data, tre, "SAVELOAD");
        {
            OutputCapture quiet;
            FontManager::instance()->loadFonts();
        }
        host = new DialogHost();
        window.engine->addActivity(host);
        frame();
    }

    void frame() { window.frame(*host); }
    void tapAndFrame(unsigned long keysym)
    {
        window.input->tap(keysym);
        window.waitFor(SDL_KEYUP);
        frame();
    }
    void clickAt(int x, int y) { ASSERT_TRUE(window.clickAt(*host, x, y)) << x << "," << y; }
    void clickButton(size_t button)
    {
        const ClickZone& zone = *host->dialog->buttons.at(button);
        clickAt(zone.x + zone.width / 2, zone.y + zone.height / 2);
    }
    void open(bool save)
    {
        host->dialog = std::make_unique<TKFileRequester>([this](std::string name) { picked.push_back(name); },
                                                         TKFileRequester::kGameFlowArt, save);
        host->dialog->scanDirectory();
    }

    TempDir data;
    TempDir work;  // the engine writes its bindings file here
    ScopedChdir inWork{work.path()};
    EngineWindow window;
    DialogHost* host = nullptr;
    std::vector<std::string> picked;
};

TEST_F(FileRequesterWindow, ASaveNamedByTypingIsWrittenAndTheLoadDialogPicksItByAClick)
{
    work.write("OLD.SAV", std::string("x"));
    open(true);
    frame();
    // The panel on the window, in the art's colour.
    const Image shown = captureWindow(window.screen->window());
    const Image::Pixel panel = framePixel(shown, 69 + 150, 34 + 20);
    EXPECT_TRUE(near(panel, saveload::colour(0), 255 - saveload::colour(0), (saveload::colour(0) * 7) & 255, 6))
        << describe(panel);
    EXPECT_TRUE(near(framePixel(shown, 20, 20), kHostColour, 255 - kHostColour, kHostColour * 7, 6))
        << describe(framePixel(shown, 20, 20));

    // Five keys typed faster than the frames: one a frame, each once, in order.
    for (unsigned long key : {XK_g, XK_a, XK_m, XK_e, XK_1}) window.input->tap(key);
    window.waitFor(SDL_KEYUP, 5);
    frame();
    EXPECT_EQ(host->dialog->typedName, "G");
    for (int i = 0; i < 6; ++i) frame();
    EXPECT_EQ(host->dialog->typedName, "GAME1");

    GameState* career = GameState::instance();
    career->cash = 7000;
    clickButton(0);
    EXPECT_FALSE(host->dialog->active);
    ASSERT_EQ(picked, (std::vector<std::string>{"GAME1"}));
    {
        OutputCapture quiet;
        ASSERT_TRUE(career->saveGame(picked.back()));
    }
    EXPECT_EQ(std::filesystem::file_size("GAME1"), GameState::kSaveSize);

    // Saved again under a listed name, then loaded from the list.
    open(true);
    for (unsigned long key : {XK_g, XK_period, XK_s, XK_a, XK_v}) tapAndFrame(key);
    EXPECT_EQ(host->dialog->typedName, "G.SAV");
    clickButton(0);
    {
        OutputCapture quiet;
        ASSERT_TRUE(career->saveGame(picked.back()));
    }

    career->cash = 0;
    open(false);
    ASSERT_EQ(host->dialog->fileNames.size(), 2u) << "OLD.SAV and G.SAV; GAME1 is not listed";
    const size_t row = host->dialog->fileNames[0] == "G.SAV" ? 0 : 1;
    clickAt(69 + 32 + 40, 34 + 40 + 8 * static_cast<int>(row) + 4);
    EXPECT_EQ(host->dialog->typedName, "G.SAV");
    EXPECT_EQ(host->dialog->selected, static_cast<int32_t>(row));
    clickButton(0);
    ASSERT_EQ(picked.back(), "G.SAV");
    OutputCapture quiet;
    EXPECT_TRUE(career->loadGame(picked.back()));
    EXPECT_EQ(career->cash, 7000);
}

TEST_F(FileRequesterWindow, EscapeClosesTheDialogWithoutTheCompletionAndBackspaceErases)
{
    open(false);
    for (unsigned long key : {XK_a, XK_b, XK_BackSpace, XK_Escape}) {
        tapAndFrame(key);
        if (key == XK_BackSpace) {
            EXPECT_EQ(host->dialog->typedName, "A");
        }
    }
    EXPECT_FALSE(host->dialog->active);
    EXPECT_TRUE(picked.empty());
    EXPECT_TRUE(host->isRunning()) << "the owner stays";
}

} // namespace
