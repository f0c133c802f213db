#pragma once
#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <SDL.h>

struct _XImage;  // Xlib's XImage

namespace vftest {

// An RGBA image read back from a GL framebuffer, stored top row first, as the
// picture appears on screen (GL itself counts rows from the bottom).
struct Image {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;  // width * height * 4 bytes

    using Pixel = std::array<uint8_t, 4>;
    // Pixel at column x, row y counted from the top.
    Pixel at(int x, int y) const;
    // Pixel at GL window coordinates (row y counted from the bottom).
    Pixel atGl(int x, int y) const { return at(x, height - 1 - y); }
    bool empty() const { return rgba.empty(); }
};

// The pixel of a window's picture that shows pixel (x, y) of the game's
// 320x200 frame (the middle of its area), wherever the display puts the
// frame in a window of that size.
Image::Pixel framePixel(const Image& image, int x, int y);

// True when each of r, g, b is within `tolerance` of the pixel's channels.
bool near(const Image::Pixel& p, int r, int g, int b, int tolerance = 2);
// True when the pixel is black, give or take rounding (r, g and b below 3).
bool black(const Image::Pixel& p);
std::string describe(const Image::Pixel& p);

// Reads a rectangle of the current context's framebuffer (GL_BACK or GL_FRONT),
// given in GL window coordinates (x, y at the bottom left). Needs a current
// context; restores the read buffer and pack alignment it changed.
Image readFramebuffer(int x, int y, int width, int height, unsigned int buffer);

// What the X server shows in an SDL window (read with XGetImage): the frame
// the last buffer swap put on screen. Empty when the window is not an X11 one.
// Call redirectOffScreen once on a window that the fixture did not create, so
// that other tests' windows lying over it do not hide its pixels.
Image captureWindow(SDL_Window* window);

// The picture an X image holds (XGetImage's ZPixmap), as RGBA.
Image imageFromXImage(const ::_XImage& shot);
void redirectOffScreen(SDL_Window* window);

// Writes an image as a PNG file (for looking at what a test saw).
bool writePng(const Image& image, const std::filesystem::path& path);

// Writes the image as <name>.png into the folder named by the environment
// variable VF_SCREENSHOT_DIR, when it is set; otherwise does nothing. Lets a
// developer look at what a GL test saw without tests leaving files behind.
void saveScreenshot(const Image& image, const std::string& name);

// A visible SDL window with an OpenGL 2.1 compatibility context made current,
// for GL tests run under Xvfb with Mesa's software renderer. SDL's video
// subsystem is started by the constructor and shut down by the destructor.
// When the window or the context cannot be made, ok() is false and error()
// says why.
class GlWindow {
public:
    explicit GlWindow(int width = 320, int height = 200, const char* title = "vftest");
    ~GlWindow();
    GlWindow(const GlWindow&) = delete;
    GlWindow& operator=(const GlWindow&) = delete;

    bool ok() const { return context_ != nullptr; }
    const std::string& error() const { return error_; }

    SDL_Window* window() const { return window_; }
    SDL_GLContext context() const { return context_; }
    // The drawable size in pixels.
    int width() const;
    int height() const;

    void makeCurrent() const;
    void swap() const;
    // The whole drawable, from the back buffer (what was drawn since the last swap).
    Image readBack() const;
    // What the window shows on screen (the frame of the last swap).
    Image readShown() const { return captureWindow(window_); }

private:
    SDL_Window* window_ = nullptr;
    SDL_GLContext context_ = nullptr;
    std::string error_;
};

} // namespace vftest
