/*
 * Test helpers for reading back what a GL test drew. Pixels come either from the current context's
 * framebuffer through glReadPixels, flipped so rows run top first, or from the X server through
 * XGetImage, converted to RGBA. The results are held in Image and checked with the pixel
 * predicates, or saved as PNG files. GlWindow owns the SDL video subsystem, a window and its
 * context. Its constructor redirects the window off-screen and waits for it to be mapped before
 * setting the viewport, so captureWindow and readShown can read it afterwards.
 */
#include "support/GlWindow.h"

#include "display/PalettedDisplay.h"

#include <SDL_opengl.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xcomposite.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

// The writer is compiled into this file only, with internal linkage, so that
// another helper including stb_image_write cannot clash with it.
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

namespace vftest {

Image::Pixel Image::at(int x, int y) const
{
    // A coordinate outside the image yields an all-zero pixel rather than an error, so probes past
    // an edge simply read as black.
    if (x < 0 || y < 0 || x >= width || y >= height) return {0, 0, 0, 0};
    // Four bytes a pixel, row-major from the top: in a 320-wide image, (2, 1) starts at byte (320
    // + 2) * 4 = 1288.
    const size_t i = (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4;
    return {rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]};
}

Image::Pixel framePixel(const Image& image, int x, int y)
{
    const DisplayLayout layout = displayLayoutFor(image.width, image.height);
    // Doubling and adding one aims at the middle of the frame pixel's area: with margin 0 and
    // imageWidth 640, frame x = 10 gives 21 * 640 / 640 = 21. In a 400-high image, y = 5 gives 11.
    // The column is offset by the layout's margin, while rows always span the full image height.
    return image.at(layout.margin + (2 * x + 1) * layout.imageWidth / 640, (2 * y + 1) * image.height / 400);
}

bool near(const Image::Pixel& p, int r, int g, int b, int tolerance)
{
    // The bound is inclusive and alpha is ignored: with tolerance 2, a channel of 12 matches 10
    // but 13 does not.
    auto close = [tolerance](int a, int e) { return a - e <= tolerance && e - a <= tolerance; };
    return close(p[0], r) && close(p[1], g) && close(p[2], b);
}

bool black(const Image::Pixel& p)
{
    return p[0] < 3 && p[1] < 3 && p[2] < 3;
}

std::string describe(const Image::Pixel& p)
{
    char text[48];
    // Forty-eight bytes hold four values of at most three digits plus the punctuation.
    std::snprintf(text, sizeof text, "(%d, %d, %d, %d)", p[0], p[1], p[2], p[3]);
    return text;
}

Image readFramebuffer(int x, int y, int width, int height, unsigned int buffer)
{
    Image image;
    // A non-positive size returns an empty image without touching GL.
    if (width <= 0 || height <= 0) return image;
    image.width = width;
    image.height = height;
    std::vector<uint8_t> bottomUp(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);

    // The read buffer and pack alignment are saved and restored below, so the caller's GL state is
    // left as it was.
    GLint previousRead = 0;
    GLint previousAlign = 0;
    glGetIntegerv(GL_READ_BUFFER, &previousRead);
    glGetIntegerv(GL_PACK_ALIGNMENT, &previousAlign);
    glReadBuffer(buffer);
    // Alignment 1 makes glReadPixels pack rows tightly, width * 4 bytes each, which the row copy
    // below assumes.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
    glPixelStorei(GL_PACK_ALIGNMENT, previousAlign);
    glReadBuffer(static_cast<GLenum>(previousRead));

    const size_t rowBytes = static_cast<size_t>(width) * 4;
    image.rgba.resize(bottomUp.size());
    // GL hands rows back bottom first, so image row 0 takes the last row read: with height 200 it
    // copies GL row 199.
    for (int row = 0; row < height; ++row) {
        const uint8_t* src = bottomUp.data() + static_cast<size_t>(height - 1 - row) * rowBytes;
        std::copy(src, src + rowBytes, image.rgba.data() + static_cast<size_t>(row) * rowBytes);
    }
    return image;
}

bool writePng(const Image& image, const std::filesystem::path& path)
{
    // An empty image writes nothing and reports failure.
    if (image.empty()) return false;
    return stbi_write_png(path.string().c_str(), image.width, image.height, 4, image.rgba.data(),
                          image.width * 4) != 0;
}

void saveScreenshot(const Image& image, const std::string& name)
{
    const char* dir = std::getenv("VF_SCREENSHOT_DIR");
    // An unset or empty variable turns screenshots off.
    if (!dir || !*dir) return;
    writePng(image, std::filesystem::path(dir) / (name + ".png"));
}

namespace {

// Tests run in parallel on one X server, where windows without a window
// manager pile up at the same place; an obscured window's pixels are lost.
// Redirecting the window to an off-screen buffer of its own keeps what it
// shows readable whatever lies on top of it.
void keepContentsOffScreen(SDL_Window* window)
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    // Only X11 windows can be redirected; on any other subsystem this does nothing.
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
    int eventBase = 0;
    int errorBase = 0;
    // Without the Composite extension the window is left as it is.
    if (!XCompositeQueryExtension(info.info.x11.display, &eventBase, &errorBase)) return;
    XCompositeRedirectWindow(info.info.x11.display, info.info.x11.window, CompositeRedirectAutomatic);
    // XSync makes the server apply the redirect before anything is drawn or captured.
    XSync(info.info.x11.display, False);
}

// The X server maps a new window asynchronously; until it is mapped its front
// buffer cannot be read back. Wait (briefly) for the first exposure.
void waitUntilMapped(SDL_Window* window)
{
    const Uint32 windowId = SDL_GetWindowID(window);
    const Uint32 start = SDL_GetTicks();
    SDL_Event event;
    // Waits at most two seconds and returns even if no exposure came. Every event polled here, for
    // any window, is consumed.
    while (SDL_GetTicks() - start < 2000) {
        while (SDL_PollEvent(&event)) {
            if (event.type == SDL_WINDOWEVENT && event.window.windowID == windowId &&
                event.window.event == SDL_WINDOWEVENT_EXPOSED)
                return;
        }
        // The short sleep keeps the wait from spinning a core.
        SDL_Delay(5);
    }
}

} // namespace

