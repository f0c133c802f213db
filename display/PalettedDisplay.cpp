#include "display/PalettedDisplay.h"

#include <SDL.h>
#include <GL/gl.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "data/AssetManager.h"
#include "data/HXPalette.h"
#include "data/TreArchive.h"
#include "platform/Clock.h"
#include "data/Config.h"
#include "display/HXScreen.h"

namespace {

std::unique_ptr<PalettedDisplay> g_palettedDisplay;

constexpr int kPixels = PalettedDisplay::kWidth * PalettedDisplay::kHeight;

uint8_t clampToByte(float v)
{
    // Truncation toward zero after clamping, as the adjustment is defined.
    if (!(v > 0.0f)) return 0;
    if (v > 255.0f) return 255;
    return static_cast<uint8_t>(static_cast<int>(v));
}

inline int byteAt(uint32_t p, int i) { return static_cast<int>((p >> (8 * i)) & 0xFF); }

// Equal, or the same red with green, blue and alpha each within 30.
inline bool similar(uint32_t p, uint32_t q)
{
    // Without branches: the scaler asks this a dozen times a pixel on data
    // no predictor can follow.
    const unsigned dg = static_cast<unsigned>(byteAt(p, 1) - byteAt(q, 1) + 30);
    const unsigned db = static_cast<unsigned>(byteAt(p, 2) - byteAt(q, 2) + 30);
    const unsigned da = static_cast<unsigned>(byteAt(p, 3) - byteAt(q, 3) + 30);
    return (p == q) | ((((p ^ q) & 0xFF) == 0) & (dg <= 60) & (db <= 60) & (da <= 60));
}

// Byte-wise (p + q) >> 1 without carries between the bytes.
inline uint32_t average(uint32_t p, uint32_t q)
{
    return ((p & 0xFEFEFEFEu) >> 1) + ((q & 0xFEFEFEFEu) >> 1) + (p & q & 0x01010101u);
}

} // namespace

DisplayLayout displayLayoutFor(int outputWidth, int outputHeight)
{
    DisplayLayout layout;
    layout.imageWidth = std::min(static_cast<int>(static_cast<float>(outputHeight) * 1.3333334f), outputWidth);
    layout.margin = (outputWidth - layout.imageWidth) / 2;
    return layout;
}

float ambilightSampleFraction(int imageWidth, int sampleWidth)
{
    if (imageWidth <= 0) return 0.0f;
    const int g = sampleWidth <= 0 ? 1 : sampleWidth;
    return static_cast<float>(std::min(imageWidth / 4, g)) / static_cast<float>(imageWidth);
}

void buildColorLookup(const uint8_t* palette, float contrast, float brightness, const uint8_t tint[3],
                      float tintStrength, uint32_t lookup[256])
{
    for (int i = 0; i < 256; ++i) {
        const uint8_t* entry = palette + i * 4;
        uint8_t rgb[3];
        for (int c = 0; c < 3; ++c) {
            const uint8_t contrasted = clampToByte((static_cast<float>(entry[c]) - 128.0f) * contrast + 128.0f);
            rgb[c] = clampToByte(static_cast<float>(contrasted) * brightness);
        }
        const float luminance = static_cast<float>(rgb[0] + rgb[1] + rgb[2]) / 3.0f;
        for (int c = 0; c < 3; ++c) {
            rgb[c] = clampToByte(static_cast<float>(tint[c]) * tintStrength * luminance / 255.0f +
                                 static_cast<float>(rgb[c]) * (1.0f - tintStrength));
        }
        lookup[i] = uint32_t{rgb[0]} | uint32_t{rgb[1]} << 8 | uint32_t{rgb[2]} << 16 | uint32_t{entry[3]} << 24;
    }
}

