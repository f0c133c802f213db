/*
 * Keeps the process-wide screen and runs the flat game window: init creates the SDL window and
 * OpenGL 2.1 compatibility context, loads the GL 2.0 shader entry points, and then builds the
 * post-processing program from the [video] settings. Each frame, beginFrame clears the drawable
 * and sets a centred 4:3 viewport with identity matrices, the game draws, and present optionally
 * redraws that viewport through the shader before swapping and clearing again. The post-process
 * pass and the power-on effect both push identity matrices, change GL state and restore it
 * afterwards, so the game's own matrices and depth/cull settings survive them. The stereo methods
 * do nothing on this screen.
 */
#include "display/HXScreen.h"

#include "data/Config.h"
#include "display/GlShaderFunctions.h"

#include <SDL_opengl.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// A function-local static, so the holder is constructed on the first call to current or setCurrent
// rather than during static initialisation.
std::unique_ptr<HXScreen>& screenHolder()
{
    static std::unique_ptr<HXScreen> screen;
    return screen;
}

} // namespace

HXScreen* HXScreen::current()
{
    return screenHolder().get();
}

void HXScreen::setCurrent(std::unique_ptr<HXScreen> screen)
{
    screenHolder() = std::move(screen);
}

namespace {

// GLSL 1.20, the version of the 2.1 context init asks for; the position goes through the
// fixed-function matrices, which applyPostProcess sets to identity so a -1..1 quad covers the
// viewport, and texture unit 0's coordinates reach the fragment stage as uv.
const char* const vertexSource = R"(#version 120
varying vec2 uv;
void main()
{
    uv = gl_MultiTexCoord0.xy;
    gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
}
)";

// Pixelation, then FXAA, then the 27-colour palette with 4x4 ordered
// dithering, then scanlines.
const char* const fragmentSource = R"(#version 120
uniform sampler2D screenTexture;
uniform float screenWidth;
uniform float screenHeight;
uniform float pixelScale;
uniform int useCPC;
uniform int useScanlines;
uniform int useFXAA;
varying vec2 uv;

const vec3 palette[27] = vec3[27](
    vec3(0.0157, 0.0157, 0.0157), vec3(0.5020, 0.5020, 0.5020), vec3(1.0, 1.0, 1.0),
    vec3(0.5020, 0.0, 0.0), vec3(1.0, 0.0, 0.0), vec3(1.0, 0.5020, 0.5020),
    vec3(1.0, 0.4980, 0.0), vec3(1.0, 1.0, 0.5020), vec3(1.0, 1.0, 0.0),
    vec3(0.5020, 0.5020, 0.0), vec3(0.0, 0.5020, 0.0), vec3(0.0039, 1.0, 0.0),
    vec3(0.5020, 1.0, 0.0), vec3(0.5020, 1.0, 0.5020), vec3(0.0039, 1.0, 0.5020),
    vec3(0.0, 0.5020, 0.5020), vec3(0.0039, 1.0, 1.0), vec3(0.5020, 1.0, 1.0),
    vec3(0.0, 0.5020, 1.0), vec3(0.0, 0.0, 1.0), vec3(0.0, 0.0, 0.4980),
    vec3(0.4980, 0.0, 1.0), vec3(0.5020, 0.5020, 1.0), vec3(1.0, 0.5020, 1.0),
    vec3(1.0, 0.0, 1.0), vec3(1.0, 0.0, 0.5020), vec3(0.5020, 0.0, 0.5020));

const float bayer[16] = float[16](
    0.0, 8.0, 2.0, 10.0,
    12.0, 4.0, 14.0, 6.0,
    3.0, 11.0, 1.0, 9.0,
    15.0, 7.0, 13.0, 5.0);

float luma(vec3 c)
{
    return dot(c, vec3(0.299, 0.587, 0.114));
}

float lumaAt(vec2 p)
{
    return luma(texture2D(screenTexture, p).rgb);
}