void redirectOffScreen(SDL_Window* window)
{
    // This entry point exists for windows the fixture did not create itself.
    keepContentsOffScreen(window);
}

Image imageFromXImage(const ::_XImage& shot)
{
    Image image;
    image.width = shot.width;
    image.height = shot.height;
    const size_t pixels = static_cast<size_t>(image.width) * static_cast<size_t>(image.height);
    image.rgba.resize(pixels * 4);
    uint8_t* out = image.rgba.data();
    // The usual visual (32 bits a pixel, 8 a channel) is copied row by row:
    // a whole-program test captures a 1920x1080 window several times a
    // second, and a pixel-by-pixel read took half a core from the game it
    // watches on a two-core machine.
    const bool byteChannels = shot.bits_per_pixel == 32 && shot.byte_order == LSBFirst && shot.red_mask == 0xff0000 &&
                              shot.green_mask == 0xff00 && shot.blue_mask == 0xff;
    // On the fast path each pixel sits in memory as blue, green, red and a spare byte, hence the
    // reversed copy. Each row pointer starts at bytes_per_line to skip any row padding.
    if (byteChannels) {
        for (int y = 0; y < image.height; ++y) {
            const auto* row = reinterpret_cast<const uint8_t*>(shot.data) + static_cast<size_t>(y) * shot.bytes_per_line;
            for (int x = 0; x < image.width; ++x, row += 4, out += 4) {
                out[0] = row[2];
                out[1] = row[1];
                out[2] = row[0];
                // The X image carries no alpha, so the result is made opaque.
                out[3] = 255;
            }
        }
    } else {
        auto channel = [](unsigned long pixel, unsigned long mask) -> uint8_t {
            // A zero mask would make the shift loop below never end, so it returns 0 first.
            if (mask == 0) return 0;
            int shift = 0;
            while (!((mask >> shift) & 1)) ++shift;
            // Shifts to the mask's lowest bit and scales to 0..255. For a 5-bit mask 0xF800 the
            // shift is 11 and the maximum 31, so 31 gives 255 and 16 gives 16 * 255 / 31 = 131.
            return static_cast<uint8_t>(((pixel & mask) >> shift) * 255 / (mask >> shift));
        };
        for (int y = 0; y < image.height; ++y)
            for (int x = 0; x < image.width; ++x, out += 4) {
                // XGetPixel reads any pixel layout, at the cost of a call per pixel.
                const unsigned long pixel = XGetPixel(const_cast<XImage*>(&shot), x, y);
                out[0] = channel(pixel, shot.red_mask);
                out[1] = channel(pixel, shot.green_mask);
                out[2] = channel(pixel, shot.blue_mask);
                out[3] = 255;
            }
    }
    return image;
}

