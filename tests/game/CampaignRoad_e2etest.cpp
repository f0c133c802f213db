// A career through each whole game build over the synthetic data set, on an
// X server of the test's own, with real mouse and keyboard input and SDL's
// disk audio driver: past the intro, the menu's NEW GAME opens the pilot
// registration, three names are typed (and seen in their fields), the
// briefing room shows, its BRIEFING plays the conversation, a yes opens the
// loadout, where a pair of AIM-9M is hung on, TAKE OFF starts the flight,
// whose textured ground moves under the aircraft while its music plays; the
// throttle is pushed up, the stick left level, and the aircraft never
// crashes; on the desktop the chase view shows the plane and the front view
// the cockpit's instruments; the target key finds the tank, the gun fires
// at it, the HUD counting the rounds, the weapon key picks the missile,
// which is heard leaving and destroys the tank, credited to the player; the
// target key then picks the enemy's fighter, which the missile's sight
// boxes on the HUD, giving its range and closure, and the radar's page
// boxes, too (the VR build's two eyes see different pictures of the
// flight); the mission is won (the win key), its result pages show, the career moves on
// to its next mission's room, where SAVE writes the career under a typed
// name. The program is closed, started again, the training menu opens and
// closes, LOAD reads the career back into its room, whose kill board lists
// the career's pilots, a row each, the player's with the flight's kills, and
// a save from there holds the same career, byte for byte. The VR build runs
// on the project's test OpenXR runtime.
// Each step waits for what the window shows, within generous bounds, never
// for a fixed time, and checks the picture for the art that must be in it:
// colours of known places and the pixels of the labels the art carries. The
// pictures of the steps are kept in the build folder (artefacts/campaign).
#include "career/GameState.h"
#include "support/AudioMeasure.h"
#include "support/BuildPaths.h"
#include "support/CloseRequest.h"
#include "support/CockpitArtWriter.h"
#include "support/GameRun.h"
#include "support/LetterFont.h"
#include "support/MusicData.h"
#include "support/ProcessRunner.h"
#include "support/SyntheticCampaign.h"
#include "support/SyntheticDataSet.h"
#include "support/SyntheticGameFiles.h"
#include "support/SyntheticGameRun.h"
#include "support/SyntheticScreens.h"
#include "support/XTestInput.h"
#include "support/XWindowControl.h"

#include <X11/keysym.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <utility>
#include <vector>