void main()
{
    vec2 coord = uv;
    if (pixelScale > 1.0) {
        vec2 cell = vec2(pixelScale / screenWidth, pixelScale / screenHeight);
        coord = (floor(coord / cell) + 0.5) * cell;
    }
    vec4 colour = texture2D(screenTexture, coord);

    if (useFXAA == 1) {
        vec2 texel = vec2(pixelScale / screenWidth, pixelScale / screenHeight);
        float lC = luma(colour.rgb);
        float lN = lumaAt(coord + vec2(0.0, texel.y));
        float lS = lumaAt(coord - vec2(0.0, texel.y));
        float lE = lumaAt(coord + vec2(texel.x, 0.0));
        float lW = lumaAt(coord - vec2(texel.x, 0.0));
        float lumaMin = min(lC, min(min(lN, lS), min(lE, lW)));
        float lumaMax = max(lC, max(max(lN, lS), max(lE, lW)));
        if (lumaMax - lumaMin >= max(0.0312, lumaMax * 0.125)) {
            float lNW = lumaAt(coord + vec2(-texel.x, texel.y));
            float lNE = lumaAt(coord + vec2(texel.x, texel.y));
            float lSW = lumaAt(coord + vec2(-texel.x, -texel.y));
            float lSE = lumaAt(coord + vec2(texel.x, -texel.y));
            float horizontal = 2.0 * abs(lN + lS - 2.0 * lC) + abs(lNW + lNE - 2.0 * lN) + abs(lSW + lSE - 2.0 * lS);
            float vertical = 2.0 * abs(lE + lW - 2.0 * lC) + abs(lNE + lSE - 2.0 * lE) + abs(lNW + lSW - 2.0 * lW);
            bool isHorizontal = horizontal >= vertical;
            vec2 step = isHorizontal ? vec2(0.0, texel.y) : vec2(texel.x, 0.0);
            float first = isHorizontal ? abs(lS - lC) : abs(lW - lC);
            float second = isHorizontal ? abs(lN - lC) : abs(lE - lC);
            vec2 dir = first >= second ? -step : step;
            vec4 a = texture2D(screenTexture, coord + dir * 0.5);
            vec4 b = texture2D(screenTexture, coord - dir * 0.5);
            vec4 blend = (a + b) * 0.5;
            float lB = luma(blend.rgb);
            colour = (lB < lumaMin || lB > lumaMax) ? a : blend;
        }
    }

    if (useCPC == 1) {
        float ix = mod(floor(gl_FragCoord.x / pixelScale), 4.0);
        float iy = mod(floor(gl_FragCoord.y / pixelScale), 4.0);
        float t = bayer[int(clamp(iy * 4.0 + ix, 0.0, 15.0))] / 16.0;
        vec3 target = clamp(colour.rgb + (t - 0.5) * 0.25, 0.0, 1.0);
        vec3 best = palette[0];
        vec3 d = target - best;
        float bestDistance = dot(d, d);
        for (int i = 1; i < 27; ++i) {
            d = target - palette[i];
            float distance = dot(d, d);
            if (distance < bestDistance) {
                bestDistance = distance;
                best = palette[i];
            }
        }
        colour.rgb = best;
    }

    if (useScanlines == 1) {
        float line = mod(floor(coord.y * screenHeight / pixelScale), 2.0);
        colour.rgb *= 1.0 - 0.4 * line;
    }

    gl_FragColor = colour;
}
)";

// Compiles one stage; on failure prints the log with `errorFormat` and
// deletes the shader object, returning 0.
GLuint compileShader(GLenum stage, const char* source, const char* errorFormat)
{
    using namespace gl20;
    // Calls through the gl20 pointers, so loadGlShaderFunctions must already have succeeded in the
    // current context.
    const GLuint shader = glCreateShader(stage);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint status = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &status);
    if (status == GL_TRUE) return shader;
    // Zero-filled so the printf gets a terminated string even when the driver writes no log;
    // longer logs are cut to 511 characters.
    char log[512] = {};
    glGetShaderInfoLog(shader, sizeof log, nullptr, log);
    std::printf(errorFormat, log);
    // The shader is deleted here, so callers only ever have to free stages that compiled.
    glDeleteShader(shader);
    return 0;
}

