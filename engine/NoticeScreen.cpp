#include "engine/NoticeScreen.h"

#include "engine/GameEngine.h"
#include "engine/Loader.h"
#include "engine/MouseCursor.h"
#include "input/Keyboard.h"
#include "platform/Clock.h"

#include <cstdio>
#include <utility>

NoticeScreen::NoticeScreen(std::vector<std::string> lines) : lines_(std::move(lines)) {}

NoticeScreen::~NoticeScreen() = default;

void NoticeScreen::init()
{
    for (const std::string& line : lines_) std::printf("%s\n", line.c_str());
    std::fflush(stdout);
    shownSince_ = Clock::ticks();
}

void NoticeScreen::runFrame()
{
    if (closing_) return;
    Loader* loader = Loader::instance();
    // Without its font the notice is a black screen: the console has the
    // lines, and the time still runs out.
    if (!loader->drawNoticeLines(lines_)) {
        close();
        return;
    }
    const bool released = cursor && cursor->firstButton == MouseCursor::kReleased;
    Keyboard* keyboard = engine ? engine->keyboard() : nullptr;
    const bool left = keyboard && (keyboard->isActionPressed(8) || keyboard->isActionPressed(18));
    if (released || left || Clock::ticks() - shownSince_ >= kShowMilliseconds) {
        // The release is this screen's: the activity below must not take it
        // for a click of its own.
        if (released) cursor->firstButton = MouseCursor::kNoEdge;
        close();
    }
}

void NoticeScreen::close()
{
    closing_ = true;
    Loader::instance()->endNotices();
    running = false;
}
