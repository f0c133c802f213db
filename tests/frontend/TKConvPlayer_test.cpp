/*
 * Unit tests of TKConvPlayer without a window. The fixture mounts synthetic conversation archives
 * built with ConvScriptBuilder, reads one conversation into a QuietPlayer, and checks the queue of
 * frames it builds. It then drives play one pass at a time with step(), and clicks by setting the
 * mouse cursor's button state directly. The clock is manual, so a frame's timeout is reached only
 * through Clock::advanceMs. Drawing is checked by reading pixels and palette entries back from the
 * 320-wide PalettedDisplay surface.
 */
#include "frontend/TKConvPlayer.h"

#include "data/FontManager.h"
#include "data/RLEShape.h"
#include "data/ShapeFont.h"
#include "display/PalettedDisplay.h"
#include "platform/Clock.h"
#include "engine/GameEngine.h"
#include "engine/MouseCursor.h"
#include "formats/ConvAssetManager.h"
#include "career/GameState.h"
#include "support/ConvAssets.h"
#include "support/ConvWriter.h"
#include "support/OutputCapture.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace vftest;

namespace {

// Records the fades instead of presenting them.
class QuietPlayer : public TKConvPlayer {
public:
    // Counts stops. Each test that ends a conversation expects exactly one, whether the last line
    // was clicked away or the id or entry was bad.
    int fades = 0;

protected:
    // Stops without presenting a fade. Clearing running is enough for the next advance() to return
    // false, which is what step() reports.
    void fadeAndStop() override
    {
        ++fades;
        running = false;
    }
};

class ConvPlayerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Clock::setManual(true);
        // A fresh engine for each test, so bindings and the activity stack never carry over. The
        // chdir member is built before SetUp runs, so the bindings file lands in the temporary
        // directory.
        GameEngine::setCurrent(std::make_unique<GameEngine>());
        GameEngine::current()->setupInputBindings();
        // This class-wide flag would otherwise keep a choice that an earlier test left unanswered.
        ConvFrame::choicePending = false;
        GameState* career = GameState::instance();
        // The names that $-sequences in text are replaced by. The text-block case "$N $N $S$C"
        // expects "Hale $N AnnACE" from these values, and "NOBODY" is what the wingman pick must
        // overwrite.
        career->firstName = "Ann";
        career->lastName = "Hale";
        career->callSign = "ACE";
        career->wingmanCallSign = "NOBODY";
    }

    // Mounts the conversations and reads conversation `id` into a new player.
    QuietPlayer& play(const std::vector<std::vector<uint8_t>>& conversations, uint8_t id = 0)
    {
        // Kept in the fixture so the conversations stay mounted while the player runs. A second
        // play() call replaces them.
        assets = std::make_unique<ConvAssets>(conversations);
        // Everything printed while loading goes to setupOutput, where the bad-number test looks
        // for its load messages.
        OutputCapture capture;
        ConvAssetManager::instance()->init();
        FontManager::instance()->loadFonts();
        player = std::make_unique<QuietPlayer>();
        player->init();
        // The script is read here, so queue and choiceAreas are complete when play() returns and
        // can be inspected before any step.
        player->setConvId(id);
        player->start();
        capture.stop();
        setupOutput = capture.out();
        return *player;
    }
    QuietPlayer& play(const ConvScriptBuilder& script) { return play({script.bytes()}); }

    std::vector<int32_t> kinds() const
    {
        std::vector<int32_t> out;
        for (const auto& f : player->queue) out.push_back(f->kind);
        return out;
    }
    std::vector<int32_t> markers() const
    {
        std::vector<int32_t> out;
        for (const auto& f : player->queue) out.push_back(f->branchMarker);
        return out;
    }
    std::vector<std::string> texts() const
    {
        std::vector<std::string> out;
        // "-" marks frames without text, such as the choice frame in the branch test.
        for (const auto& f : player->queue) out.push_back(f->text.value_or("-"));
        return out;
    }
    // One pass of play, output kept.
    bool step()
    {
        OutputCapture capture;
        const bool going = player->advance();
        if (going) player->drawFrame();
        capture.stop();
        output += capture.out();
        return going;
    }
    // A click at a point of the 320x200 frame: the next advance() sees the released button and,
    // once it uses the click, sets firstButton to kNoEdge.
    void release(int x, int y)
    {
        MouseCursor* cursor = MouseCursor::instance();
        cursor->x = x;
        cursor->y = y;
        cursor->firstButton = MouseCursor::kReleased;
    }
    // Row-major, one byte per pixel, e.g. (20, 29) reads index 29*320+20 = 9300.
    uint8_t pixel(int x, int y) const { return PalettedDisplay::instance()->surface().pixels()[y * 320 + x]; }

    // The engine writes its bindings file into the working directory.
    TempDir workDir;
    // Declared after workDir so the directory exists before it is entered.
    ScopedChdir inWorkDir{workDir.path()};
    std::unique_ptr<ConvAssets> assets;
    std::unique_ptr<QuietPlayer> player;
    std::string setupOutput;
    std::string output;
};

