#include "support/GameRun.h"

#include "support/BuildPaths.h"
#include "support/CloseRequest.h"
#include "support/GlWindow.h"
#include "support/SyntheticDataSet.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <utility>

namespace vftest {

namespace fs = std::filesystem;
using SteadyClock = std::chrono::steady_clock;

bool installLoadingScreenFont(const fs::path& workingDir)
{
    try {
        writeNoticeFont(workingDir / "assets");
    } catch (const std::runtime_error&) {
        return false;
    }
    return true;
}

ProcessOptions gameRunOptions(const fs::path& workingDir, const std::string& display)
{
    ProcessOptions o;
    o.workingDir = workingDir;
    o.env = {{"DISPLAY", display}, {"SDL_AUDIODRIVER", "dummy"}, {"LIBGL_ALWAYS_SOFTWARE", "1"}};
    o.timeout = std::chrono::seconds(240);
    return o;
}

ProcessResult runGameAndClose(const std::string& program, ProcessOptions options, const std::string& display,
                              const GameWindowLook& look, const GamePictureReady& ready)
{
    // Far beyond a slow start on a busy two-core machine; reached only when
    // the picture never comes, and then the test's checks say so.
    const auto pictureBound = std::chrono::seconds(120);
    XWindowControl x(display);
    const fs::path bindings = options.workingDir / "default_bindings.cfg";
    SteadyClock::time_point started{};
    SteadyClock::time_point lastLook{};
    bool looked = false;
    CloseRequest close;
    options.whileRunning = [&](int pid) {
        // The built-in bindings are written once the engine has started.
        if (!fs::exists(bindings)) return true;
        const unsigned long window = x.findWindowOfProcess(pid);
        if (!window) return true;
        const SteadyClock::time_point now = SteadyClock::now();
        if (started == SteadyClock::time_point{}) started = now;
        if (!looked) {
            if (ready && now - started < pictureBound) {
                if (now - lastLook < std::chrono::milliseconds(100)) return true;
                lastLook = now;
                if (!ready(x.capture(window))) return true;
            }
            if (look) look(x, window);
            // A window gone between the picture and the look (one the game
            // replaced, or whose id went stale) gave the look nothing: it is
            // looked at again at the next pass, and nothing is closed yet.
            if (x.capture(window).empty()) return true;
            looked = true;
        }
        return close.step(x, window, pid, now);
    };
    ProcessResult result = runProcess(programPath(program), {}, options);
    // The killed program's exit code already fails the caller's checks; this
    // says why.
    if (close.unanswered()) result.err += "\n" + close.describe() + "\n";
    return result;
}

void keepArtefact(const Image& image, const std::string& folder, const std::string& name)
{
    if (image.empty()) return;
    const fs::path where = buildDir() / "artefacts" / folder;
    fs::create_directories(where);
    writePng(image, where / (name + ".png"));
}

bool hasSyntheticBoardColour(const Image::Pixel& pixel)
{
    // Entry i of the data set's game palette is (i, 2i, 63 - i) modulo 64, in
    // 6 bits; neither the intro nor the menu's backdrop uses the board's.
    const int board = kSyntheticBoardColour;
    const auto eightBit = [](int v) { return v * 255 / 63; };
    return near(pixel, eightBit(board % 64), eightBit(2 * board % 64), eightBit(63 - board % 64), 6);
}

bool showsSyntheticMenu(const Image& window)
{
    if (window.empty()) return false;
    size_t boardPixels = 0;
    for (int y = 0; y < window.height; y += 2)
        for (int x = 0; x < window.width; x += 2)
            if (hasSyntheticBoardColour(window.at(x, y))) ++boardPixels;
    // The board's rim (its buttons cover the rest) takes a few hundredths of
    // the window, however small the engine drew the frame in it.
    const size_t looked = size_t((window.width + 1) / 2) * size_t((window.height + 1) / 2);
    return boardPixels * 100 >= looked;
}

bool showsSyntheticIntro(const Image& window)
{
    if (window.empty()) return false;
    const auto eightBit = [](int v) { return v * 255 / 63; };
    return near(framePixel(window, 10, 40), eightBit(8), eightBit(16), eightBit(40), 6);
}

HeldKeyWatch::HeldKeyWatch() = default;

HeldKeyWatch::~HeldKeyWatch()
{
    stopWatching();
    if (display_) XCloseDisplay(static_cast<Display*>(display_));
}

void HeldKeyWatch::pressed(Image picture)
{
    picture_ = std::move(picture);
    newPictures_ = 0;
    // Frames count from the first look after the press: a frame drawn
    // before it may have read the keys before the press.
    stopWatching();
    frames_ = 0;
}

void HeldKeyWatch::stopWatching()
{
    if (display_ && damage_) {
        XDamageDestroy(static_cast<Display*>(display_), damage_);
        XSync(static_cast<Display*>(display_), True);
    }
    damage_ = 0;
    window_ = 0;
}

void HeldKeyWatch::watch(const XWindowControl& x, unsigned long window)
{
    if (damageMissing_ || (damage_ && window_ == window)) return;
    stopWatching();
    if (!display_) {
        display_ = XOpenDisplay(x.displayName().c_str());
        int errorBase = 0;
        if (!display_ || !XDamageQueryExtension(static_cast<Display*>(display_), &damageEvent_, &errorBase)) {
            damageMissing_ = true;
            return;
        }
        int major = 1, minor = 1;
        XDamageQueryVersion(static_cast<Display*>(display_), &major, &minor);
    }
    Display* display = static_cast<Display*>(display_);
    // One report each time the damage goes from none to some; each look
    // takes what came and asks for the next.
    damage_ = XDamageCreate(display, window, XDamageReportNonEmpty);
    window_ = window;
    XSync(display, False);
}

bool HeldKeyWatch::mayLetGo(const XWindowControl& x, unsigned long window, SteadyClock::duration heldFor)
{
    watch(x, window);
    if (damageMissing_) {
        if (newPictures_ >= 2 || heldFor >= std::chrono::milliseconds(600)) return true;
        Image image = x.capture(window);
        if (!image.empty() && image.rgba != picture_.rgba) {
            picture_ = std::move(image);
            ++newPictures_;
        }
        return newPictures_ >= 2;
    }
    if (frames_ >= 2) return true;
    Display* display = static_cast<Display*>(display_);
    bool drawn = false;
    while (XPending(display) > 0) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == damageEvent_ + XDamageNotify) drawn = true;
    }
    if (drawn) {
        // Whatever was drawn since the last look counts as one frame, however
        // many requests drew it.
        XDamageSubtract(display, damage_, None, None);
        XFlush(display);
        ++frames_;
    }
    return frames_ >= 2;
}

ProcessResult runGameSaying(const std::filesystem::path& program, const ProcessOptions& options,
                            const std::filesystem::path& said)
{
    ProcessResult result = runProcess("/bin/sh", {"-c", "exec stdbuf -oL \"$0\" > \"$1\"", program.string(), said.string()},
                                      options);
    result.out = readWholeFile(said) + result.out;
    return result;
}

std::string readWholeFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

size_t countOf(const std::string& text, const std::string& what)
{
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

} // namespace vftest

namespace vftest {

CreditedKills lastCreditedKills(const std::string& said)
{
    CreditedKills kills;
    const std::string head = "Kill credited to PLAYER: ";
    const size_t at = said.rfind(head);
    if (at == std::string::npos) return kills;
    int air = 0, ground = 0;
    if (std::sscanf(said.c_str() + at + head.size(), "%d air, %d ground", &air, &ground) == 2) kills = {air, ground};
    return kills;
}

} // namespace vftest