namespace {

struct EagleNeighbours {
    bool lu, ld, ur, rd;          // L~U, L~D, U~R, R~D
    bool cUL, cUR, cDL, cDR;      // C~UL, C~UR, C~DL, C~DR
    bool cL, cR, cU, cD;          // C~L, C~R, C~U, C~D
};

// The four output pixels of one source pixel from its similarity relations.
inline void eagleBlock(uint32_t C, uint32_t L, uint32_t R, uint32_t U, uint32_t D, uint32_t UL, uint32_t UR,
                       uint32_t DL, uint32_t DR, const EagleNeighbours& n, uint32_t* out0, uint32_t* out1)
{
    // Selections rather than branches, for the same reason as in similar().
    uint32_t e0 = (n.lu & !n.ld & !n.ur) ? average(L, U) : C;
    uint32_t e1 = (n.ur & !n.lu & !n.rd) ? average(U, R) : C;
    uint32_t e2 = (n.ld & !n.lu & !n.rd) ? average(L, D) : C;
    uint32_t e3 = (n.rd & !n.ur & !n.ld) ? average(R, D) : C;
    e0 = (n.cUL & n.cL & n.cU & !n.cUR & !n.cDL) ? average(C, UL) : e0;
    e1 = (n.cUR & n.cU & n.cR & !n.cUL & !n.cDR) ? average(C, UR) : e1;
    e2 = (n.cDL & n.cL & n.cD & !n.cUL & !n.cDR) ? average(C, DL) : e2;
    e3 = (n.cDR & n.cR & n.cD & !n.cUR & !n.cDL) ? average(C, DR) : e3;
    out0[0] = e0;
    out0[1] = e1;
    out1[0] = e2;
    out1[1] = e3;
}

// Any pixel, neighbours outside the image standing in as the centre.
void eagleEdgePixel(const uint32_t* src, int w, int h, int x, int y, uint32_t* out0, uint32_t* out1)
{
    const uint32_t* row = src + static_cast<size_t>(y) * w;
    const uint32_t* up = y > 0 ? row - w : nullptr;
    const uint32_t* down = y + 1 < h ? row + w : nullptr;
    const bool hasL = x > 0, hasR = x + 1 < w;
    const uint32_t C = row[x];
    const uint32_t L = hasL ? row[x - 1] : C;
    const uint32_t R = hasR ? row[x + 1] : C;
    const uint32_t U = up ? up[x] : C;
    const uint32_t D = down ? down[x] : C;
    const uint32_t UL = up && hasL ? up[x - 1] : C;
    const uint32_t UR = up && hasR ? up[x + 1] : C;
    const uint32_t DL = down && hasL ? down[x - 1] : C;
    const uint32_t DR = down && hasR ? down[x + 1] : C;
    const EagleNeighbours n = {similar(L, U),  similar(L, D),  similar(U, R),  similar(R, D),
                               similar(C, UL), similar(C, UR), similar(C, DL), similar(C, DR),
                               similar(C, L),  similar(C, R),  similar(C, U),  similar(C, D)};
    eagleBlock(C, L, R, U, D, UL, UR, DL, DR, n, out0, out1);
}

// Similarity of the pairs between row y and row y + 1, for every column x:
// bit 0 (x, y)~(x, y+1), bit 1 (x, y)~(x+1, y+1), bit 2 (x+1, y)~(x, y+1).
void eaglePairsBelow(const uint32_t* row, const uint32_t* next, int w, uint8_t* pairs)
{
    for (int x = 0; x < w; ++x) {
        if (x + 1 < w && row[x] == next[x] && row[x] == row[x + 1] && row[x] == next[x + 1]) {
            pairs[x] = 7;  // a flat 2x2 block: every pair equal
            continue;
        }
        uint8_t bits = similar(row[x], next[x]) ? 1 : 0;
        if (x + 1 < w) {
            bits |= similar(row[x], next[x + 1]) ? 2 : 0;
            bits |= similar(row[x + 1], next[x]) ? 4 : 0;
        }
        pairs[x] = bits;
    }
}

} // namespace

