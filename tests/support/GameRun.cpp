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

ProcessResult runGameAndClose(const std::string& program, ProcessOptions options, const std::string& display,
                              const GameWindowLook& look)
{
    XWindowControl x(display);
    const fs::path bindings = options.workingDir / "default_bindings.cfg";
    SteadyClock::time_point settled{};
    SteadyClock::time_point lastClose{};
    options.whileRunning = [&](int pid) {
        // The built-in bindings are written once the engine has started.
        if (!fs::exists(bindings)) return true;
        const SteadyClock::time_point now = SteadyClock::now();
        if (settled == SteadyClock::time_point{}) settled = now;
        // The intro ends at once without its animation file and fades out,
        // dropping the events that arrive meanwhile: let it finish.
        if (now - settled < std::chrono::milliseconds(1500)) return true;
        const unsigned long window = x.findWindowOfProcess(pid);
        if (!window) return true;
        if (lastClose == SteadyClock::time_point{} && look) look(x, window);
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