TEST_F(ConvPlayerTest, RecordsBecomeFramesByTheOpcodeTable)
{
    ConvScriptBuilder s;
    s.location("room").figure("guard", 10, 20).figure("red1", 30, 40)  // one frame, two figures
        .location("room").text(7, "Hello")                               // kind 4, own colour
        .closeUp("pilot", 13, "room", 190, "Close", 9, "", true)         // opcode 1 then 3
        .closeUp("pilot", 13, "room", 190, "Close", 9)
        .separator(false)                                                // no choice: one byte
        .raw({5, 6, 7, 8, 9, 13, 16, 200, 255})                          // no frames
        .prefix14().more("Again")                                        // 14 in front of a continuation
        .figure("guard", 200, 20)                                        // opcode 1 not followed by 3
        .closeUp("pilot", 14, "room", 0, "Via one", 0)
        .figureText("guard", 11, "Talk");
    QuietPlayer& p = play(s);
    // Ten records give eight frames. Location and two figures make one kind 0 frame, and location
    // with text makes kind 4. The opcode 1-then-3 close-up and the plain close-up each make kind
    // 1, and so does the continuation behind prefix 14. The separator without a choice and the raw
    // bytes make none. The lone figure and figureText give kind 0, and the last close-up gives
    // kind 1.
    ASSERT_EQ(kinds(), (std::vector<int32_t>{0, 4, 1, 1, 1, 0, 1, 0}));
    const auto& q = p.queue;
    ConvAssetManager* m = ConvAssetManager::instance();
    EXPECT_EQ(q[0]->figures.size(), 2u);
    EXPECT_EQ(q[0]->location, m->getLocation("room"));
    EXPECT_EQ(q[1]->colour, 7);
    EXPECT_EQ(q[1]->text.value_or(""), "Hello");
    EXPECT_EQ(q[2]->face, m->getFace("pilot"));
    EXPECT_EQ(q[3]->face, m->getFace("pilot"));
    EXPECT_EQ(q[3]->placement, 190);
    EXPECT_EQ(q[3]->expression, 13);
    EXPECT_EQ(q[3]->colour, 9);
    EXPECT_EQ(q[3]->facePalette, 1) << "the palette of \"normal\", whatever the face";
    EXPECT_EQ(q[4]->text.value_or(""), "Again");
    EXPECT_EQ(q[4]->face, q[3]->face) << "a continuation goes on with the close-up";
    EXPECT_EQ(q[4]->placement, 190);
    EXPECT_EQ(q[5]->figures.size(), 1u);
    EXPECT_EQ(q[5]->location, q[3]->location) << "location carried";
    EXPECT_EQ(q[6]->expression, 14);
    EXPECT_EQ(q[6]->colour, 9) << "colour 0 takes the last colour";
    EXPECT_EQ(q[7]->colour, 11);
    EXPECT_EQ(q[7]->text.value_or(""), "Talk");
    // A figure's position belongs to the figure: the later record wins.
    EXPECT_EQ(m->getFigure("guard")->x, 200);
    EXPECT_EQ(m->getFigure("guard")->y, 20);
}