// Every pair of neighbouring pixels is compared once: the relations between a
// row and the next are kept for the next row, those along a row for the next
// pixel. The image's outer ring, whose missing neighbours stand in as the
// centre, takes the plain path.
void superEagle2x(const uint32_t* src, uint32_t* dst, int w, int h)
{
    if (!src || !dst || w <= 0 || h <= 0) return;
    const size_t outStride = static_cast<size_t>(w) * 2;
    auto outRow = [&](int y) { return dst + static_cast<size_t>(y) * 2 * outStride; };
    if (w < 3 || h < 3) {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) eagleEdgePixel(src, w, h, x, y, outRow(y) + 2 * x, outRow(y) + outStride + 2 * x);
        return;
    }

    // Scratch rows, grown when a wider image comes and then kept.
    thread_local std::vector<uint8_t> above, below;
    if (above.size() < static_cast<size_t>(w)) {
        above.resize(w);
        below.resize(w);
    }
    uint8_t* pairsAbove = above.data();
    uint8_t* pairsBelow = below.data();

    for (int x = 0; x < w; ++x) eagleEdgePixel(src, w, h, x, 0, outRow(0) + 2 * x, outRow(0) + outStride + 2 * x);
    eaglePairsBelow(src, src + w, w, pairsAbove);

    for (int y = 1; y + 1 < h; ++y) {
        const uint32_t* up = src + static_cast<size_t>(y - 1) * w;
        const uint32_t* row = up + w;
        const uint32_t* down = row + w;
        uint32_t* out0 = outRow(y);
        uint32_t* out1 = out0 + outStride;
        eaglePairsBelow(row, down, w, pairsBelow);

        eagleEdgePixel(src, w, h, 0, y, out0, out1);
        bool cL = similar(row[1], row[0]);
        for (int x = 1; x + 1 < w; ++x) {
            const uint8_t a = pairsAbove[x], aLeft = pairsAbove[x - 1];
            const uint8_t b = pairsBelow[x], bLeft = pairsBelow[x - 1];
            const uint32_t C = row[x];
            if (C == row[x - 1] && C == row[x + 1] && C == up[x - 1] && C == up[x] && C == up[x + 1] &&
                C == down[x - 1] && C == down[x] && C == down[x + 1]) {
                // A flat neighbourhood: no rule can hold (each needs a
                // dissimilar pair), so the pixel is simply doubled.
                out0[2 * x] = out0[2 * x + 1] = out1[2 * x] = out1[2 * x + 1] = C;
                cL = true;  // the next pixel's left neighbour is this one, equal to it
                continue;
            }
            const bool cR = similar(C, row[x + 1]);
            EagleNeighbours n;
            n.cL = cL;
            n.cR = cR;
            n.cU = a & 1;
            n.cD = b & 1;
            n.cUL = aLeft & 2;      // (x-1, y-1)~(x, y)
            n.cUR = a & 4;          // (x+1, y-1)~(x, y)
            n.cDR = b & 2;          // (x, y)~(x+1, y+1)
            n.cDL = bLeft & 4;      // (x, y)~(x-1, y+1)
            n.lu = aLeft & 4;       // (x, y-1)~(x-1, y)
            n.ur = a & 2;           // (x, y-1)~(x+1, y)
            n.ld = bLeft & 2;       // (x-1, y)~(x, y+1)
            n.rd = b & 4;           // (x+1, y)~(x, y+1)
            eagleBlock(C, row[x - 1], row[x + 1], up[x], down[x], up[x - 1], up[x + 1], down[x - 1], down[x + 1],
                       n, out0 + 2 * x, out1 + 2 * x);
            cL = cR;
        }
        eagleEdgePixel(src, w, h, w - 1, y, out0 + 2 * (w - 1), out1 + 2 * (w - 1));
        std::swap(pairsAbove, pairsBelow);
    }

    for (int x = 0; x < w; ++x)
        eagleEdgePixel(src, w, h, x, h - 1, outRow(h - 1) + 2 * x, outRow(h - 1) + outStride + 2 * x);
}