Image captureWindow(SDL_Window* window)
{
    Image image;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    // A null window or one that is not an X11 window gives an empty image.
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return image;
    Display* display = info.info.x11.display;
    const ::Window xwindow = info.info.x11.window;
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, xwindow, &attributes)) return image;
    // XSync lets the server finish pending requests before the picture is taken.
    XSync(display, False);
    XImage* shot = XGetImage(display, xwindow, 0, 0, static_cast<unsigned>(attributes.width),
                             static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
    if (!shot) return image;
    image = imageFromXImage(*shot);
    // The XImage is freed only after its pixels have been copied into the result.
    XDestroyImage(shot);
    return image;
}

GlWindow::GlWindow(int width, int height, const char* title)
{
    // Each failure records its reason in error_ and returns, leaving context_ null so ok() is
    // false.
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error_ = std::string("SDL_InitSubSystem: ") + SDL_GetError();
        return;
    }
    // Without a display SDL goes on to its off-screen driver, whose EGL
    // context no X11 capture can read: say so rather than fail later.
    if (SDL_strcasecmp(SDL_GetCurrentVideoDriver(), "offscreen") == 0 && SDL_getenv("SDL_VIDEODRIVER") == nullptr) {
        error_ = "no display could be opened (SDL fell back to its offscreen driver)";
        return;
    }
    // These attributes must be set before the window and context are created, or they do not
    // apply.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    window_ = SDL_CreateWindow(title, SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, width, height,
                               SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN);
    if (!window_) {
        error_ = std::string("SDL_CreateWindow: ") + SDL_GetError();
        return;
    }
    context_ = SDL_GL_CreateContext(window_);
    if (!context_) {
        error_ = std::string("SDL_GL_CreateContext: ") + SDL_GetError();
        return;
    }
    SDL_GL_MakeCurrent(window_, context_);
    // Swap interval 0 keeps swap() from waiting on the display's refresh.
    SDL_GL_SetSwapInterval(0);
    keepContentsOffScreen(window_);
    waitUntilMapped(window_);
    // The viewport uses the drawable size, which can differ from the size requested.
    glViewport(0, 0, this->width(), this->height());
}

GlWindow::~GlWindow()
{
    // The context is deleted before the window it was made for.
    if (context_) SDL_GL_DeleteContext(context_);
    if (window_) SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

int GlWindow::width() const
{
    int w = 0;
    int h = 0;
    // Both dimensions read 0 when no window was created.
    if (window_) SDL_GL_GetDrawableSize(window_, &w, &h);
    return w;
}

int GlWindow::height() const
{
    int w = 0;
    int h = 0;
    if (window_) SDL_GL_GetDrawableSize(window_, &w, &h);
    return h;
}

void GlWindow::makeCurrent() const
{
    if (window_ && context_) SDL_GL_MakeCurrent(window_, context_);
}

void GlWindow::swap() const
{
    if (window_) SDL_GL_SwapWindow(window_);
}

Image GlWindow::readBack() const
{
    // Reads through whichever context is current, so this window's context must be current.
    return readFramebuffer(0, 0, width(), height(), GL_BACK);
}


} // namespace vftest