TEST_F(ConvPlayerTest, TextBlocksGiveVoiceAndTextAndTheNamesOfTheCareer)
{
    struct Case {
        std::vector<uint8_t> bytes;
        std::string text;
        std::string voice;
        // The offset readText returns: the position just past what it consumed.
        size_t end;
    };
    const std::vector<Case> cases = {
        {{'h', 'e', 'l', 'l', 'o', 0, 'H', 'i', 0}, "Hi", "hello", 9},
        {{'H', 'i', 0, 0x80, 0xF4, 1, 1, 9}, "Hi", "", 7},
        {{'H', 'i', 0, 0x90, 0xFF, 1, 1, 9}, "Hi", "", 7},
        {{'H', 'i', 0, 10, 'x', 0}, "Hi", "", 3},
        {{'H', 'i', 0, 0x80, 4, 'x', 0}, "Hi", "", 3},
        {{'$', 'N', ' ', '$', 'N', ' ', '$', 'S', '$', 'C', 0, 0}, "Hale $N AnnACE", "", 11},
        {{'$', 'W', 0, 0}, "$W", "", 3},
        {{'H', 'i'}, "Hi", "", 3},  // cut at the script's end
    };
    for (const Case& c : cases) {
        ConvFrame frame;
        frame.career = GameState::instance();
        ConvScriptCursor cursor{c.bytes.data(), c.bytes.size(), 0};
        const size_t end = frame.readText(cursor, 0);
        EXPECT_EQ(frame.text.value_or("-"), c.text) << c.text;
        EXPECT_EQ(frame.voice.value_or(""), c.voice) << c.text;
        EXPECT_EQ(end, c.end) << c.text;
    }
}

TEST_F(ConvPlayerTest, TheAnswerOfAChoiceDropsTheOtherBranch)
{
    ConvScriptBuilder s;
    s.text(5, "Before").choice().more("Yes one").more("Yes two").separator().more("No one").more("No two").text(5, "End");
    for (const uint8_t answer : {1, 2}) {
        // The previous answer's choice leaves the flag set, so each pass starts clear.
        ConvFrame::choicePending = false;
        QuietPlayer& p = play(s);
        ASSERT_EQ(texts(), (std::vector<std::string>{"Before", "-", "Yes one", "Yes two", "No one", "No two", "End"}));
        // Marker 0 comes before the choice, 1 for the choice and its first branch, and 2 for the
        // branch after the separator. "End" carries 2 as well, so it belongs to the second branch.
        EXPECT_EQ(markers(), (std::vector<int32_t>{0, 1, 1, 1, 2, 2, 2}));
        EXPECT_EQ(kinds()[1], 3);
        ASSERT_EQ(p.choiceAreas.size(), 2u);
        // Any click ends an ordinary frame, wherever it lands.
        release(10, 150);
        step();  // "Before" ends on the click
        EXPECT_EQ(p.currentFrame->kind, 3);
        release(answer == 1 ? 60 : 260, 150);
        step();  // the click reaches the area through its label pass
        EXPECT_EQ(GameState::instance()->missionAccepted, answer == 1 ? 1 : 0);
        // Answering yes drops the played "Before" and every marker-2 frame, "End" included.
        // Answering no keeps the choice frame, the no branch and "End". missionAccepted records 1
        // for yes and 0 for no.
        if (answer == 1)
            EXPECT_EQ(texts(), (std::vector<std::string>{"-", "Yes one", "Yes two"}));
        else
            EXPECT_EQ(texts(), (std::vector<std::string>{"-", "No one", "No two", "End"}));
        step();
        EXPECT_EQ(p.currentFrame->text.value_or(""), answer == 1 ? "Yes one" : "No one");
    }
}

TEST_F(ConvPlayerTest, TheChosenWingmanIsStoredAndNamedLaterInTheConversation)
{
    ConvScriptBuilder s;
    s.wingman().text(5, "Fly with $W today");
    QuietPlayer& p = play(s);
    ASSERT_EQ(kinds(), (std::vector<int32_t>{2, 4}));
    // The pick frame holds red1 first, then the five wingmen, with one choice area for each
    // wingman.
    ASSERT_EQ(p.queue[0]->figures.size(), 6u);
    EXPECT_EQ(p.queue[0]->figures[0], ConvAssetManager::instance()->getFigure("red1"));
    ASSERT_EQ(p.choiceAreas.size(), 5u);
    EXPECT_EQ(*p.choiceAreas[3]->label, std::string("Select ") + TKConvPlayer::kWingmen[3].displayName);
    step();
    // A minute passes without ending the pick, although ordinary frames time out after 5000 ms.
    Clock::advanceMs(60000);
    step();
    EXPECT_EQ(p.currentFrame->kind, 2) << "the pick waits for its click";
    release(200, 150);  // candidate 3
    step();
    EXPECT_EQ(GameState::instance()->wingmanCallSign, TKConvPlayer::kWingmen[3].callSign);
    step();
    EXPECT_EQ(p.currentFrame->text.value_or(""), std::string("Fly with ") + TKConvPlayer::kWingmen[3].callSign + " today");
}

