/*
 * Acts on other programs' windows over its own X connection. It finds a process's viewable window
 * by walking the window tree and matching _NET_WM_PID, sends a window a WM_DELETE_WINDOW client
 * message, copies the on-screen part of its pixels into an Image, and reads its name. The last
 * search result is kept in the mutable lastPid_ and lastWindow_, so the const lookup can reuse it.
 * Every public method returns 0, false, an empty image or an empty string when the display did not
 * open or the window is 0. The installed error handler is process-wide and ignores every X error,
 * so a failed request on a vanished window makes the call fail instead of ending the process.
 */
#include "support/XWindowControl.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <vector>

namespace vftest {

namespace {

Display* asDisplay(void* p)
{
    return static_cast<Display*>(p);
}

long windowPid(Display* display, Window window)
{
    // With only_if_exists set, an atom that no client has interned yet is not created. In that
    // case no window can carry it, and the answer is -1 at once.
    const Atom pidAtom = XInternAtom(display, "_NET_WM_PID", True);
    if (pidAtom == None) return -1;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    long pid = -1;
    if (XGetWindowProperty(display, window, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after,
                           &data) == Success &&
        data && count == 1 && format == 32)
        pid = static_cast<long>(*reinterpret_cast<unsigned long*>(data));
    if (data) XFree(data);
    return pid;
}

bool shownBy(Display* display, Window window, int pid)
{
    XWindowAttributes attributes;
    // Only viewable windows match, so an unmapped window of the same process is passed over.
    return XGetWindowAttributes(display, window, &attributes) && attributes.map_state == IsViewable &&
           windowPid(display, window) == pid;
}

Window search(Display* display, Window window, int pid)
{
    // The search is depth-first, testing each window before its children. Children are visited in
    // the order XQueryTree returns them, bottom of the stacking order first, and the first match
    // wins.
    if (shownBy(display, window, pid)) return window;
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, window, &root, &parent, &children, &count)) return 0;
    Window found = 0;
    // The search stops at the first non-zero result, so later siblings are not visited.
    for (unsigned int i = 0; i < count && !found; ++i) found = search(display, children[i], pid);
    if (children) XFree(children);
    return found;
}

int ignoreErrors(Display*, XErrorEvent*)
{
    return 0;
}

} // namespace

XWindowControl::XWindowControl(const std::string& displayName)
    : displayName_(displayName), display_(XOpenDisplay(displayName.c_str()))
{
    // Windows may vanish while they are looked at.
    XSetErrorHandler(ignoreErrors);
}

XWindowControl::~XWindowControl()
{
    if (display_) XCloseDisplay(asDisplay(display_));
}

unsigned long XWindowControl::findWindowOfProcess(int pid) const
{
    if (!display_) return 0;
    Display* display = asDisplay(display_);
    // The window found last time, while it is still the process's: a test
    // asks many times a second, and a walk of the whole tree costs the
    // server and the test a round trip for every window of it.
    if (lastPid_ == pid && lastWindow_ && shownBy(display, lastWindow_, pid)) return lastWindow_;
    // On a miss the cache is overwritten, even with 0, and a 0 entry never satisfies the check
    // above. The next call for that pid therefore searches again.
    lastPid_ = pid;
    lastWindow_ = search(display, DefaultRootWindow(display), pid);
    return lastWindow_;
}

bool XWindowControl::requestClose(unsigned long window) const
{
    if (!display_ || !window) return false;
    Display* display = asDisplay(display_);
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    // With an empty event mask, X delivers a sent event to the client that created the window.
    // That reaches the program itself, whatever it selected for.
    const bool sent = XSendEvent(display, window, False, NoEventMask, &event) != 0;
    // No reply is awaited, so the flush is what makes the request leave now.
    XFlush(display);
    return sent;
}

Image XWindowControl::capture(unsigned long window) const
{
    Image image;
    if (!display_ || !window) return image;
    Display* display = asDisplay(display_);
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, window, &attributes)) return image;
    // Only the part of the window that lies on the screen can be read.
    int rootX = 0, rootY = 0;
    Window child = 0;
    XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &rootX, &rootY, &child);
    const int screenWidth = DisplayWidth(display, DefaultScreen(display));
    const int screenHeight = DisplayHeight(display, DefaultScreen(display));
    // A window at root position (−10, 5), 100x50 on a 1024x768 screen, gives x0 = 10 and x1 =
    // min(100, 1034) = 100. Window columns 10 to 99 are read.
    const int x0 = rootX < 0 ? -rootX : 0;
    const int y0 = rootY < 0 ? -rootY : 0;
    const int x1 = std::min(attributes.width, screenWidth - rootX);
    const int y1 = std::min(attributes.height, screenHeight - rootY);
    // A window wholly off screen yields an empty image rather than a failed XGetImage.
    if (x1 <= x0 || y1 <= y0) return image;
    XSync(display, False);
    XImage* shot = XGetImage(display, window, x0, y0, static_cast<unsigned>(x1 - x0), static_cast<unsigned>(y1 - y0),
                             AllPlanes, ZPixmap);
    if (!shot) return image;
    image = imageFromXImage(*shot);
    XDestroyImage(shot);
    return image;
}

std::string XWindowControl::title(unsigned long window) const
{
    if (!display_ || !window) return {};
    char* name = nullptr;
    std::string result;
    // A window with no name, or a failed fetch, leaves the result empty.
    if (XFetchName(asDisplay(display_), window, &name) && name) result = name;
    if (name) XFree(name);
    return result;
}

} // namespace vftest