// A 1 x 256 column of greys, sin(0.5 i) * 0.15 + 0.85 of full white, so between about 178 and 255;
// e.g. i = 0 gives 0.85 * 255 = 216. REPEAT wrapping lets the power-on overlay tile it, and the
// texture is left bound on return.
GLuint makeScanlineTexture()
{
    std::vector<unsigned char> texels(256 * 4);
    for (int i = 0; i < 256; ++i) {
        const auto grey = static_cast<unsigned char>((std::sin(0.5f * static_cast<float>(i)) * 0.15f + 0.85f) * 255.0f);
        texels[i * 4 + 0] = grey;
        texels[i * 4 + 1] = grey;
        texels[i * 4 + 2] = grey;
        texels[i * 4 + 3] = 255;
    }
    GLuint scanlineTexture = 0;
    glGenTextures(1, &scanlineTexture);
    glBindTexture(GL_TEXTURE_2D, scanlineTexture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    // Each row is 4 bytes, so alignment 4 fits; this also changes the unpack alignment for later
    // uploads.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 256, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    return scanlineTexture;
}

// Emits one quad's corners counter-clockwise; it must be called between glBegin(GL_QUADS) and
// glEnd.
void fillRect(float x0, float y0, float x1, float y1)
{
    glVertex2f(x0, y0);
    glVertex2f(x1, y0);
    glVertex2f(x1, y1);
    glVertex2f(x0, y1);
}

// The runtime library's rand, reduced to the 0..32767 range the noise
// formula is written for (glibc's rand goes up to 2^31 - 1).
float rand15()
{
    // Masking keeps the low 15 bits, so the value is 0..32767 whatever the library's RAND_MAX, and
    // dividing by 32767 gives 0..1.
    return static_cast<float>(std::rand() & 0x7fff);
}

// With both matrices at identity, vertex coordinates -1..1 map straight onto the viewport's edges.
// The modelview matrix is left as the current mode, and each call must be paired with popMatrices.
void pushIdentityMatrices()
{
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
}

// Pops both stacks in the order they were pushed and leaves modelview as the current mode.
void popMatrices()
{
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
}

} // namespace

HXScreen::HXScreen() = default;

HXScreen::~HXScreen() = default;

// c is the width a 4:3 picture needs at full height. For 1920x1080, c = 1440, which fits, giving
// {240, 0, 1440, 1080}. For 1280x1024, c = 1365 is too wide, so d = 960 and the result is {0, 32,
// 1280, 960}. Both products are truncated to whole pixels.
HXScreen::Viewport HXScreen::viewportFor(int w, int h)
{
    const int c = static_cast<int>(static_cast<float>(h) * 1.3333334f);
    if (w < c) {
        const int d = static_cast<int>(static_cast<float>(w) * 0.75f);
        return {0, (h - d) / 2, w, d};
    }
    return {(w - c) / 2, 0, c, h};
}

void HXScreen::currentWindowSize(int& w, int& h) const
{
    w = windowWidth_;
    h = windowHeight_;
    // SDL overwrites both values when a window exists; otherwise the sizes recorded by init stand.
    if (window_) SDL_GetWindowSize(window_, &w, &h);
}

void HXScreen::drawableSize(int& w, int& h) const
{
    w = 0;
    h = 0;
    // On high-DPI displays the drawable in pixels can be larger than the window's size in screen
    // coordinates; a zero or negative answer falls back on the size init recorded.
    if (window_) SDL_GL_GetDrawableSize(window_, &w, &h);
    if (w <= 0 || h <= 0) {
        w = width_;
        h = height_;
    }
}

bool HXScreen::fellBackOffScreen()
{
    // When no display can be opened, SDL goes on down its list of video
    // drivers to the off-screen one, which draws into an EGL context that no
    // window shows and no headset runtime can share. Taken only when asked for.
    const char* driver = SDL_GetCurrentVideoDriver();
    // Only the off-screen driver counts, compared without regard to case.
    if (driver == nullptr || SDL_strcasecmp(driver, "offscreen") != 0)
        return false;
    const char* asked = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    // A hint that names offscreen anywhere, even within a list of drivers, counts as having asked
    // for it, so the fallback is not reported.
    return asked == nullptr || SDL_strcasestr(asked, "offscreen") == nullptr;
}

