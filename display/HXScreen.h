#pragma once
#include <SDL.h>

#include <memory>
#include <string>

struct StereoEyeView;

// The game's window and its OpenGL 2.1 compatibility context. Each frame is
// drawn into a centred 4:3 viewport (beginFrame) and shown by present, which
// can first redraw the viewport through a GLSL pass (pixelation, FXAA, a
// 27-colour dithered palette, scanlines) chosen in the [video] settings. Also
// plays the power-on effect shown at start-up. The VR screen derives from it.
class HXScreen {
public:
    // A viewport in GL window coordinates (origin at the bottom left).
    struct Viewport {
        int x = 0;
        int y = 0;
        int width = 0;
        int height = 0;
        bool operator==(const Viewport&) const = default;
    };

    // The process-wide screen: null while none is stored. Storing one deletes
    // the one held before. Each build's start-up stores its own kind.
    static HXScreen* current();
    static void setCurrent(std::unique_ptr<HXScreen> screen);

    HXScreen();
    // Frees the object only: the window and the context stay until the
    // process ends.
    virtual ~HXScreen();
    HXScreen(const HXScreen&) = delete;
    HXScreen& operator=(const HXScreen&) = delete;

    virtual void init(int width, int height, bool fullscreen);
    virtual void beginFrame();
    virtual void setTitle(const std::string& text);
    virtual void present();
    // Draws one frame of the power-on effect (the caller presents it); sets
    // the power-on done flag, drawing nothing, once the effect has run out.
    virtual void powerOnEffect();
    virtual void initPostProcess();
    // The flat screen has no head-mounted views and never begins a stereo frame.
    virtual int viewCount();
    virtual bool beginStereoFrame(bool& shouldRender);
    virtual bool beginEye(int eye, const float worldMatrix[16], float positionScale, float nearPlane,
                          float farPlane, StereoEyeView& view);
    virtual void finishStereoViews();

    // The 4:3 viewport centred in a drawable of the given size, with bars
    // above and below or left and right.
    static Viewport viewportFor(int drawableWidth, int drawableHeight);

    // Step one of present: when the shader is ready and an effect is on,
    // redraws the current viewport through the post-processing program.
    // Returns whether the pass ran. present() calls it before swapping.
    bool applyPostProcess();

    // The drawable size in pixels and the window size in screen coordinates,
    // as init recorded them.
    int width() const { return width_; }
    int height() const { return height_; }
    int windowWidth() const { return windowWidth_; }
    int windowHeight() const { return windowHeight_; }
    // The window's size in screen coordinates now (the window can have been
    // resized, or the window manager given it another size than the one
    // asked for); the recorded size when there is no window.
    void currentWindowSize(int& w, int& h) const;

    bool powerOnDone() const { return powerOnDone_; }
    void setPowerOnDone(bool done) { powerOnDone_ = done; }

    SDL_Window* window() const { return window_; }
    SDL_GLContext glContext() const { return glContext_; }

    bool shaderReady() const { return shaderReady_; }
    unsigned int postProcessProgram() const { return postProcessProgram_; }
    unsigned int postProcessTexture() const { return postProcessTexture_; }
    bool cpcPalette() const { return cpcPalette_; }
    bool scanlines() const { return scanlines_; }
    bool fxaa() const { return fxaa_; }
    float pixelScale() const { return pixelScale_; }

protected:
    // True when SDL started only its off-screen video driver without being
    // asked for it: no display could be opened.
    static bool fellBackOffScreen();
    bool effectsOn() const;
    // The drawable size now, or the recorded size when SDL reports none.
    void drawableSize(int& w, int& h) const;

    unsigned int postProcessTexture_ = 0;
    unsigned int postProcessProgram_ = 0;
    // The power-on effect's own: each screen (the VR build's flat fallback
    // makes a second one) runs it from the start with a texture of its context.
    float powerOnProgress_ = 0.0f;
    unsigned int scanlineTexture_ = 0;
    bool shaderReady_ = false;
    bool cpcPalette_ = false;
    bool scanlines_ = false;
    bool fxaa_ = false;
    float pixelScale_ = 1.0f;
    int width_ = 0;
    int height_ = 0;
    int windowWidth_ = 0;
    int windowHeight_ = 0;
    bool powerOnDone_ = false;
    SDL_Window* window_ = nullptr;
    SDL_GLContext glContext_ = nullptr;

    // Size the post-process texture was made with; it follows the drawable.
    int textureWidth_ = 0;
    int textureHeight_ = 0;
};
