/*
 * Runs a loading job on a worker thread while the main thread draws what the job reports. The job
 * writes progress through an atomic, and log lines and notices under mutex_; the main thread reads
 * them by copy, or under the lock while drawing. Both the loading screen and the notices paint one
 * 1920x1080 SDL surface with SDL_ttf, made on first use, and presentSurface draws it as a
 * full-viewport GL quad. The surface and font are given back when the job is done, by endNotices,
 * or by the destructor, which also joins the worker.
 */
#include "engine/Loader.h"

#include <SDL.h>
#include <SDL_opengl.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

// A function-local static, so it is built on its first call whatever the order of static
// initialisation; it guards the holder between instance and destroyInstance.
std::mutex& holderMutex()
{
    static std::mutex m;
    return m;
}

// The global owning pointer. Created on first use, so it is destroyed (and
// the worker joined) before the asset manager whose constructor made it.
std::unique_ptr<Loader>& holder()
{
    static std::unique_ptr<Loader> loader;
    return loader;
}

} // namespace

Loader::Loader() = default;

Loader::~Loader()
{
    // Joining from the worker itself throws std::system_error (deadlock),
    // which ends the program: a job must never destroy its own loader.
    joinWorker();
    freeLoadingScreen();
}

Loader* Loader::instance()
{
    std::unique_ptr<Loader>& loader = holder();
    const std::lock_guard<std::mutex> lock(holderMutex());
    // Only the first caller constructs; every later caller, from any thread, gets the same pointer
    // until destroyInstance empties the holder.
    if (!loader) loader = std::make_unique<Loader>();
    return loader.get();
}

void Loader::destroyInstance()
{
    // The loader is moved out under the lock but destroyed after the lock is released, when this
    // local goes out of scope. The destructor's join may wait for a long job, and a job calling
    // instance() meanwhile would otherwise wait forever on holderMutex. The holder is left empty,
    // so a later instance() makes a new loader.
    std::unique_ptr<Loader> loader;
    {
        const std::lock_guard<std::mutex> lock(holderMutex());
        loader = std::move(holder());
    }
}

void Loader::start(Job job)
{
    // A std::thread that is still joinable must not be assigned over, or std::terminate runs.
    // Resetting before the new thread starts keeps the new job's first lines from being cleared.
    // The lambda captures this, so the loader must outlive the thread, which the destructor's join
    // ensures.
    joinWorker();
    reset();
    worker_ = std::thread([this, job = std::move(job)] { threadMain(job); });
}

void Loader::threadMain(const Job& job)
{
    done_.store(false, std::memory_order_release);
    // The job gets this loader to call setProgress, addMessage and addNotice on.
    job(this);
    // Done is raised only after the job returned and its last line is
    // logged, so everything the job did, "Finished loading." included, is
    // complete when the main thread sees it.
    addMessage("Finished loading.");
    // The release store pairs with the acquire load in isDone, so a main thread that sees true
    // also sees every write the job made before it.
    done_.store(true, std::memory_order_release);
}

void Loader::addMessage(const std::string& line)
{
    const std::lock_guard<std::mutex> lock(mutex_);
    // With 20 lines held, a 21st moves the front string out, pops it, reassigns its buffer and
    // pushes it at the back, so the size stays 20.
    if (logLines_.size() < maxLogLines) {
        logLines_.push_back(line);
        return;
    }
    // Full: the oldest line's storage is reused for the newest.
    std::string reused = std::move(logLines_.front());
    logLines_.pop_front();
    reused.assign(line);
    logLines_.push_back(std::move(reused));
}

std::vector<std::string> Loader::getMessages() const
{
    const std::lock_guard<std::mutex> lock(mutex_);
    // The copy is made under the lock, so the caller can iterate over it while the worker goes on
    // appending.
    return {logLines_.begin(), logLines_.end()};
}

void Loader::addNotice(const std::string& line)
{
    const std::lock_guard<std::mutex> lock(mutex_);
    notices_.push_back(line);
}

std::vector<std::string> Loader::getNotices() const
{
    const std::lock_guard<std::mutex> lock(mutex_);
    return notices_;
}

void Loader::joinWorker()
{
    // A default-constructed or already joined thread is not joinable, so calling this before any
    // start, or twice, does nothing.
    if (worker_.joinable()) worker_.join();
}