PalettedDisplay* PalettedDisplay::instance()
{
    if (!g_palettedDisplay) g_palettedDisplay = std::make_unique<PalettedDisplay>();
    return g_palettedDisplay.get();
}

void PalettedDisplay::destroyInstance()
{
    g_palettedDisplay.reset();
}

PalettedDisplay::PalettedDisplay()
    : surface_(std::make_unique<IndexedSurface>(kWidth, kHeight)),
      scaled_(std::make_unique<uint32_t[]>(kPixels * 4)),
      frame_(std::make_unique<uint32_t[]>(kPixels)),
      fadeCopy_(std::make_unique<uint32_t[]>(kPixels))
{
}

PalettedDisplay::~PalettedDisplay() = default;

void PalettedDisplay::resize(int width, int height)
{
    if (width <= 0 || height <= 0) return;
    outputWidth_ = width;
    outputHeight_ = height;
}

void PalettedDisplay::init(int width, int height)
{
    outputWidth_ = width;
    outputHeight_ = height;
    const Config* config = Config::instance();
    superEagle = config->getBool("Video", "super_eagle_2x", false);
    ambilightEnabled = config->getBool("Video", "widescreen_ambilight", true);
    ambilightActive = ambilightEnabled;
    ambilightSampleWidth = config->getInt("Video", "ambilight_sample_width", 12);

    loadPalette();

    GLuint texture = 0;
    glGenTextures(1, &texture);
    displayTexture_ = texture;
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    const std::vector<uint32_t> zeros(kPixels, 0);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, kWidth, kHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE, zeros.data());
}

// The game palette from the archives, else the bare file; all black when
// neither can be read (activities set their own palettes anyway).
void PalettedDisplay::loadPalette()
{
    AssetManager* assets = AssetManager::instance();
    HXPalette palette;
    palette.loadGamePalette(*assets);
    std::memcpy(palette_, palette.colors(), sizeof palette_);
}

void PalettedDisplay::setPalette(const uint8_t* palette)
{
    if (palette) std::memcpy(palette_, palette, sizeof palette_);
}

void PalettedDisplay::setDrawColor()
{
    glColor4f(1.0f, 0.0f, 1.0f, 0.0f);
}

const uint32_t* PalettedDisplay::prepareFrame(int& width, int& height)
{
    buildColorLookup(palette_, contrast, brightness, tint, tintStrength, lookup_);
    const uint8_t* indices = surface_->pixels();
    uint32_t* frame = frame_.get();
    for (int i = 0; i < kPixels; ++i) frame[i] = lookup_[indices[i]];
    if (superEagle) {
        superEagle2x(frame, scaled_.get(), kWidth, kHeight);
        width = kWidth * 2;
        height = kHeight * 2;
        return scaled_.get();
    }
    width = kWidth;
    height = kHeight;
    return frame;
}

void PalettedDisplay::renderFrame()
{
    int width = 0, height = 0;
    const uint32_t* image = prepareFrame(width, height);
    drawTexture(image, width, height);
}

void PalettedDisplay::drawQuad(float s0, float s1, float alpha, int width, int height)
{
    // The viewport's whole area in the projection set by drawTexture, the
    // image's first row at the top.
    const float w = static_cast<float>(width), h = static_cast<float>(height);
    glColor4f(1.0f, 1.0f, 1.0f, alpha);
    glBegin(GL_QUADS);
    glTexCoord2f(s0, 0.0f);
    glVertex2f(0.0f, 0.0f);
    glTexCoord2f(s1, 0.0f);
    glVertex2f(w, 0.0f);
    glTexCoord2f(s1, 1.0f);
    glVertex2f(w, h);
    glTexCoord2f(s0, 1.0f);
    glVertex2f(0.0f, h);
    glEnd();
}