// Batched with the folder's other test files into one compiler run: this
// file's helpers and tests keep to a namespace of their own.
namespace CampaignRoad_e2etest {

namespace {

namespace fs = std::filesystem;
using SteadyClock = std::chrono::steady_clock;
using std::chrono::milliseconds;
using std::chrono::seconds;
using vftest::framePixel;
using vftest::Image;
using vftest::SyntheticRgb;

int eightBit(int v)
{
    return v * 255 / 63;
}

bool shows(const Image& image, int x, int y, SyntheticRgb colour)
{
    return vftest::near(framePixel(image, x, y), eightBit(colour.red), eightBit(colour.green), eightBit(colour.blue), 6);
}

// The share of the pixels of the box (x, y, width, height) of the frame that
// show what the art put there: the label's letters (centred as the art
// centres them) in `ink`, the rest in `face`.
double labelMatch(const Image& image, int x, int y, int width, int height, const std::string& label,
                  SyntheticRgb ink, SyntheticRgb face)
{
    namespace lf = vftest::letterfont;
    const int left = x + (width - lf::width(label)) / 2;
    const int top = y + (height - lf::kGlyphHeight + 1) / 2;
    vftest::RleImage expected = vftest::RleImage::filled(width, height, 0);
    lf::write(expected, left - x, top - y, label, 1);
    int matched = 0;
    for (int row = 0; row < height; ++row)
        for (int column = 0; column < width; ++column)
            if (shows(image, x + column, y + row, expected.at(column, row) ? ink : face)) ++matched;
    return static_cast<double>(matched) / (width * height);
}

// Pixels of the box that show `colour`.
int countColour(const Image& image, int x, int y, int width, int height, SyntheticRgb colour)
{
    int count = 0;
    for (int row = y; row < y + height; ++row)
        for (int column = x; column < x + width; ++column)
            if (shows(image, column, row, colour)) ++count;
    return count;
}

// Ink pixels of `text` in the letter font.
int inkOf(const std::string& text)
{
    int count = 0;
    for (const char c : text)
        for (int row = 0; row < vftest::letterfont::kGlyphHeight; ++row)
            for (int column = 0; column < vftest::letterfont::kGlyphWidth; ++column)
                if (vftest::letterfont::ink(c, column, row)) ++count;
    return count;
}

const SyntheticRgb kLabelInk = vftest::syntheticDialogColour(vftest::kSyntheticLabelColour);
const SyntheticRgb kRoomButton{50, 45, 20};
const SyntheticRgb kRoomSky{20, 40, 60};
const SyntheticRgb kMenuButton = vftest::syntheticGamePaletteColour(vftest::kSyntheticButtonColour);

// A room button's box: rows of 25 pixels from y 30, x 20 to 120, 18 tall.
int buttonTop(int row)
{
    return vftest::kSyntheticCampaignButtonTop + row * vftest::kSyntheticCampaignButtonStep;
}

bool roomButtonShows(const Image& image, int row, const std::string& label)
{
    return labelMatch(image, vftest::kSyntheticCampaignButtonLeft, buttonTop(row), 100, 18, label, kLabelInk,
                      kRoomButton) > 0.97;
}

bool roomSkyShows(const Image& image)
{
    return shows(image, 250, 20, kRoomSky);
}

// The save/load dialog: its panel at (69, 34), 182 x 131 (the second art
// set's, which the room uses, too: the room shows set 0).
constexpr int kDialogLeft = 69;
constexpr int kDialogTop = 34;

bool dialogShows(const Image& image, const std::string& title)
{
    const SyntheticRgb panel = vftest::syntheticDialogColour(vftest::kSyntheticDialogPanelColour);
    return shows(image, kDialogLeft + 5, kDialogTop + 60, panel) &&
           labelMatch(image, kDialogLeft + 35, kDialogTop + 7, 107, 12, title, kLabelInk, panel) > 0.97;
}

// ---- The cockpit's frame over the flight --------------------------------------

// Whether the pixel of the cockpit's frame (its HUD, panel and screens, placed
// as the menus' frames are, whatever the world around them fills) has the
// colour of the game palette's entry.
bool flightPixelIs(const Image& image, int x, int y, uint8_t entry)
{
    int red = 0, green = 0, blue = 0;
    if (!vftest::cockpitart::colour(entry, red, green, blue)) {
        const SyntheticRgb c = vftest::syntheticGamePaletteColour(entry);
        red = c.red, green = c.green, blue = c.blue;
    }
    return vftest::near(framePixel(image, x, y), eightBit(red), eightBit(green), eightBit(blue), 12);
}

// Whether the box (x, y, width, height) of the cockpit's frame holds the
// outline of a rectangle of w x h pixels in the colour of `entry`. The
// top-left corner where it is, or -1, -1.
std::pair<int, int> outlineIn(const Image& image, int x, int y, int width, int height, int w, int h, uint8_t entry)
{
    for (int top = y; top + h <= y + height; ++top)
        for (int left = x; left + w <= x + width; ++left) {
            bool whole = true;
            for (int i = 0; whole && i < w; ++i)
                whole = flightPixelIs(image, left + i, top, entry) && flightPixelIs(image, left + i, top + h - 1, entry);
            for (int i = 0; whole && i < h; ++i)
                whole = flightPixelIs(image, left, top + i, entry) && flightPixelIs(image, left + w - 1, top + i, entry);
            if (whole) return {left, top};
        }
    return {-1, -1};
}

// Pixels of the flight's box (x, y, width, height) in the HUD's ink.
int hudInkIn(const Image& image, int x, int y, int width, int height)
{
    int count = 0;
    for (int row = y; row < y + height; ++row)
        for (int column = x; column < x + width; ++column)
            if (flightPixelIs(image, column, row, vftest::cockpitart::kHudInk)) ++count;
    return count;
}

// Whether the two pictures differ in the HUD's ink anywhere in the box.
bool hudInkDiffers(const Image& a, const Image& b, int x, int y, int width, int height)
{
    for (int row = y; row < y + height; ++row)
        for (int column = x; column < x + width; ++column)
            if (flightPixelIs(a, column, row, vftest::cockpitart::kHudInk) !=
                flightPixelIs(b, column, row, vftest::cockpitart::kHudInk))
                return true;
    return false;
}

// The front view's HUD texts, from its centre: the target's range over its
// closure, the stores' count and name over which the sight's mode.
constexpr int kHudX = vftest::cockpitart::kSmallHudX, kHudY = vftest::cockpitart::kSmallHudY;
constexpr int kTargetTextX = kHudX + vftest::cockpitart::kTargetTextX, kTargetTextY = kHudY + vftest::cockpitart::kTargetTextY;
constexpr int kStoresTextX = kHudX + vftest::cockpitart::kStoresTextX, kStoresTextY = kHudY + vftest::cockpitart::kStoresTextY;

// The dogfight sight's mark of its target, in the HUD's box: a square of 7
// pixels about it, inside a diamond whose tips lie 4 pixels out.
bool dogfightMarkShows(const Image& image)
{
    const uint8_t ink = vftest::cockpitart::kHudInk;
    for (int y = kHudY - 56; y < kHudY + 56; ++y)
        for (int x = kHudX - 66; x < kHudX + 66; ++x) {
            const auto [left, top] = outlineIn(image, x - 3, y - 3, 7, 7, 7, 7, ink);
            if (left < 0) continue;
            if (flightPixelIs(image, x, y - 4, ink) && flightPixelIs(image, x + 4, y, ink) &&
                flightPixelIs(image, x, y + 4, ink) && flightPixelIs(image, x - 4, y, ink))
                return true;
        }
    return false;
}

// The radar page's box about the shown target's contact (9 x 5, the
// cockpit's white), on either screen of the front view's panel.
bool radarMarksATarget(const Image& image)
{
    return outlineIn(image, 0, 100, 320, 100, 9, 5, vftest::cockpitart::kWhite).first >= 0;
}

// What the test does, one input at a time.
struct Input {
    enum Kind { Click, Tap, Hold } kind;
    int x = 0, y = 0;
    unsigned long key = 0;
};
Input click(int x, int y)
{
    return {Input::Click, x, y, 0};
}
Input tap(unsigned long key)
{
    return {Input::Tap, 0, 0, key};
}
Input hold(unsigned long key)
{
    return {Input::Hold, 0, 0, key};
}
std::vector<Input> typed(const std::string& text)
{
    std::vector<Input> keys;
    for (const char c : text)
        keys.push_back(tap(c == '.' ? XK_period : c >= '0' && c <= '9' ? XK_0 + (c - '0') : XK_a + (c - 'a')));
    return keys;
}

// One step of the road: the screen waited for (`ready`), what is checked on
// its picture (`check`, recorded under the step's name), the inputs that
// leave it, and the inputs repeated every few seconds while the step waits
// (a press lost while the game was busy, a page to turn).
struct Step {
    std::string name;
    std::function<bool(const Image&)> ready;
    std::vector<Input> inputs;
    std::vector<Input> nudge = {};
    std::function<void(const Image&)> check = {};
    // When set, the nudge is given only while the picture still shows this.
    std::function<bool(const Image&)> nudgeWhile = {};
};

// Runs `program` through `steps`, keeping a picture of each, then closes its
// window. Returns the process's result; `reached` is the number of steps done.
struct RoadRun {
    vftest::ProcessResult result;
    size_t reached = 0;
    std::map<std::string, SteadyClock::time_point> seenAt;
    // For each line asked to be timed: the audio frames written when the
    // program first said it.
    std::map<std::string, size_t> audioAt;
    // The step the road was stuck at, if it was (then `reached` is past the last).
    std::string stuckAt;
};

// Frames of audio written so far (16-bit stereo).
size_t framesWritten(const fs::path& played)
{
    std::error_code error;
    const auto size = fs::file_size(played, error);
    return error ? 0 : static_cast<size_t>(size / 4);
}

class CampaignRoad : public vftest::SyntheticGameRun {
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(prepare("[Input]\nbindings_file=none\n")); }

    std::string name(const std::string& step) const { return std::string(GetParam()) + "_" + step; }

    void keep(const Image& image, const std::string& step) const
    {
        vftest::keepArtefact(image, "campaign", name(step));
    }

    bool vr() const { return std::string(GetParam()) == "vantorfall_vr"; }

    // What the running program has said so far (its standard output).
    std::string said;
    bool hasSaid(const std::string& line) const { return said.find(line) != std::string::npos; }