void Loader::reset()
{
    // Both callers join the worker first, so nothing appends while the log is cleared.
    const std::lock_guard<std::mutex> lock(mutex_);
    done_.store(false, std::memory_order_release);
    progress_.store(0.0f, std::memory_order_release);
    logLines_.clear();
    notices_.clear();
}

// ---- loading screen -------------------------------------------------------

namespace {

// Text and bar positions are in this fixed space; presentSurface stretches it over whatever
// viewport is current.
constexpr int surfaceWidth = 1920;
constexpr int surfaceHeight = 1080;

void blitText(TTF_Font* font, const char* text, int x, int y, SDL_Surface* target,
              SDL_Color colour = {255, 255, 255, 255})
{
    // Null when rendering fails; the line is then skipped.
    SDL_Surface* rendered = TTF_RenderUTF8_Solid(font, text, colour);
    if (!rendered) return;
    SDL_Rect where = {x, y, 0, 0};
    // SDL_BlitSurface takes the width and height from the source, not from the rect, and clips
    // text that runs past the target.
    SDL_BlitSurface(rendered, nullptr, target, &where);
    SDL_FreeSurface(rendered);
}

void fill(SDL_Surface* surface, int x, int y, int w, int h, Uint8 r, Uint8 g, Uint8 b)
{
    const SDL_Rect rect = {x, y, w, h};
    SDL_FillRect(surface, &rect, SDL_MapRGBA(surface->format, r, g, b, 255));
}

} // namespace

void Loader::init()
{
    if (TTF_Init() != 0) {
        std::fprintf(stderr, "Failed to initialize SDL_ttf: %s\n", SDL_GetError());
        std::exit(1);
    }
    // Like start, init leaves no earlier job running and clears done, progress and the log.
    joinWorker();
    reset();
}

bool Loader::makeLoadingScreen()
{
    if (!screenSurface_) {
        // These masks make 32-bit ARGB pixels, the layout presentSurface uploads as GL_BGRA.
        screenSurface_ = SDL_CreateRGBSurface(0, surfaceWidth, surfaceHeight, 32, 0x00FF0000u, 0x0000FF00u,
                                              0x000000FFu, 0xFF000000u);
        if (!screenSurface_) {
            std::fprintf(stderr, "Failed to create loading surface: %s\n", SDL_GetError());
            // Nothing is drawn or presented this frame; the surface is tried again on the next
            // call.
            return false;
        }
    }
    // A font that does not open is not asked for again on every frame.
    if (!screenFontTried_) {
        screenFontTried_ = true;
        // The font is opened only while SDL_ttf is initialised; a null font leaves every frame
        // black.
        screenFont_ = TTF_WasInit() ? TTF_OpenFont(fontPath, 36) : nullptr;
    }
    return true;
}

void Loader::freeLoadingScreen()
{
    // The font is closed only while SDL_ttf is still up. Clearing screenFontTried_ lets a later
    // makeLoadingScreen open it again.
    if (screenFont_ && TTF_WasInit()) TTF_CloseFont(screenFont_);
    screenFont_ = nullptr;
    screenFontTried_ = false;
    if (screenSurface_) SDL_FreeSurface(screenSurface_);
    screenSurface_ = nullptr;
}

