// Pilot registration on a real window over a real engine, on an X server of
// the test's own: names typed through XTest go through SDL's text input into
// the editors and the career, Tab and Return are the bound keys, a press on
// a field's box selects it, Escape only stops the typing.
#include "frontend/TKRegister.h"

#include "data/AssetManager.h"
#include "data/FontManager.h"
#include "career/GameState.h"
#include "engine/GameEngine.h"
#include "support/EngineWindow.h"
#include "support/MountedData.h"
#include "support/OutputCapture.h"
#include "support/RegisterArt.h"
#include "support/TempDir.h"
#include "support/TreWriter.h"

#include <gtest/gtest.h>

#include <SDL.h>
#include <X11/keysym.h>

#include <algorithm>

using namespace vftest;

namespace {

class RegisterWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(window.ok()) << window.error();
        TreWriter tre;
        registerart::addRegisterFiles(tre);
        mountArchive(data, tre, "REGISTER");
        AssetManager::instance()->optShapesPakPath = registerart::kOptShapesPath;
        AssetManager::instance()->optPalettesPakPath = registerart::kOptPalettesPath;
        {
            OutputCapture quiet;
            FontManager::instance()->loadFonts();
        }
        GameState* career = GameState::instance();
        career->resetState();
        career->firstName.clear();
        career->lastName.clear();
        career->callSign.clear();
        career->gameflowFlags[5] = true;
        registration = new TKRegister();
        registration->init();
        window.engine->addActivity(registration);
        frame();
    }

    void frame() { window.frame(*registration); }
    void press(unsigned long keysym) { window.press(*registration, keysym); }
    void typeText(const char* text)
    {
        for (const char* p = text; *p; ++p) press(static_cast<unsigned long>(*p));
    }

    TempDir data;
    TempDir work;  // the engine writes its bindings file here
    ScopedChdir inWork{work.path()};
    EngineWindow window;
    TKRegister* registration = nullptr;
};

TEST_F(RegisterWindow, ThreeNamesTypedWithTabAndAClickAreConfirmedWithReturn)
{
    GameState* career = GameState::instance();
    typeText("jan");
    EXPECT_EQ(career->firstName, "jan") << "in the career as it is typed";
    press(XK_Return);
    EXPECT_EQ(registration->currentField, 1) << "the last name is still empty";
    typeText("doe");
    press(XK_Tab);
    EXPECT_EQ(registration->currentField, 2);
    typeText("ace");

    // The first name's box, pressed: field 0 again with its name and the cursor at the end.
    ASSERT_TRUE(window.pointAt(*registration, 117, 102));
    window.input->button(1, true);
    window.waitFor(SDL_MOUSEBUTTONDOWN);
    frame();
    EXPECT_EQ(registration->currentField, 0);
    EXPECT_EQ(registration->editor(0).displayText(), "jan_");
    window.input->button(1, false);
    window.waitFor(SDL_MOUSEBUTTONUP);
    frame();
    typeText("e");

    EXPECT_TRUE(registration->isRunning());
    press(XK_Return);
    EXPECT_FALSE(registration->isRunning());
    EXPECT_EQ(career->firstName, "jane");
    EXPECT_EQ(career->lastName, "doe");
    EXPECT_EQ(career->callSign, "ace");
    ASSERT_EQ(career->gameflowFlags.size(), 256u);
    EXPECT_TRUE(std::none_of(career->gameflowFlags.begin(), career->gameflowFlags.end(),
                             [](const auto& flag) { return flag.second; }));
}

TEST_F(RegisterWindow, EscapeOnlyStopsTheTypingUntilAFieldIsSelectedAgain)
{
    GameState* career = GameState::instance();
    typeText("ab");
    press(XK_Escape);
    EXPECT_TRUE(registration->isRunning()) << "no leave key";
    typeText("c");
    EXPECT_EQ(career->firstName, "ab");
    press(XK_Tab);
    typeText("d");
    EXPECT_EQ(career->lastName, "d");
    EXPECT_TRUE(registration->isRunning());
}

} // namespace
