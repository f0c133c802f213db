#pragma once
#include <cstdint>
#include <memory>

#include "display/IndexedSurface.h"

class HXScreen;

// Where drawTexture puts the 4:3 image in an output of width x height: the
// image is `imageWidth` wide starting at `margin`, the full height tall.
struct DisplayLayout {
    int imageWidth = 0;
    int margin = 0;
};
DisplayLayout displayLayoutFor(int outputWidth, int outputHeight);

// The fraction of an image `imageWidth` wide that an ambilight bar shows: the
// outermost min(imageWidth / 4, sample width) columns (sample widths of 0 or
// less count as 1).
float ambilightSampleFraction(int imageWidth, int sampleWidth);

// The colour lookup of the display: each palette entry through contrast,
// brightness and tint, as a 32-bit RGBA pixel (red in the low byte).
void buildColorLookup(const uint8_t* palette, float contrast, float brightness, const uint8_t tint[3],
                      float tintStrength, uint32_t lookup[256]);

// The Super Eagle 2x pixel-art scaler: writes 2w x 2h RGBA pixels (red in the
// low byte) from w x h. A pure function.
void superEagle2x(const uint32_t* source, uint32_t* destination, int width, int height);

// The game's 2D frame: a 320x200 surface of palette indices that every 2D
// screen draws into, shown each frame as one GL texture in the centre 4:3 area
// of the window, optionally doubled by Super Eagle and flanked by blurred bars
// made from its outer columns (the widescreen ambilight).
class PalettedDisplay {
public:
    static constexpr int kWidth = 320;
    static constexpr int kHeight = 200;

    // The process-wide display, created on first use; never null.
    static PalettedDisplay* instance();
    // Destroys the process-wide display (at exit).
    static void destroyInstance();

    PalettedDisplay();
    ~PalettedDisplay();
    PalettedDisplay(const PalettedDisplay&) = delete;
    PalettedDisplay& operator=(const PalettedDisplay&) = delete;

    // Keeps the output size, reads the [Video] settings, loads the game
    // palette and makes the display texture. Needs the GL context current.
    void init(int width, int height);
    // Copies 256 RGBA entries (1024 bytes) into the display palette.
    void setPalette(const uint8_t* palette);
    // Sets the GL current colour activities draw with: (1, 0, 1, 0).
    void setDrawColor();
    // Converts the surface through the palette (and the scaler when on) and
    // draws it.
    void renderFrame();
    // The CPU half of renderFrame: the lookup, the conversion and the scaler.
    // Returns the image to draw and its size.
    const uint32_t* prepareFrame(int& width, int& height);
    // Uploads an RGBA image and draws it into the 4:3 area, with the ambilight
    // bars when they are on. Nothing for null pixels or an empty size.
    void drawTexture(const uint32_t* pixels, int width, int height);
    // Fades the last converted frame to black in `steps` presented steps,
    // waiting `delayMs` after each while discarding SDL events; ends by
    // drawing the black frame (not presented). A quit request among the
    // discarded events is put back on the queue once, after the fade.
    void fadeOut(int steps, int delayMs);

    // The screen whose present fadeOut calls.
    void setScreen(HXScreen* screen) { screen_ = screen; }
    HXScreen* screen() const { return screen_; }

    IndexedSurface& surface() { return *surface_; }
    const uint8_t* palette() const { return palette_; }
    const uint32_t* frame() const { return frame_.get(); }
    const uint32_t* scaledImage() const { return scaled_.get(); }
    unsigned int displayTexture() const { return displayTexture_; }
    // The window's drawable changed size: the frame is laid out anew in it.
    void resize(int width, int height);
    int outputWidth() const { return outputWidth_; }
    int outputHeight() const { return outputHeight_; }

    // Settings and switches; screens may clear the Super Eagle and ambilight
    // active flags for their own frames and restore them.
    bool superEagle = false;
    bool ambilightActive = false;
    bool ambilightEnabled = true;
    int ambilightSampleWidth = 12;
    float ambilightOpacity = 0.55f;
    float contrast = 1.0f;
    float brightness = 1.0f;
    uint8_t tint[3] = {0, 0, 0};
    float tintStrength = 0.0f;

private:
    void loadPalette();
    void drawQuad(float s0, float s1, float alpha, int width, int height);

    int outputWidth_ = 0;
    int outputHeight_ = 0;
    uint8_t palette_[256 * 4] = {};
    std::unique_ptr<IndexedSurface> surface_;
    std::unique_ptr<uint32_t[]> scaled_;  // 640x400
    unsigned int displayTexture_ = 0;
    std::unique_ptr<uint32_t[]> frame_;   // 320x200, the last converted frame
    std::unique_ptr<uint32_t[]> fadeCopy_;
    HXScreen* screen_ = nullptr;
    uint32_t lookup_[256] = {};
};