    // `timedLines`: lines the program says whose moment is wanted in the
    // captured audio, looked for at every call, not only at a step's look (a
    // loaded machine can spend seconds between looks, on held keys and slow
    // captures).
    RoadRun walk(const std::vector<Step>& steps, const std::string& runName, const fs::path& played,
                 const std::vector<std::string>& timedLines = {})
    {
        server.use();
        vftest::XTestInput input;
        vftest::XWindowControl x(server.display());
        const fs::path bindings = dir / "default_bindings.cfg";
        const fs::path saidFile = dir / (runName + ".out");
        said.clear();
        RoadRun run;
        std::deque<Input> pending;
        int clickStep = 0;
        bool keyDown = false;
        vftest::HeldKeyWatch heldKey;
        Image lastImage;
        SteadyClock::time_point lastLook{}, lastInput{}, lastNudge{};
        vftest::CloseRequest close;
        SteadyClock::time_point stepStarted = SteadyClock::now();

        vftest::ProcessOptions options = vftest::gameRunOptions(dir.path(), server.display());
        options.env["SDL_AUDIODRIVER"] = "disk";
        options.env["SDL_DISKAUDIOFILE"] = played.string();
        if (vr()) {
            // The mirror window's diagnostics sit, folded, in the bar right
            // of the frame's picture, where a player may have put them: the
            // picture's art stays in view.
            dir.write("imgui.ini", std::string("[Window][VR Timing Debug]\nPos=1690,1000\nSize=220,300\nCollapsed=1\n"));
            options.env["XR_RUNTIME_JSON"] = vftest::xrRuntimeJson().string();
            options.env["VFXRT_SCENARIO"] =
                dir.write("xr/scenario.txt", std::string("views=640x480,640x480\nreadBackImages=0\ncompareEyesEvery=10\n"))
                    .string();
            options.env["VFXRT_LOG"] = (dir / "xr" / (runName + ".log")).string();
        }
        options.timeout = seconds(600);
        options.whileRunning = [&](int pid) {
            // Once asked to close, the program has 10 s to end.
            if (close.sent()) return close.step(x, 0, pid, SteadyClock::now());
            if (!fs::exists(bindings)) return true;
            const unsigned long window = x.findWindowOfProcess(pid);
            if (!window) return true;
            const SteadyClock::time_point now = SteadyClock::now();
            if (run.audioAt.size() < timedLines.size()) {
                const std::string soFar = vftest::readWholeFile(saidFile);
                for (const std::string& line : timedLines)
                    if (!run.audioAt.count(line) && soFar.find(line) != std::string::npos)
                        run.audioAt[line] = framesWritten(played);
            }
            // A held key is let go once the game has seen it.
            if (keyDown && now - lastInput > milliseconds(150) && !heldKey.mayLetGo(x, window, now - lastInput))
                return true;
            // One input every 150 ms: a tap, a held key's release, a click's step.
            if (!pending.empty() && now - lastInput > milliseconds(150)) {
                lastInput = now;
                const Input& next = pending.front();
                if (next.kind == Input::Click) {
                    if (input.clickFramePointStep(clickStep, window, next.x, next.y, &heldKey, &x)) {
                        clickStep = 0;
                        pending.pop_front();
                    }
                } else if (next.kind == Input::Tap) {
                    input.tap(next.key);
                    pending.pop_front();
                } else if (!keyDown) {
                    // Keys read from the key state once a frame are held over a few frames.
                    input.key(next.key, true);
                    keyDown = true;
                    heldKey.pressed(x.capture(window));
                } else {
                    input.key(next.key, false);
                    keyDown = false;
                    pending.pop_front();
                }
                return true;
            }
            if (!pending.empty()) return true;
            if (run.reached >= steps.size()) {
                return close.step(x, window, pid, now);
            }
            // A look five times a second spares the two cores the game needs.
            if (now - lastLook < milliseconds(200)) return true;
            lastLook = now;
            said = vftest::readWholeFile(saidFile);
            const Image image = x.capture(window);
            if (image.empty()) return true;
            lastImage = image;
            const Step& step = steps[run.reached];
            if (step.ready(image)) {
                keep(image, runName + "_" + std::to_string(run.reached + 1) + "_" + step.name);
                if (step.check) step.check(image);
                run.seenAt[step.name] = now;
                pending.assign(step.inputs.begin(), step.inputs.end());
                ++run.reached;
                stepStarted = now;
                lastNudge = now;
            } else if (!step.nudge.empty() && now - lastNudge > seconds(3) &&
                       (!step.nudgeWhile || step.nudgeWhile(image))) {
                pending.assign(step.nudge.begin(), step.nudge.end());
                lastNudge = now;
            } else if (now - stepStarted > seconds(180)) {
                // Stuck: the checks below say where; the program is closed.
                keep(image, runName + "_stuck_at_" + step.name);
                run.stuckAt = step.name;
                run.reached = steps.size() + 1;
                close.step(x, window, pid, now);
            }
            return true;
        };
        run.result = vftest::runGameSaying(vftest::programPath(GetParam()), options, saidFile);
        // The killed program's exit code fails the checks; this says why.
        if (close.unanswered()) run.result.err += "\n" + close.describe() + "\n";
        keep(lastImage, runName + "_last");
        return run;
    }