void PalettedDisplay::drawTexture(const uint32_t* pixels, int width, int height)
{
    if (!pixels || width <= 0 || height <= 0) return;

    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0.0, width, height, 0.0, -10.0, 10.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glEnable(GL_TEXTURE_2D);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    glBindTexture(GL_TEXTURE_2D, displayTexture_);

    const DisplayLayout layout = displayLayoutFor(outputWidth_, outputHeight_);
    const int b = layout.imageWidth;
    const int c = layout.margin;
    const GLint imageFilter = superEagle ? GL_LINEAR : GL_NEAREST;

    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, imageFilter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, imageFilter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);

    if (ambilightEnabled && c > 0 && ambilightActive) {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        const float alpha = std::clamp(ambilightOpacity, 0.0f, 1.0f);
        const float s = ambilightSampleFraction(width, ambilightSampleWidth);
        glViewport(0, 0, c + 1, outputHeight_);
        drawQuad(0.0f, s, alpha, width, height);
        glViewport(b + c - 1, 0, c, outputHeight_);
        drawQuad(1.0f - s, 1.0f, alpha, width, height);
    }

    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, imageFilter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, imageFilter);
    glViewport(c, 0, b, outputHeight_);
    drawQuad(0.0f, 1.0f, 1.0f, width, height);

    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
    glEnable(GL_CULL_FACE);
    glEnable(GL_DEPTH_TEST);
}

void PalettedDisplay::fadeOut(int steps, int delayMs)
{
    uint32_t* frame = frame_.get();
    const uint32_t* copy = fadeCopy_.get();
    std::memcpy(fadeCopy_.get(), frame, kPixels * sizeof(uint32_t));

    // The fade keeps to its planned time (steps times the delay): where a
    // frame takes longer to draw than a step lasts, as with software OpenGL
    // in a large window, the steps whose moment has passed are skipped.
    // Played frame by frame there, thirty steps of 6 ms took a second and a
    // half, and every key and click of the player's in that time was lost.
    const uint64_t fadeStart = Clock::ticks();
    bool quitRequested = false;
    for (int i = 1; i <= steps;) {
        const float v = 1.0f - static_cast<float>(i) * (1.0f / static_cast<float>(steps));
        for (int p = 0; p < kPixels; ++p) {
            uint32_t out = copy[p] & 0xFF000000u;
            for (int c = 0; c < 3; ++c) {
                const float scaled = static_cast<float>(byteAt(copy[p], c)) * v;
                out |= uint32_t{clampToByte(scaled)} << (8 * c);
            }
            frame[p] = out;
        }
        drawTexture(frame, kWidth, kHeight);
        if (screen_) screen_->present();

        // Whatever the player does until the step's moment has passed is
        // dropped; a quit request restarts the wait.
        uint64_t deadline = fadeStart + static_cast<uint64_t>(i) * static_cast<uint64_t>(std::max(delayMs, 0));
        while (delayMs > 0 && Clock::ticks() < deadline) {
            SDL_Event event;
            while (SDL_PollEvent(&event)) {
                if (event.type == SDL_QUIT) {
                    quitRequested = true;
                    deadline = Clock::ticks() + static_cast<uint64_t>(delayMs);
                    break;
                }
            }
            Clock::delay(1);
        }
        // The next step is the one due now, never past the last, which is
        // always shown.
        int next = i + 1;
        if (delayMs > 0) {
            const uint64_t due = (Clock::ticks() - fadeStart) / static_cast<uint64_t>(delayMs);
            next = std::max(next, static_cast<int>(std::min<uint64_t>(due, static_cast<uint64_t>(steps))));
        }
        i = next;
    }

    for (int p = 0; p < kPixels; ++p) frame[p] = copy[p] & 0xFF000000u;
    drawTexture(frame, kWidth, kHeight);

    // A player who closed the window during the fade still wants to leave:
    // the quit request goes back on the queue for the engine's next input
    // pass, which ends the program as for any quit request.
    if (quitRequested) {
        SDL_Event quit{};
        quit.type = SDL_QUIT;
        SDL_PushEvent(&quit);
    }
}