// Each frame shows a different way a frame ends, in order: timeout, a voice that cannot be found,
// a click, and a click on the last frame, which empties the queue and stops the player.
TEST_F(ConvPlayerTest, FramesEndByClickVoiceOrTimeoutAndTheConversationEndsWithItsLine)
{
    ConvScriptBuilder s;
    s.text(5, "Quiet").text(5, "Spoken", "nosuch").text(5, "Clicked").text(5, "Last");
    QuietPlayer& p = play(s);
    ASSERT_EQ(p.queue.size(), 4u);
    step();
    Clock::advanceMs(5000);
    step();
    // The timeout is strict, so 5000 ms keeps the frame and 5001 ms ends it.
    EXPECT_EQ(p.currentFrame->text.value_or(""), "Quiet") << "still shown at exactly 5000 ms";
    Clock::advanceMs(1);
    step();
    EXPECT_EQ(p.currentFrame->text.value_or(""), "Spoken");
    step();
    EXPECT_EQ(p.currentFrame->text.value_or(""), "Clicked") << "a missing voice ends at the first check";
    release(5, 5);
    step();
    EXPECT_EQ(p.currentFrame->text.value_or(""), "Last") << "a click ends the frame at once";
    EXPECT_EQ(MouseCursor::instance()->firstButton, MouseCursor::kNoEdge) << "the click is consumed";
    release(5, 5);
    EXPECT_FALSE(step());
    EXPECT_EQ(p.fades, 1);
    EXPECT_EQ(output, "Conv ID 0 has no frames: Stopping.\n");
}

TEST_F(ConvPlayerTest, AnImplodedEntryReadsAsItsScript)
{
    ConvScriptBuilder s;
    s.location("room").text(7, "Packed words here").closeUp("pilot", 13, "room", 0, "Close", 9, "hello");
    // Entry 1 is the imploded copy of entry 0. Id 1 reads it, and it must give the same frames and
    // voice as the plain script.
    QuietPlayer& p = play({s.bytes(), implodedConversation(s.bytes())}, 1);
    EXPECT_TRUE(p.initialised);
    EXPECT_EQ(kinds(), (std::vector<int32_t>{4, 1}));
    EXPECT_EQ(texts(), (std::vector<std::string>{"Packed words here", "Close"}));
    EXPECT_EQ(p.queue[1]->voice.value_or(""), "hello");
}

TEST_F(ConvPlayerTest, BadNumbersAndEmptyEntriesStopThePlayer)
{
    QuietPlayer& p = play({std::vector<uint8_t>{}}, 3);
    // Equal positions mean no other "Cannot load" message follows this one. Both would also be
    // npos if it were missing, which is why presence is checked next.
    EXPECT_EQ(setupOutput.find("Cannot load conversation id (max convID is 0)."), setupOutput.rfind("Cannot load"));
    EXPECT_NE(setupOutput.find("Cannot load conversation id (max convID is 0)."), std::string::npos) << setupOutput;
    EXPECT_EQ(p.fades, 1);
    EXPECT_FALSE(step());
    EXPECT_EQ(output, "Conv ID 3 was not initialized: Stopping.\n");

    output.clear();
    QuietPlayer& empty = play({std::vector<uint8_t>{}}, 0);
    EXPECT_NE(setupOutput.find("Conversation entry is empty: Unable to load it.\n"), std::string::npos);
    EXPECT_FALSE(step());
    EXPECT_EQ(empty.fades, 1);
    EXPECT_EQ(output, "Conv ID 0 was not initialized: Stopping.\n");

    output.clear();
    // An entry with records but no frames loads, so the player stops on its first step with the
    // no-frames message rather than the uninitialised one.
    play({std::vector<uint8_t>{5, 6, 7}});
    EXPECT_FALSE(step());
    EXPECT_EQ(output, "Conv ID 0 has no frames: Stopping.\n");
}