void Loader::drawLoadingScreen()
{
    // Every call after the job is done returns here. Only the first one has anything to free, and
    // the caller's own frame is not drawn over.
    if (isDone()) {
        freeLoadingScreen();  // the screen is not shown again
        return;
    }
    if (!makeLoadingScreen()) return;

    SDL_Surface* surface = screenSurface_;
    // The frame is cleared to opaque black each time, so no text of the previous frame shows
    // through.
    SDL_FillRect(surface, nullptr, SDL_MapRGBA(surface->format, 0, 0, 0, 255));

    if (TTF_Font* font = screenFont_) {
        char progressText[64];
        // "%.0f" rounds, so 42.6 shows as "Loading... 43".
        std::snprintf(progressText, sizeof progressText, "Loading... %.0f", static_cast<double>(getProgress()));
        const SDL_Color white = {255, 255, 255, 255};
        if (SDL_Surface* progressSurface = TTF_RenderUTF8_Solid(font, progressText, white)) {
            blitText(font, "Vantorfall", 50, 50, surface);
            SDL_Rect where = {100, 150, 0, 0};
            SDL_BlitSurface(progressSurface, nullptr, surface, &where);

            // Each log line sits one rendered line height plus 5 pixels below the one before. The
            // first is at 150 + step, and the 20th at 150 + 20 * step.
            const int step = progressSurface->h + 5;
            {
                // The lock is held while the whole log is rendered, so the worker's addMessage
                // waits until drawing ends.
                const std::lock_guard<std::mutex> lock(mutex_);
                int y = 150;
                for (const std::string& line : logLines_) {
                    y += step;
                    blitText(font, line.c_str(), 100, y, surface);
                }
            }

            // The grey frame is 1720x20 at (100, 1040); the green bar starts 2 pixels inside it
            // and fills at most 1716 = 1720 - 4 pixels.
            fill(surface, 100, 1040, 1720, 20, 100, 100, 100);
            const float progress = std::clamp(getProgress(), 0.0f, 100.0f);
            // For example, 50 percent gives 0.5 * 1716 = 858 pixels, and 100 fills the frame's
            // inside.
            const int barWidth = static_cast<int>(progress / 100.0f * 1716.0f);
            fill(surface, 102, 1042, barWidth, 16, 0, 255, 0);
            SDL_FreeSurface(progressSurface);
        }
    }
    // This runs even without a font, which presents the black frame.
    presentSurface();
}

bool Loader::drawNoticeLines(const std::vector<std::string>& notices)
{
    // Returns false with nothing drawn when there are no lines or the surface cannot be made.
    if (notices.empty() || !makeLoadingScreen()) return false;
    SDL_Surface* surface = screenSurface_;
    SDL_FillRect(surface, nullptr, SDL_MapRGBA(surface->format, 0, 0, 0, 255));
    if (TTF_Font* font = screenFont_) {
        blitText(font, "Vantorfall", 50, 50, surface);
        // Line spacing is the font's line skip plus 5 pixels; the yellow notice lines start at y =
        // 150.
        const int step = TTF_FontLineSkip(font) + 5;
        int y = 150;
        for (const std::string& line : notices) {
            blitText(font, line.c_str(), 100, y, surface, {255, 220, 0, 255});
            y += step;
        }
    }
    presentSurface();
    return true;
}

void Loader::presentSurface()
{
    SDL_Surface* surface = screenSurface_;
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // The projection and modelview are pushed as identity with a -1..1 ortho, so the quad's
    // corners land on the viewport's corners. Both are popped at the end, so the caller's
    // transforms survive.
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(-1.0, 1.0, -1.0, 1.0, -1.0, 1.0);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();

    GLuint texture = 0;
    // A texture is made, uploaded and deleted on every call, one per presented frame.
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    GLint previousEnvMode = GL_MODULATE;
    // GL_REPLACE makes the quad show the texels regardless of the current colour; the saved mode
    // is put back after drawing.
    glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &previousEnvMode);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    // The row length in pixels is pitch / 4, which covers any padding SDL adds to a row. It goes
    // back to 0 after the upload, so later uploads get the default.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, surface->pitch / 4);
    // The surface's 32-bit ARGB pixels are B, G, R, A bytes in memory.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, surface->w, surface->h, 0, GL_BGRA, GL_UNSIGNED_BYTE, surface->pixels);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);

    // Blending and culling are put back as they were found, so the frame
    // drawn next starts from the state it left.
    const GLboolean blend = glIsEnabled(GL_BLEND);
    const GLboolean cullFace = glIsEnabled(GL_CULL_FACE);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glEnable(GL_TEXTURE_2D);
    glBegin(GL_QUADS);
    // The surface's top row (t = 0) is placed at y = +1, the top of the viewport, so the image is
    // upright.
    glTexCoord2f(0.0f, 0.0f);
    glVertex2f(-1.0f, 1.0f);
    glTexCoord2f(1.0f, 0.0f);
    glVertex2f(1.0f, 1.0f);
    glTexCoord2f(1.0f, 1.0f);
    glVertex2f(1.0f, -1.0f);
    glTexCoord2f(0.0f, 1.0f);
    glVertex2f(-1.0f, -1.0f);
    glEnd();
    glDisable(GL_TEXTURE_2D);
    if (cullFace) glEnable(GL_CULL_FACE);
    if (blend) glEnable(GL_BLEND);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, previousEnvMode);

    glDeleteTextures(1, &texture);
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
}
