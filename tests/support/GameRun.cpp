#include "support/GameRun.h"

#include <chrono>

namespace vftest {

namespace fs = std::filesystem;
using SteadyClock = std::chrono::steady_clock;

bool installLoadingScreenFont(const fs::path& workingDir)
{
    const fs::path font = "/usr/share/fonts/opentype/unifont/unifont.otf";
    if (!fs::exists(font)) return false;
    fs::create_directories(workingDir / "assets/fonts");
    fs::copy_file(font, workingDir / "assets/fonts/AcPlus_IBM_VGA_9x16.ttf");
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

namespace {

// A picture with something drawn in it.
bool anythingDrawn(const Image& image)
{
    for (size_t i = 0; i + 3 < image.rgba.size(); i += 4)
        if (image.rgba[i] != 0 || image.rgba[i + 1] != 0 || image.rgba[i + 2] != 0) return true;
    return false;
}

// Watches a window for a picture that is drawn and holds still.
class SteadyPictureWatch {
public:
    bool seen(const XWindowControl& x, unsigned long window, SteadyClock::time_point now)
    {
        if (now - lastLook_ < std::chrono::milliseconds(250)) return false;
        lastLook_ = now;
        Image image = x.capture(window);
        const bool same = !image.empty() && anythingDrawn(image) && image.width == previous_.width &&
                          image.height == previous_.height && image.rgba == previous_.rgba;
        sameLooks_ = same ? sameLooks_ + 1 : 0;
        previous_ = std::move(image);
        // Three looks alike over half a second: a game that stalled for one
        // look in the middle of a fade does not pass for a finished picture.
        return sameLooks_ >= 2;
    }

private:
    SteadyClock::time_point lastLook_{};
    Image previous_;
    int sameLooks_ = 0;
};

} // namespace

ProcessResult runGameAndClose(const std::string& program, ProcessOptions options, const std::string& display,
                              const GameWindowLook& look, GameRunWait wait)
{
    // Far beyond a slow start on a busy two-core machine; reached only when
    // the picture never comes, and then the test's checks say so.
    const auto pictureBound = std::chrono::seconds(120);
    XWindowControl x(display);
    const fs::path bindings = options.workingDir / "default_bindings.cfg";
    SteadyPictureWatch picture;
    SteadyClock::time_point started{};
    bool looked = false;
    SteadyClock::time_point lastClose{};
    options.whileRunning = [&](int pid) {
        // The built-in bindings are written once the engine has started.
        if (!fs::exists(bindings)) return true;
        const unsigned long window = x.findWindowOfProcess(pid);
        if (!window) return true;
        const SteadyClock::time_point now = SteadyClock::now();
        if (started == SteadyClock::time_point{}) started = now;
        if (!looked) {
            if (wait == GameRunWait::SteadyPicture && now - started < pictureBound && !picture.seen(x, window, now))
                return true;
            if (look) look(x, window);
            looked = true;
        }
        // A request that arrives while the game drops events (during a fade)
        // is lost: ask again every few seconds.
        if (now - lastClose > std::chrono::seconds(3)) {
            x.requestClose(window);
            lastClose = now;
        }
        return true;
    };
    return runProcess(programPath(program), {}, options);
}

size_t countOf(const std::string& text, const std::string& what)
{
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

} // namespace vftest