TEST_F(ConvPlayerTest, AChoiceReadBeforeAWingmanPickStillShowsItsOwnAreas)
{
    ConvScriptBuilder s;
    s.choice().more("pick").wingman();
    QuietPlayer& p = play(s);
    // The wingman record, read after the choice, left five areas in the shared list.
    ASSERT_EQ(p.choiceAreas.size(), 5u) << "the pick replaced the list while the script was read";
    step();
    ASSERT_EQ(p.currentFrame->kind, 3);
    // Entering the choice frame restores its own two areas, so (60, 150) answers yes.
    EXPECT_EQ(p.choiceAreas.size(), 2u);
    release(60, 150);
    step();
    EXPECT_EQ(GameState::instance()->missionAccepted, 1);
}

TEST_F(ConvPlayerTest, TextIsBrokenInto182PixelLinesThatStartAt69AndEndCentred)
{
    play(std::vector<std::vector<uint8_t>>{});
    ShapeFont* font = FontManager::instance()->getFont("..\\..\\DATA\\FONTS\\CONVFONT.SHP");
    ASSERT_NE(font, nullptr);
    auto cost = [font](const std::string& word) {
        int c = 0;
        for (char ch : word) {
            const RLEShape* g = font->getGlyph(static_cast<unsigned char>(ch));
            // A glyph's cost is its left plus right extent plus 3.
            c += g->left + g->right + 3;
        }
        return c;
    };
    const std::string word = "abcd";
    const int w = cost(word);
    std::string text;
    int n = 0;
    // Stops with n*w < 182 <= (n+1)*w, so n words fill the first line and " tail" goes to a second
    // line.
    while ((n + 1) * w < 182) {
        text += (text.empty() ? "" : " ") + word;
        ++n;
    }
    text += " tail";
    const auto lines = TKConvPlayer::layoutText(font, text);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].x, 69);
    EXPECT_EQ(lines[0].cost, n * w);
    EXPECT_EQ(lines[1].text, "tail");
    // Only the last line is centred in the 182-pixel column; e.g. a "tail" costing 40 starts at 69
    // + 71 = 140.
    EXPECT_EQ(lines[1].x, 69 + (182 - cost("tail")) / 2);

    const std::string wide(40, 'm');
    const auto alone = TKConvPlayer::layoutText(font, "go " + wide + " on");
    ASSERT_EQ(alone.size(), 3u);
    EXPECT_EQ(alone[1].text, wide);
    EXPECT_EQ(alone[1].x, 69) << "a word wider than a line has one of its own";
    EXPECT_EQ(alone[2].text, "on");
    const auto missing = TKConvPlayer::layoutText(font, "\xC9\xC9");
    ASSERT_EQ(missing.size(), 1u);
    // Two characters the font has no glyph for are expected to cost 11 each.
    EXPECT_EQ(missing[0].cost, 22) << "a character without a glyph costs 11";
}