    // The career in a save file, read by the game's own reader.
    struct Career {
        std::string callSign;
        int savedMission = -1;
        int32_t cash = 0;
        int32_t groundKills = 0;
        size_t pilots = 0;  // the pilots the kill board lists
    };
    static Career readSave(const fs::path& folder, const std::string& file)
    {
        const fs::path before = fs::current_path();
        fs::current_path(folder);
        GameState& state = *GameState::instance();
        state.resetState();
        const bool loaded = state.loadGame(file);
        fs::current_path(before);
        EXPECT_TRUE(loaded) << file;
        return {state.callSign, state.savedMission, state.cash, state.playerGroundKills, state.pilotTallies.size()};
    }
};

std::vector<uint8_t> bytesOf(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

constexpr double kRate = 44100;
constexpr size_t kWindow = 2205;  // 50 ms

// Seconds of the frames [from, to) that sound at the pitch of `key` (within
// 1%), in windows of 50 ms loud enough to measure.
double secondsAtKey(const std::vector<int16_t>& samples, size_t from, size_t to, int key)
{
    const double expected = vftest::keyHertz(key);
    double total = 0;
    to = std::min(to, samples.size() / 2);
    for (size_t first = from; first + kWindow <= to; first += kWindow) {
        const vftest::AudioView window{samples.data() + 2 * first, kWindow, 2, 0};
        if (vftest::rms(window) < 500) continue;
        const double hz = vftest::zeroCrossingFrequency(window, kRate);
        if (hz > expected * 0.99 && hz < expected * 1.01) total += kWindow / kRate;
    }
    return total;
}

// Seconds of the frames [from, to) in windows of 100 ms where a tone of `hz`
// holds a good share of what is heard, whatever else plays with it.
double secondsWithTone(const std::vector<int16_t>& samples, size_t from, size_t to, double hz)
{
    constexpr size_t kToneWindow = 4410;
    double total = 0;
    to = std::min(to, samples.size() / 2);
    for (size_t first = from; first + kToneWindow <= to; first += kToneWindow) {
        const vftest::AudioView window{samples.data() + 2 * first, kToneWindow, 2, 0};
        if (vftest::rms(window) < 300) continue;
        if (vftest::toneShare(window, kRate, hz) > 0.15) total += kToneWindow / kRate;
    }
    return total;
}

TEST_P(CampaignRoad, ANewCareerFliesItsFirstMissionMovesOnIsSavedAndLoadedBack)
{
    std::map<std::string, bool> seen;  // the checks of each picture
    const auto menuShows = [](const Image& image) { return vftest::showsSyntheticMenu(image); };
    // Escape skips the intro, and is given again only while the intro shows.
    const auto introShows = [](const Image& image) { return vftest::showsSyntheticIntro(image); };
    const SyntheticRgb board = vftest::syntheticRegisterColour(vftest::kSyntheticRegisterBoardColour);
    const SyntheticRgb field = vftest::syntheticRegisterColour(vftest::kSyntheticRegisterFieldColour);
    const SyntheticRgb nameInk = vftest::syntheticRegisterColour(vftest::kSyntheticRegisterInkColour);
    const auto registrationShows = [&](const Image& image) {
        return shows(image, 20, 180, board) &&
               labelMatch(image, 0, 30, 320, 10, "PILOT REGISTRATION", vftest::syntheticRegisterColour(5), board) > 0.97;
    };
    // Each name's letters in its field (the small font's), in the ink the
    // screen writes with: the names' row above the call sign's.
    const auto namesShow = [&](const Image& image) {
        using vftest::letterfont::smallInkCount;
        return countColour(image, 85, 97, 66, 7, nameInk) >= smallInkCount("ann") * 9 / 10 &&
               countColour(image, 169, 97, 66, 7, nameInk) >= smallInkCount("lee") * 9 / 10 &&
               countColour(image, 119, 104, 66, 8, nameInk) >= smallInkCount("ace") * 9 / 10 &&
               shows(image, 150, 100, field);
    };
    const auto roomShows = [&](const Image& image) { return roomSkyShows(image) && roomButtonShows(image, 0, "BRIEFING"); };
    const auto loadoutShows = [&](const Image& image) {
        return roomSkyShows(image) && roomButtonShows(image, 4, "TAKE OFF") && roomButtonShows(image, 5, "TAKE OFF");
    };
    const fs::path played = dir / "played.raw";
    // The front view: the cockpit's left screen, which names the keys of
    // the pages it shows, amber on black (none in the chase view; the
    // first page shown goes to the right screen).
    const auto cockpitShows = [&](const Image& image) {
        const SyntheticRgb amber{63, 46, 8}, black{2, 2, 3};
        const auto hint = [&](int row, const std::string& words) {
            return labelMatch(image, 12, 119 + 12 * row, vftest::letterfont::width(words), 7, words, amber, black) > 0.97;
        };
        return hint(0, "D  DAMAGE") && hint(1, "C  RADIO");
    };
    // The flight's picture: no screen of the front end, and the ground
    // below the horizon textured in the checker of the area's two textures
    // (two colours, each a good part of the lower half, most of it together);
    // in the front view, whose panel fills the lower half, the ground seen
    // between the horizon (a little above the middle while the aircraft
    // flies level, as it does from the start) and the panel.
    const auto flightShows = [&](const Image& image) {
        if (roomSkyShows(image) || vftest::showsSyntheticMenu(image)) return false;
        const bool front = cockpitShows(image);
        std::map<std::array<uint8_t, 3>, int> colours;
        int samples = 0;
        for (int y = front ? 66 : 110; y < (front ? 100 : 200); y += 3)
            for (int x = 0; x < 320; x += 3) {
                // Shading and fog give each texture a few nearby shades
                // over distant ground: colours count by their upper bits.
                const Image::Pixel p = framePixel(image, x, y);
                ++colours[{static_cast<uint8_t>(p[0] >> 5), static_cast<uint8_t>(p[1] >> 5),
                           static_cast<uint8_t>(p[2] >> 5)}];
                ++samples;
            }
        std::vector<int> counts;
        for (const auto& [colour, count] : colours) counts.push_back(count);
        std::sort(counts.rbegin(), counts.rend());
        return counts.size() >= 2 && counts[1] * 10 >= samples && (counts[0] + counts[1]) * 10 >= samples * 6;
    };
    Image firstFlight;
    // The front view before any target was picked, and before the gun fired.
    Image untargeted, beforeTheShot;
    const std::string enemyTarget = std::string("Target ") + vftest::kSyntheticEnemyName;
    size_t killSaidAt = 0;  // what the program had said by the kill
    SteadyClock::time_point flightSeenAt{};
    size_t firedAt = 0, killedAt = 0;  // frames of audio written by then
    // Whether the pictures have not changed for two seconds: a paused flight.
    Image stillPicture;
    SteadyClock::time_point stillSince{};
    const auto stillForTwoSeconds = [&](const Image& image) {
        if (image.rgba != stillPicture.rgba) {
            stillPicture = image;
            stillSince = SteadyClock::now();
            return false;
        }
        return SteadyClock::now() - stillSince > seconds(2);
    };
    size_t flightFrom = 0, flightTo = 0;
    size_t xrFrom = 0, xrTo = 0;  // lines of the headset's log
    const fs::path xrLog = dir / "xr" / "first.log";
    const auto xrLines = [&] {
        std::ifstream log(xrLog);
        size_t lines = 0;
        for (std::string line; std::getline(log, line);) ++lines;
        return lines;
    };
    // Pixels near the 8-bit colour in the box (x, y, width, height) of the
    // flight's picture, which fills the window: counted on a grid of 320 x
    // 200 over it.
    const auto near8 = [](const Image& image, int x, int y, int width, int height, int r, int g, int b, int tolerance) {
        int count = 0;
        for (int row = y; row < y + height; ++row)
            for (int column = x; column < x + width; ++column)
                if (vftest::near(image.at((2 * column + 1) * image.width / 640, (2 * row + 1) * image.height / 400), r, g,
                                 b, tolerance))
                    ++count;
        return count;
    };
    // The chase view: the player's plane, its olive body, over the middle of
    // the frame, just above the horizon.
    const auto planeShows = [&](const Image& image) { return near8(image, 120, 25, 80, 40, 98, 87, 10, 14) >= 300; };
    const SyntheticRgb result{20, 20, 40};
    const auto resultShows = [&](const Image& image) {
        return shows(image, 20, 20, result) && labelMatch(image, 0, 30, 320, 10, "MISSION OVER", {63, 50, 0}, result) > 0.97;
    };
    const fs::path saved = dir / "ROAD.SAV";
    const int saveY = buttonTop(4) + 9;
    std::vector<Input> names = typed("ann");
    names.push_back(hold(XK_Tab));
    for (const Input& key : typed("lee")) names.push_back(key);
    names.push_back(hold(XK_Tab));
    for (const Input& key : typed("ace")) names.push_back(key);
    const auto saveAs = [](const std::string& file) {
        std::vector<Input> inputs = typed(file);
        inputs.push_back(click(kDialogLeft + 54 + 37, kDialogTop + 97 + 6));
        return inputs;
    };

    std::vector<Step> firstRun = {
        {"menu", menuShows, {click(150, 76)}, {tap(XK_Escape)},
         [&](const Image& image) {
             // Each button carries its label, dark on the button's face.
             const int ys[5] = {35, 52, 69, 86, 103};
             bool labelled = true;
             for (int i = 0; i < 5; ++i)
                 labelled = labelled && labelMatch(image, 55, ys[i], 211, 15, vftest::kSyntheticMenuLabels[i], kLabelInk,
                                                   kMenuButton) > 0.97;
             seen["menu labels"] = labelled;
         },
         introShows},
        {"registration", registrationShows, names},
        // Return pressed again while the registration still shows (a press
        // lost on a loaded machine).
        {"names", namesShow, {hold(XK_Return)}},
        {"room", roomShows, {click(70, buttonTop(0) + 9)}, {hold(XK_Return)},
         [&](const Image& image) {
             const char* labels[6] = {"BRIEFING", "LEDGER", "KILL BOARD", "CATALOGUE", "SAVE", "LOAD"};
             bool labelled = true;
             for (int row = 0; row < 6; ++row) labelled = labelled && roomButtonShows(image, row, labels[row]);
             seen["room labels"] = labelled;
         },
         registrationShows},
        // The room fades out and the conversation takes the screen (BRIEFING
        // clicked again while the room still shows, its sky and LEDGER: a
        // click lost on a loaded machine leaves the pointer hiding BRIEFING's
        // label); the yes side of its choice is clicked until the loadout
        // opens.
        {"conversation",
         [&](const Image& image) { return !roomSkyShows(image) && !vftest::black(framePixel(image, 160, 100)); }, {},
         {click(70, buttonTop(0) + 9)}, {},
         [&](const Image& image) { return roomSkyShows(image) && roomButtonShows(image, 1, "LEDGER"); }},
        // Its choice: the wing's room carries YES and NO under its halves.
        {"choice",
         [&](const Image& image) {
             return labelMatch(image, 0, 120, 100, 10, "YES", {63, 63, 0}, {5, 5, 5}) > 0.97 &&
                    labelMatch(image, 220, 120, 100, 10, "NO", {63, 63, 0}, {5, 5, 5}) > 0.97;
         },
         {}},
        // The loadout offers the career's two heat seekers; a click on the
        // AIM-9M hangs a pair on the first station, whose picture shows.
        {"loadout", loadoutShows, {click(70, buttonTop(0) + 9)}, {click(60, 150)},
         [&](const Image& image) {
             seen["the loadout offers the missiles"] =
                 roomButtonShows(image, 0, "AIM9M") && roomButtonShows(image, 1, "AIM9J");
             seen["nothing mounted at first"] = !roomButtonShows(image, 2, "AIM9M ON 1");
         }},
        {"mounted", [&](const Image& image) { return loadoutShows(image) && roomButtonShows(image, 2, "AIM9M ON 1"); },
         {click(70, buttonTop(4) + 9)}, {click(70, buttonTop(0) + 9)}, {},
         [&](const Image& image) { return loadoutShows(image) && !roomButtonShows(image, 2, "AIM9M ON 1"); }},
        // The chase view (its camera follows the flying plane), then, paused
        // (nothing moves, the commands still act), the front view's
        // cockpit; the target key goes through what is near until it says
        // the tank, and the flight goes on.
        // The throttle pushed up (it starts full), the stick left level.
        {"flight", flightShows, {hold(XK_equal), hold(XK_F2)}, {},
         [&](const Image& image) {
             flightSeenAt = SteadyClock::now();
             flightFrom = framesWritten(played);
             xrFrom = xrLines();
             firstFlight = image;
         }},
        {"chase view", planeShows, {hold(XK_p), hold(XK_F1)}, {hold(XK_F2)},
         [&](const Image& image) { seen["no cockpit in the chase view"] = !cockpitShows(image); }},
        {"cockpit", cockpitShows, {hold(XK_t)}, {hold(XK_F1)},
         [&](const Image& image) {
             seen["no plane in the front view"] = !planeShows(image);
             seen["nothing marked before the target key"] = !dogfightMarkShows(image) && !radarMarksATarget(image);
             untargeted = image;
         }},
        // The tank chosen, the gun (the career's "20MM", on whatever the
        // loadout) fires at it, the flight still paused, until the program
        // says so; the HUD counts the rounds fired. Then the flight goes on.
        {"target", [&](const Image&) { return hasSaid("Target SYNTANK"); }, {hold(XK_space)}, {hold(XK_t)},
         [&](const Image& image) { beforeTheShot = image; }},
        {"gun", [&](const Image&) { return hasSaid("Fired 20MM at SYNTANK"); }, {hold(XK_w)}, {hold(XK_space)},
         [&](const Image& image) {
             seen["the gun fired from the front view"] = cockpitShows(image);
             seen["the HUD counts the rounds fired"] =
                 !beforeTheShot.empty() && hudInkDiffers(image, beforeTheShot, kStoresTextX, kStoresTextY, 46, 8);
         }},
        // The weapon key goes from the gun to the pair the loadout hung on,
        // the space bar fires one at the tank, the flight goes on and the
        // missile destroys the tank, a kill the program credits to the player.
        {"missile chosen", [&](const Image&) { return hasSaid("Weapon SWINDERM, HUD SRM"); }, {hold(XK_space)},
         {hold(XK_w)}},
        {"missile", [&](const Image&) { return hasSaid("Fired SWINDERM at "); }, {hold(XK_p)}, {hold(XK_space)},
         [&](const Image& image) {
             seen["the missile fired from the front view"] = cockpitShows(image);
         }},
        // P is pressed again if the picture stands still (a press lost on
        // a loaded machine leaves the flight paused, the missile with it).
        // Then the flight is paused again and the target key pressed.
        {"kill", [&](const Image&) { return hasSaid("Kill credited to PLAYER"); }, {hold(XK_p), hold(XK_t)},
         {hold(XK_p)},
         [&](const Image& image) {
             seen["the kill seen from the front view"] = cockpitShows(image) && flightShows(image);
             killSaidAt = said.size();
         },
         stillForTwoSeconds},
        // The target key, pressed until it picks the enemy's fighter (high
        // ahead, still far): the missile's sight boxes it on the HUD, which
        // gives its range and closure; the radar key shows the radar's page,
        // which boxes it (its range put up a step, to 20 km), too. Then the
        // flight goes on.
        {"enemy marked",
         [&](const Image& image) {
             return said.find(enemyTarget, killSaidAt) != std::string::npos &&
                    outlineIn(image, kHudX - 70, kHudY - 60, 140, 120, 11, 11, vftest::cockpitart::kHudInk).first >= 0;
         },
         {hold(XK_r), hold(XK_bracketright)}, {hold(XK_t)},
         [&](const Image& image) {
             // The closure's row, under the range's.
             seen["the HUD gives the enemy's range and closure"] =
                 hudInkIn(image, kTargetTextX, kTargetTextY + 9, 40, 8) -
                         hudInkIn(untargeted, kTargetTextX, kTargetTextY + 9, 40, 8) >=
                     inkOf("C0.00") * 8 / 10 &&
                 hudInkDiffers(image, untargeted, kTargetTextX, kTargetTextY, 40, 8);
         },
         [&](const Image&) { return said.find(enemyTarget, killSaidAt) == std::string::npos; }},
        {"enemy on the radar", radarMarksATarget, {hold(XK_p)}},
        // Some seconds of flight, heard, then the win key.
        {"flight later",
         [&](const Image& image) {
             // The aircraft flies on: the world moves under it.
             return flightShows(image) && SteadyClock::now() - flightSeenAt > seconds(8) && image.rgba != firstFlight.rgba;
         },
         {hold(XK_F10)}, {}, [&](const Image&) {
             flightTo = framesWritten(played);
             xrTo = xrLines();
         }},
        // A click turns the result page to the tally page, another leaves it.
        // The win key pressed again while the flight still shows (a press
        // lost on a loaded machine).
        {"results", resultShows, {click(160, 100)}, {hold(XK_F10)}, {}, flightShows},
        {"next room", roomShows, {click(70, saveY)}, {click(160, 100)}},
        {"save dialog", [](const Image& image) { return dialogShows(image, "SAVE CAREER"); }, saveAs("road.sav")},
        {"saved", [&](const Image& image) { return fs::exists(saved) && roomShows(image); }, {}},
    };
    {
        // On a loaded machine the TAKE OFF click can be lost while the pointer
        // travels: clicked again as long as the loadout still shows (its
        // sky and second TAKE OFF: the pointer left on the first hides its
        // label).
        const auto flight = std::find_if(firstRun.begin(), firstRun.end(), [](const Step& s) { return s.name == "flight"; });
        flight->nudge = {click(70, buttonTop(4) + 9)};
        flight->nudgeWhile = [&](const Image& image) {
            return roomSkyShows(image) && roomButtonShows(image, 5, "TAKE OFF");
        };
    }
    if (vr()) {
        // The mirror window shows an eye's picture of the 3D cockpit in the
        // headset's own colours, which the view checks above do not know:
        // there the flight pauses and targets at once.
        const auto chase = std::find_if(firstRun.begin(), firstRun.end(), [](const Step& s) { return s.name == "chase view"; });
        chase[-1].inputs = {hold(XK_equal), hold(XK_p), hold(XK_t)};
        firstRun.erase(chase, chase + 2);
        const auto kill = std::find_if(firstRun.begin(), firstRun.end(), [](const Step& s) { return s.name == "kill"; });
        kill->inputs = {};
        firstRun.erase(kill + 1, kill + 3);
    }
    const std::string fired = "Fired SWINDERM at ", killed = "Kill credited to PLAYER";
    const RoadRun first = walk(firstRun, "first", played, {fired, killed});
    firedAt = first.audioAt.count(fired) ? first.audioAt.at(fired) : 0;
    killedAt = first.audioAt.count(killed) ? first.audioAt.at(killed) : 0;
    ASSERT_FALSE(first.result.timedOut) << first.result.out << first.result.err;
    EXPECT_EQ(first.reached, firstRun.size()) << "stuck at "
                                               << (first.reached < firstRun.size() ? firstRun[first.reached].name
                                                                                   : first.stuckAt)
                                               << "\n" << first.result.out;
    EXPECT_EQ(first.result.exitCode, 0) << first.result.out << first.result.err;
    if (vr()) {
        // The headset got the game's frames all along: a line per submitted frame.
        std::ifstream frames(dir / "xr" / "first.log");
        size_t submitted = 0;
        for (std::string line; std::getline(frames, line);) submitted += line.rfind("frame time=", 0) == 0;
        EXPECT_GT(submitted, 300u);
    }
    EXPECT_TRUE(seen["menu labels"]);
    EXPECT_TRUE(seen["room labels"]);
    // The flight's music: its tune's note, heard for most of the flight.
    const std::vector<int16_t> samples = vftest::readRawSamples(played);
    const double flightSeconds = static_cast<double>(flightTo - flightFrom) / kRate;
    const double musicHeard = secondsAtKey(samples, flightFrom, flightTo, vftest::kSyntheticFlightTuneKey);
    EXPECT_GT(musicHeard, flightSeconds / 3) << "of " << flightSeconds << " s of flight";
    // The weapons heard: the missile's launch (its 625 Hz clip) as it
    // leaves, the explosion (its 143 Hz clip) as it hits the tank.
    EXPECT_TRUE(seen["the loadout offers the missiles"]);
    EXPECT_TRUE(seen["nothing mounted at first"]);
    EXPECT_NE(first.result.out.find("Fired SWINDERM at SYNTANK"), std::string::npos) << first.result.out;
    // The tank's kill, and any other ground object the missile or the
    // rounds took with it (the map parks a tank of its own in the field).
    const vftest::CreditedKills kills = vftest::lastCreditedKills(first.result.out);
    EXPECT_EQ(kills.air, 0) << first.result.out;
    EXPECT_GE(kills.ground, 1) << first.result.out;
    EXPECT_GT(firedAt, 0u);
    EXPECT_GT(killedAt, firedAt);
    const size_t slack = static_cast<size_t>(2 * kRate);
    std::printf("missile heard %.1f s, explosion heard %.1f s, missile before launch %.1f s\n",
                secondsWithTone(samples, firedAt > slack ? firedAt - slack : 0, firedAt + slack, 625.0),
                secondsWithTone(samples, killedAt > slack ? killedAt - slack : 0, killedAt + slack, 10000.0 / 70),
                secondsWithTone(samples, flightFrom, firedAt > slack ? firedAt - slack : 0, 625.0));
    EXPECT_GT(secondsWithTone(samples, firedAt > slack ? firedAt - slack : 0, firedAt + slack, 625.0), 0.2)
        << "the missile's launch is not heard";
    EXPECT_EQ(secondsWithTone(samples, flightFrom, firedAt > slack ? firedAt - slack : 0, 625.0), 0.0)
        << "a missile was heard before one left";
    EXPECT_GT(secondsWithTone(samples, killedAt > slack ? killedAt - slack : 0, killedAt + slack, 10000.0 / 70), 0.1)
        << "the tank's explosion is not heard";
    EXPECT_EQ(first.result.out.find("The aircraft crashed"), std::string::npos) << "the flight was survived";
    if (!vr()) {
        EXPECT_TRUE(seen["nothing marked before the target key"]);
        EXPECT_TRUE(seen["the HUD gives the enemy's range and closure"]);
        EXPECT_TRUE(seen["the HUD counts the rounds fired"]);
        EXPECT_TRUE(seen["no cockpit in the chase view"]);
        EXPECT_TRUE(seen["no plane in the front view"]);
        EXPECT_TRUE(seen["the gun fired from the front view"]);
        EXPECT_TRUE(seen["the missile fired from the front view"]);
        EXPECT_TRUE(seen["the kill seen from the front view"]);
    }
    if (vr()) {
        // The flight drawn for each eye: the two eyes' images differ.
        std::ifstream log(xrLog);
        size_t line = 0, compared = 0, apart = 0;
        for (std::string text; std::getline(log, text); ++line) {
            const size_t at = text.find(" eyes differ=");
            if (line < xrFrom || line >= xrTo || at == std::string::npos) continue;
            long differ = 0, all = 0;
            if (std::sscanf(text.c_str() + at, " eyes differ=%ld of %ld", &differ, &all) != 2 || all == 0) continue;
            ++compared;
            if (differ * 50 > all) ++apart;
        }
        std::printf("eyes compared %zu, apart %zu\n", compared, apart);
        // Every tenth frame is compared; a loaded machine draws few frames
        // in the flight's seconds, so a handful of comparisons must do.
        EXPECT_GE(compared, 3u);
        EXPECT_GT(apart * 10, compared * 9) << apart << " of " << compared;
    }
    for (const char* unexpected : {"TKGameFlow:", "ID Sprite not found", "Unkown opcode", "not found"})
        EXPECT_EQ(first.result.out.find(unexpected), std::string::npos) << unexpected << "\n" << first.result.out;

    // The career as saved: the pilot's names, the next mission, both payments.
    ASSERT_TRUE(fs::exists(saved));
    size_t pilots = 0;
    {
        const Career career = readSave(dir.path(), "ROAD.SAV");
        pilots = career.pilots;
        EXPECT_GE(career.pilots, 1u) << "the player's tally is in the career";
        EXPECT_EQ(career.callSign, "ace");
        EXPECT_EQ(career.savedMission, 1);
        EXPECT_GE(career.cash, 1300000);
        EXPECT_EQ(career.groundKills, kills.ground) << "the flight's kills are the career's";
    }

    // Started again: LOAD GAME lists the save; picked and loaded, the career
    // is back in its room, and saved again it is the same career.
    const fs::path again = dir / "AGAIN.SAV";
    // The training menu on the way: its strip's labelled buttons, EXIT back.
    const SyntheticRgb trainingButton{30, 34, 44};
    const auto trainingShows = [&](const Image& image) {
        return labelMatch(image, 22, 159, 130, 15, "START TRAINING", {63, 63, 63}, trainingButton) > 0.97 &&
               labelMatch(image, 161, 173, 60, 15, "EXIT", {63, 63, 63}, trainingButton) > 0.97 &&
               shows(image, 160, 100, {8, 14, 30});
    };
    // The kill board: its title on the frame, the pilot's call sign on the
    // paper in the board's wide letters.
    const auto killBoardShows = [&](const Image& image) {
        return labelMatch(image, 0, 12, 320, 10, "KILL BOARD", {63, 52, 12}, {18, 12, 6}) > 0.97 &&
               countColour(image, 78, 64, 40, 9, {2, 2, 2}) >= 2 * inkOf("ACE") * 9 / 10;
    };
    size_t boardRows = 0;  // the kill board's rows of pilots
    const std::vector<Step> secondRun = {
        {"menu", menuShows, {click(150, 93)}, {tap(XK_Escape)}, {}, introShows},
        {"training", trainingShows, {click(190, 180)}},
        {"menu again", menuShows, {click(150, 59)}},
        {"load dialog",
         [&](const Image& image) {
             return dialogShows(image, "LOAD CAREER") &&
                    countColour(image, kDialogLeft + 34, kDialogTop + 41, 60, 8, kLabelInk) >=
                        vftest::letterfont::smallInkCount("ROAD.SAV") / 2;
         },
         {click(kDialogLeft + 70, kDialogTop + 44), click(kDialogLeft + 54 + 37, kDialogTop + 97 + 6)},
         // LOAD GAME clicked again while the menu still shows (a click lost
         // on a loaded machine).
         {click(150, 59)}, {}, menuShows},
        {"loaded room", roomShows, {click(70, buttonTop(2) + 9)}},
        // KILL BOARD clicked again while the room still shows (a click whose
        // last pointer move was lost on a loaded machine lands left of it).
        {"kill board", killBoardShows, {click(160, 100)}, {click(70, buttonTop(2) + 9)},
         [&](const Image& image) {
             // A row a pilot, 12 pixels apart: the call sign, then the ground
             // and air kills in their columns, in the board's wide letters;
             // the player's first, with the kills of the flight.
             const SyntheticRgb ink{2, 2, 2};
             const auto number = [&](int x, int row, const std::string& digits) {
                 return countColour(image, x, 64 + 12 * row, 28, 9, ink) >= 2 * inkOf(digits) * 9 / 10;
             };
             // A row holds at least a digit in each column.
             std::string fewest = "0";
             for (char digit = '1'; digit <= '9'; ++digit)
                 if (inkOf(std::string(1, digit)) < inkOf(fewest)) fewest = std::string(1, digit);
             while (boardRows < 12 && number(208, static_cast<int>(boardRows), fewest) &&
                    number(238, static_cast<int>(boardRows), fewest))
                 ++boardRows;
             seen["the player's kills on the board"] =
                 kills.ground > 0 && number(208, 0, std::to_string(kills.ground)) && number(238, 0, "0");
         },
         roomShows},
        {"room after the board", roomShows, {click(70, saveY)}},
        {"save dialog", [](const Image& image) { return dialogShows(image, "SAVE CAREER"); }, saveAs("again.sav")},
        {"saved", [&](const Image& image) { return fs::exists(again) && roomShows(image); }, {}},
    };
    const RoadRun second = walk(secondRun, "second", dir / "played2.raw");
    ASSERT_FALSE(second.result.timedOut) << second.result.out << second.result.err;
    EXPECT_EQ(second.reached, secondRun.size())
        << "stuck at " << (second.reached < secondRun.size() ? secondRun[second.reached].name : second.stuckAt) << "\n"
        << second.result.out;
    EXPECT_EQ(second.result.exitCode, 0) << second.result.out << second.result.err;
    EXPECT_TRUE(seen["the player's kills on the board"]);
    EXPECT_EQ(boardRows, pilots) << "the kill board lists the career's pilots";
    ASSERT_TRUE(fs::exists(again));
    EXPECT_EQ(bytesOf(again), bytesOf(saved)) << "the loaded career differs from the saved one";
}

// A career saved in the room of its second mission (written by the game's
// own save code) is loaded, its briefing flies the second flight, the pilot
// ejects and ends the flight: the wing's pilot says what the new plane
// costs in place of the result pages, and the career moves on to the room
// of its last mission, the plane's price taken from its pay.
TEST_P(CampaignRoad, TheSecondFlightEndsInAnEjectionWhichCostsTheCareerItsPay)
{
    constexpr int32_t kCash = 1300000;
    {
        const fs::path before = fs::current_path();
        fs::current_path(dir.path());
        GameState& state = *GameState::instance();
        state.resetState();
        state.firstName = "ann";
        state.lastName = "lee";
        state.callSign = "ace";
        state.cash = kCash;
        state.savedMission = 1;
        state.savedScene = 40;
        const bool saved = state.saveGame("ROAD.SAV");
        fs::current_path(before);
        ASSERT_TRUE(saved);
    }
    const auto menuShows = [](const Image& image) { return vftest::showsSyntheticMenu(image); };
    // Escape skips the intro, and is given again only while the intro shows.
    const auto introShows = [](const Image& image) { return vftest::showsSyntheticIntro(image); };
    const auto roomShows = [&](const Image& image) { return roomSkyShows(image) && roomButtonShows(image, 0, "BRIEFING"); };
    const auto flightShows = [&](const Image& image) {
        return !roomSkyShows(image) && !vftest::showsSyntheticMenu(image) && !vftest::black(framePixel(image, 160, 60));
    };
    SteadyClock::time_point flightSeenAt{};
    // The wing's room (its dark ground) and the pilot's words in the text colour.
    const auto ejectionTalkShows = [&](const Image& image) {
        return shows(image, 20, 60, {5, 5, 5}) && countColour(image, 0, 158, 320, 9, {63, 63, 0}) > 100;
    };
    const fs::path after = dir / "AFTER.SAV";
    const std::vector<Step> steps = {
        {"menu", menuShows, {click(150, 59)}, {tap(XK_Escape)}, {}, introShows},
        {"load dialog", [](const Image& image) { return dialogShows(image, "LOAD CAREER"); },
         {click(kDialogLeft + 70, kDialogTop + 44), click(kDialogLeft + 54 + 37, kDialogTop + 97 + 6)},
         {click(150, 59)}, {}, menuShows},
        {"second room", roomShows, {click(70, buttonTop(0) + 9)}},
        {"choice",
         [&](const Image& image) {
             return labelMatch(image, 0, 120, 100, 10, "YES", {63, 63, 0}, {5, 5, 5}) > 0.97;
         },
         {}},
        {"loadout", [&](const Image& image) { return roomSkyShows(image) && roomButtonShows(image, 4, "TAKE OFF"); },
         {click(70, buttonTop(4) + 9)}, {click(60, 150)}},
        // TAKE OFF clicked again while the loadout still shows (a click lost
        // on a loaded machine).
        {"second flight", flightShows, {}, {click(70, buttonTop(4) + 9)},
         [&](const Image&) { flightSeenAt = SteadyClock::now(); },
         [&](const Image& image) { return roomSkyShows(image) && roomButtonShows(image, 4, "TAKE OFF"); }},
        // A few seconds in, the pilot ejects, then ends the flight. The
        // flight is ended only once the game has said the pilot is out: an
        // Escape after a press it missed would end a plain flight. E is
        // pressed again while the flight goes on without an ejection.
        {"ejecting", [&](const Image& image) { return flightShows(image) && SteadyClock::now() - flightSeenAt > seconds(4); },
         {hold(XK_e)}},
        {"ejected", [&](const Image& image) { return flightShows(image) && hasSaid("Pilot ejected"); },
         {hold(XK_Escape)}, {hold(XK_e)},
         {}, [&](const Image& image) { return flightShows(image) && !hasSaid("Pilot ejected"); }},
        {"ejection talk", ejectionTalkShows, {}},
        {"last room", roomShows, {click(70, buttonTop(4) + 9)}, {click(160, 100)}},
        {"save dialog", [](const Image& image) { return dialogShows(image, "SAVE CAREER"); },
         [] {
             std::vector<Input> inputs = typed("after.sav");
             inputs.push_back(click(kDialogLeft + 54 + 37, kDialogTop + 97 + 6));
             return inputs;
         }()},
        {"saved", [&](const Image& image) { return fs::exists(after) && roomShows(image); }, {}},
    };
    const RoadRun run = walk(steps, "ejection", dir / "played.raw");
    ASSERT_FALSE(run.result.timedOut) << run.result.out << run.result.err;
    EXPECT_EQ(run.reached, steps.size()) << "stuck at " << (run.reached < steps.size() ? steps[run.reached].name : run.stuckAt)
                                         << "\n" << run.result.out;
    EXPECT_EQ(run.result.exitCode, 0) << run.result.out << run.result.err;
    ASSERT_TRUE(fs::exists(after));
    const Career career = readSave(dir.path(), "AFTER.SAV");
    EXPECT_EQ(career.savedMission, 2);
    // The new plane's 500 000 taken, the last mission's 500 000 paid.
    EXPECT_EQ(career.cash, kCash);
}

INSTANTIATE_TEST_SUITE_P(Builds, CampaignRoad, ::testing::Values("vantorfall", "vantorfall_vr"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return std::string(info.param) == "vantorfall" ? std::string("Desktop")
                                                                            : std::string("Vr");
                         });

} // namespace

}  // namespace CampaignRoad_e2etest