// Each failure prints a message and returns with the later members still at their defaults;
// present and powerOnEffect test glContext_, so after an early return they draw nothing.
void HXScreen::init(int width, int height, bool fullscreen)
{
    width_ = width;
    height_ = height;
    // Set before SDL_Init so the video subsystem sees them when it starts.
    SDL_SetHint("SDL_WINDOWS_DPI_AWARENESS", "permonitorv2");
    SDL_SetHint("SDL_VIDEO_HIGHDPI_DISABLED", "0");

    if (SDL_Init(SDL_INIT_AUDIO | SDL_INIT_VIDEO | SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER | SDL_INIT_EVENTS) != 0) {
        std::printf("Unable to initialize SDL: %s\n", SDL_GetError());
        return;
    }
    if (fellBackOffScreen()) {
        std::printf("Unable to initialize SDL: %s\n", "no display could be opened (only the offscreen video driver started)");
        return;
    }

    SDL_SetHint("SDL_IME_SHOW_UI", "1");
    // The fixed-function calls used here (glBegin, the matrix stacks) and GLSL 1.20 need a 2.1
    // compatibility context.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);

    // A fullscreen window is not made resizable; both kinds ask for a high-DPI drawable.
    const Uint32 flags = fullscreen ? (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI)
                                    : (SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    window_ = SDL_CreateWindow("Vantorfall", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, width_, height_, flags);
    if (!window_) {
        std::printf("SDL_CreateWindow failed: %s\n", SDL_GetError());
        return;
    }

    int drawableW = 0;
    int drawableH = 0;
    SDL_GL_GetDrawableSize(window_, &drawableW, &drawableH);
    // From here on width_ and height_ hold drawable pixels, not the size that was asked for,
    // whenever SDL reports a drawable.
    if (drawableW > 0 && drawableH > 0) {
        width_ = drawableW;
        height_ = drawableH;
    }
    SDL_GetWindowSize(window_, &windowWidth_, &windowHeight_);

    glContext_ = SDL_GL_CreateContext(window_);
    if (!glContext_) {
        std::printf("SDL_GL_CreateContext failed: %s\n", SDL_GetError());
        return;
    }
    // The context must be current before the entry points are looked up, since they are fetched
    // from it.
    SDL_GL_MakeCurrent(window_, glContext_);

    if (!loadGlShaderFunctions()) {
        std::printf("[HXScreen] Failed to load OpenGL extensions\n");
        return;
    }

    // A swap interval of 1 ties each swap to the display's refresh.
    SDL_GL_SetSwapInterval(1);
    beginFrame();
    SDL_ShowWindow(window_);
    // Runs last because it needs the context and the loaded functions; without either it only
    // reads the settings.
    initPostProcess();
}

void HXScreen::beginFrame()
{
    int w = 0;
    int h = 0;
    drawableSize(w, h);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    // glClear is not limited by the viewport, so the bars around the 4:3 area are cleared to black
    // too.
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    const Viewport v = viewportFor(w, h);
    glViewport(v.x, v.y, v.width, v.height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

void HXScreen::setTitle(const std::string& text)
{
    if (window_) SDL_SetWindowTitle(window_, text.c_str());
}

void HXScreen::initPostProcess()
{
    using namespace gl20;
    // The settings are read before the context check, so the getters report them even when no
    // shader is built.
    Config* config = Config::instance();
    cpcPalette_ = config->getBool("video", "fx_cpc_palette", false);
    scanlines_ = config->getBool("video", "fx_scanlines", false);
    // A scale below 1 would divide by zero in the shader; 1 means no pixelation.
    pixelScale_ = static_cast<float>(std::max(1, config->getInt("video", "fx_pixel_scale", 1)));
    fxaa_ = config->getBool("video", "fx_fxaa", false);

    // glCreateShader is null when the entry points were never loaded.
    if (!glContext_ || !glCreateShader) return;

    const GLuint vertex = compileShader(GL_VERTEX_SHADER, vertexSource, "[HXScreen] vertex shader error: %s\n");
    if (!vertex) return;
    const GLuint fragment =
        compileShader(GL_FRAGMENT_SHADER, fragmentSource, "[HXScreen] fragment shader error: %s\n");
    if (!fragment) {
        glDeleteShader(vertex);
        return;
    }

    postProcessProgram_ = glCreateProgram();
    glAttachShader(postProcessProgram_, vertex);
    glAttachShader(postProcessProgram_, fragment);
    glLinkProgram(postProcessProgram_);
    GLint linked = GL_FALSE;
    glGetProgramiv(postProcessProgram_, GL_LINK_STATUS, &linked);
    // The shaders can be deleted once linked; the program keeps what it needs.
    if (linked == GL_TRUE) {
        glDeleteShader(vertex);
        glDeleteShader(fragment);
        shaderReady_ = true;
        std::printf("[HXScreen] post-process shader ready\n");
        return;
    }
    char log[512] = {};
    glGetProgramInfoLog(postProcessProgram_, sizeof log, nullptr, log);
    std::printf("[HXScreen] shader link error: %s\n", log);
    // On a failed link the program id goes back to 0 and shaderReady_ stays false, so
    // applyPostProcess never runs.
    glDeleteProgram(postProcessProgram_);
    postProcessProgram_ = 0;
    glDeleteShader(vertex);
    glDeleteShader(fragment);
}

bool HXScreen::effectsOn() const
{
    // A pixel scale of 1 with every flag off would redraw the frame unchanged, so the pass is
    // skipped.
    return cpcPalette_ || scanlines_ || fxaa_ || pixelScale_ > 1.0f;
}

bool HXScreen::applyPostProcess()
{
    using namespace gl20;
    if (!shaderReady_ || !effectsOn()) return false;

    // The copy follows the drawable as it is now: after the window has been
    // resized, a texture of the first size would stretch or cut the frame.
    int w = 0;
    int h = 0;
    drawableSize(w, h);
    if (w <= 0 || h <= 0) return false;

    // Created on the first pass; nearest filtering keeps pixelated cells hard-edged.
    if (!postProcessTexture_) {
        glGenTextures(1, &postProcessTexture_);
        glBindTexture(GL_TEXTURE_2D, postProcessTexture_);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    } else {
        glBindTexture(GL_TEXTURE_2D, postProcessTexture_);
    }
    // Storage is reallocated only when the drawable size changes; the data pointer is null, so
    // glTexImage2D only allocates.
    if (textureWidth_ != w || textureHeight_ != h) {
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, w, h, 0, GL_RGB, GL_UNSIGNED_BYTE, nullptr);
        textureWidth_ = w;
        textureHeight_ = h;
    }
    // Copies the whole drawable from its bottom-left corner into the texture; the viewport is then
    // cleared and redrawn from that copy.
    glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, w, h);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    // Both settings are saved so they can be restored exactly as the game left them after the
    // pass.
    const GLboolean depthTest = glIsEnabled(GL_DEPTH_TEST);
    const GLboolean cullFace = glIsEnabled(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    pushIdentityMatrices();

    glUseProgram(postProcessProgram_);
    // The uniform locations are looked up on every pass; the sampler reads texture unit 0, where
    // the copy is bound.
    glUniform1i(glGetUniformLocation(postProcessProgram_, "screenTexture"), 0);
    glUniform1f(glGetUniformLocation(postProcessProgram_, "screenWidth"), static_cast<float>(w));
    glUniform1f(glGetUniformLocation(postProcessProgram_, "screenHeight"), static_cast<float>(h));
    glUniform1f(glGetUniformLocation(postProcessProgram_, "pixelScale"), pixelScale_);
    glUniform1i(glGetUniformLocation(postProcessProgram_, "useCPC"), cpcPalette_ ? 1 : 0);
    glUniform1i(glGetUniformLocation(postProcessProgram_, "useScanlines"), scanlines_ ? 1 : 0);
    glUniform1i(glGetUniformLocation(postProcessProgram_, "useFXAA"), fxaa_ ? 1 : 0);

    GLint vp[4] = {0, 0, w, h};
    // Reads the viewport currently in force, normally the one beginFrame set; the initial values
    // in vp are replaced by that query.
    glGetIntegerv(GL_VIEWPORT, vp);
    const float fw = static_cast<float>(w);
    const float fh = static_cast<float>(h);
    // These coordinates select the viewport's own area of the full-drawable copy. For a 1920x1080
    // drawable with viewport {240, 0, 1440, 1080}, u runs from 0.125 to 0.875 and v from 0 to 1,
    // so the picture is redrawn in place.
    const float u0 = static_cast<float>(vp[0]) / fw;
    const float v0 = static_cast<float>(vp[1]) / fh;
    const float u1 = static_cast<float>(vp[0] + vp[2]) / fw;
    const float v1 = static_cast<float>(vp[1] + vp[3]) / fh;
    glEnable(GL_TEXTURE_2D);
    glBegin(GL_QUADS);
    glTexCoord2f(u0, v0);
    glVertex2f(-1.0f, -1.0f);
    glTexCoord2f(u1, v0);
    glVertex2f(1.0f, -1.0f);
    glTexCoord2f(u1, v1);
    glVertex2f(1.0f, 1.0f);
    glTexCoord2f(u0, v1);
    glVertex2f(-1.0f, 1.0f);
    glEnd();

    glDisable(GL_TEXTURE_2D);
    glUseProgram(0);
    // State is restored after the program is unbound; popMatrices leaves modelview as the current
    // matrix mode.
    if (cullFace) glEnable(GL_CULL_FACE);
    popMatrices();
    if (depthTest) glEnable(GL_DEPTH_TEST);
    return true;
}

void HXScreen::present()
{
    if (!glContext_) return;
    // The result is not used here; when the pass does not run, the frame is swapped as the game
    // drew it.
    applyPostProcess();
    SDL_GL_SwapWindow(window_);
    // The back buffer is cleared after the swap so the next frame starts from black.
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void HXScreen::powerOnEffect()
{
    // Without a context there is nothing to show; the effect still runs out
    // so that start-up goes on.
    const bool canDraw = glContext_ != nullptr;
    // Made once per screen, in that screen's own context.
    if (canDraw && scanlineTexture_ == 0) scanlineTexture_ = makeScanlineTexture();

    // Each call adds 1/60, capped at 3, so f runs from 0 to 1 over about 180 calls. Progress is
    // counted before the context check, so the effect still ends without one.
    powerOnProgress_ = std::min(powerOnProgress_ + 1.0f / 60.0f, 3.0f);
    const float f = powerOnProgress_ / 3.0f;
    if (f >= 1.0f) {
        powerOnDone_ = true;
        return;
    }
    if (!canDraw) return;

    pushIdentityMatrices();
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);

    // Phase one, f below 0.1: a thin horizontal line grows from the centre to full width as t goes
    // from 0 to 1.
    if (f < 0.1f) {
        const float t = f / 0.1f;
        glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
        glBegin(GL_QUADS);
        fillRect(-t, -0.005f, t, 0.005f);
        glEnd();
    }
    // Phase two: that line opens into a white band covering the whole height by f = 0.2. From 0.2
    // to 0.3 the frame stays black.
    if (f >= 0.1f && f < 0.2f) {
        const float g = (f - 0.1f) / 0.1f;
        glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
        glBegin(GL_QUADS);
        fillRect(-1.0f, -g, 1.0f, g);
        glEnd();
    }
    // Noise made of 10000 small squares, with alpha falling from 0.625 at f = 0.3 to 0.125 near
    // 0.7.
    if (f >= 0.3f && f < 0.7f) {
        glColor4f(1.0f, 1.0f, 1.0f, 1.0f - f / 0.8f);
        glBegin(GL_QUADS);
        for (int i = 0; i < 10000; ++i) {
            const float x = rand15() / 32767.0f * 2.0f - 1.0f;
            const float y = rand15() / 32767.0f * 2.0f - 1.0f;
            const float s = rand15() * 0.002f / 32767.0f + 0.003f;
            fillRect(x - s, y - s, x + s, y + s);
        }
        glEnd();
    }
    // A bright bar sweeps up the screen, its centre moving from y ≈ -0.67 at f = 0.3 to 1 at f =
    // 0.8.
    if (f > 0.3f && f < 0.8f) {
        const float y = (f - 0.2f) / 0.6f * 2.0f - 1.0f;
        glColor4f(1.0f, 1.0f, 1.0f, 0.8f);
        glBegin(GL_QUADS);
        fillRect(-1.0f, y - 0.05f, 1.0f, y + 0.05f);
        glEnd();
    }
    // The scanline column is tiled 600 times down the screen, and its alpha rises from 0 at f =
    // 0.5 to 0.3 at the end.
    if (f > 0.5f) {
        glEnable(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, scanlineTexture_);
        glColor4f(1.0f, 1.0f, 1.0f, (f - 0.5f) * 2.0f * 0.3f);
        glBegin(GL_QUADS);
        glTexCoord2f(0.0f, 0.0f);
        glVertex2f(-1.0f, 1.0f);
        glTexCoord2f(800.0f, 0.0f);
        glVertex2f(1.0f, 1.0f);
        glTexCoord2f(800.0f, 600.0f);
        glVertex2f(1.0f, -1.0f);
        glTexCoord2f(0.0f, 600.0f);
        glVertex2f(-1.0f, -1.0f);
        glEnd();
        glDisable(GL_TEXTURE_2D);
    }

    // Blending is turned off and the colour reset to white so later drawing is not tinted or
    // blended by this effect.
    glDisable(GL_BLEND);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    popMatrices();
}

int HXScreen::viewCount()
{
    return 0;
}

// shouldRender is cleared as well, so a caller that checks it skips stereo rendering.
bool HXScreen::beginStereoFrame(bool& shouldRender)
{
    shouldRender = false;
    return false;
}

bool HXScreen::beginEye(int, const float*, float, float, float, StereoEyeView&)
{
    return false;
}

void HXScreen::finishStereoViews() {}
