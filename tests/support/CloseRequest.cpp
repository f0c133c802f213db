/*
 * Drives a one-shot close request through repeated step calls: it sends once a window exists,
 * waits up to kBound, then kills the process group.
 */
#include "support/CloseRequest.h"

#include "support/XWindowControl.h"

#include <csignal>

namespace vftest {

bool CloseRequest::step(const XWindowControl& x, unsigned long window, int pid, TimePoint now)
{
    if (unanswered_) return false;
    if (!sent_) {
        if (!window) return true;
        // A failed send leaves sent_ false, so the next call with a window tries again.
        sent_ = x.requestClose(window);
        sentAt_ = now;
        return true;
    }
    if (now - sentAt_ <= kBound) return true;
    unanswered_ = true;
    // The program is the leader of its own process group (see runProcess).
    ::kill(-pid, SIGKILL);
    return false;
}

std::string CloseRequest::describe() const
{
    if (!sent_) return "the window's close request was never sent";
    if (unanswered_)
        return "the program had not ended " + std::to_string(kBound.count()) +
               " s after the window's close request (sent once) and was killed";
    return "the program ended after the window's close request";
}

} // namespace vftest