TEST_F(ConvPlayerTest, ACloseUpDrawsTheShiftedFaceTheMouthTheBandsAndTheText)
{
    ConvScriptBuilder s;
    s.closeUp("pilot", 13, "room", 190, "Hi", 200).raw({11, 0, 0});
    QuietPlayer& p = play(s);
    step();
    ASSERT_EQ(p.currentFrame->kind, 1);
    for (int x : {0, 160, 319}) {
        // Rows 0-23 and 152-199 are the black letterbox bands.
        EXPECT_EQ(pixel(x, 0), 0);
        EXPECT_EQ(pixel(x, 23), 0);
        EXPECT_EQ(pixel(x, 152), 0);
        EXPECT_EQ(pixel(x, 199), 0);
    }
    // Head columns 100-219 moved 30 to the right, from row 24.
    EXPECT_EQ(pixel(130, 60), ConvAssets::kHeadColour);
    EXPECT_EQ(pixel(249, 60), ConvAssets::kHeadColour);
    EXPECT_NE(pixel(250, 60), ConvAssets::kHeadColour);
    EXPECT_EQ(pixel(129, 90), ConvAssets::kLocationColour) << "the location behind the face";
    EXPECT_EQ(pixel(155, 68), 54) << "expression 13 draws shape 14";
    EXPECT_EQ(pixel(205, 39), 75) << "shape 35";
    EXPECT_EQ(pixel(185, 99), 43) << "mouth shape 3 at tick 0";
    // The text is set in the frame's colour (an offset to the glyphs' own)
    // in the lower band, which is otherwise black.
    int text = 0;
    for (int y = 152; y < 200; ++y)
        for (int x = 0; x < 320; ++x) text += pixel(x, y) != 0;
    EXPECT_GT(text, 0);
    for (int y = 152; y < 200; ++y) EXPECT_EQ(pixel(68, y), 0) << "nothing left of the text column";
    // The palette came from the location and the face ranges.
    const uint8_t* rgb = PalettedDisplay::instance()->palette();
    // Palette entries are four bytes each, so these are the blue and red of entry 200, the frame's
    // text colour.
    EXPECT_EQ(rgb[200 * 4 + 2], 0);
    EXPECT_GT(rgb[200 * 4 + 0], 200);

    // 250 ms of the close-up moves the mouth from shape 3 to shape 5.
    Clock::advanceMs(250);
    step();
    EXPECT_EQ(pixel(185, 99), 45) << "mouth shape 5 at 250 ms";

    release(5, 5);
    // The click ends the close-up, and the raw record {11, 0, 0} yields the choice frame that
    // follows.
    step();
    ASSERT_EQ(p.currentFrame->kind, 3);
    EXPECT_EQ(pixel(100, 60), ConvAssets::kHeadColour) << "a choice frame draws the face unshifted";
    EXPECT_EQ(pixel(20, 29), 94) << "with its overlay";
}

TEST_F(ConvPlayerTest, FiguresShowAtTheirPositionsWithTheFirstFiguresPaletteAndSideBySideInThePick)
{
    ConvScriptBuilder s;
    s.location("room").figure("guard", 10, 30).figure("red1", 100, 30).raw({15});
    QuietPlayer& p = play(s);
    step();
    ASSERT_EQ(p.currentFrame->kind, 0);
    ASSERT_EQ(p.currentFrame->figures.size(), 2u);
    // Each figure's two shapes at its position: a 20 x 40 box of colour 60
    // under a 10 x 10 box of colour 61.
    EXPECT_EQ(pixel(15, 35), 61);
    EXPECT_EQ(pixel(25, 60), 60);
    EXPECT_EQ(pixel(105, 35), 61);
    EXPECT_EQ(pixel(115, 60), 60);
    EXPECT_EQ(pixel(60, 100), ConvAssets::kLocationColour);
    EXPECT_EQ(pixel(15, 22), 0) << "the top band ends at row 22";
    EXPECT_NE(pixel(15, 100), 0);
    // Both drawn with the first figure's range ("guard": blue), not red1's.
    const uint8_t* rgb = PalettedDisplay::instance()->palette();
    // Entry 60 is the figures' body colour; it holds guard's blue range even though red1 is drawn
    // too.
    EXPECT_EQ(rgb[60 * 4 + 0], 0);
    EXPECT_GT(rgb[60 * 4 + 2], 250);

    release(5, 5);
    step();
    // The raw record {15} gave the wingman pick, reached by the click.
    ASSERT_EQ(p.currentFrame->kind, 2);
    // red1 at x 0; the next figure starts after the last shape drawn of the
    // one before (red1's 10-wide top shape): the five wingmen's 16 x 16 boxes
    // side by side from x 10.
    EXPECT_EQ(pixel(5, 30), 60);
    EXPECT_EQ(pixel(15, 30), 60) << "red1's lower shape, partly under the first wingman";
    for (int k = 0; k < 5; ++k) EXPECT_EQ(pixel(10 + 16 * k + 8, 8), 62) << "wingman " << k;
    EXPECT_EQ(pixel(10 + 16 * 5 + 4, 8), 31) << "the pick's own location behind";
}

} // namespace
