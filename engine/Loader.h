#pragma once
#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct SDL_Surface;
struct _TTF_Font;

// Runs the loading job on a background thread at start-up while the main
// thread draws the loading screen. The job reports its progress; the asset
// manager writes its log lines here. The log keeps only the last lines, which
// is all the loading screen has room for.
//
// Start-up's SDL_ttf set-up (`init`) and the loading-screen drawing
// (`drawLoadingScreen`) belong with the window code; they use joinWorker()
// and reset() below and read the log under `mutex_`.
class Loader {
public:
    using Job = std::function<void(Loader*)>;

    static constexpr size_t maxLogLines = 20;
    // The loading screen's font, a program asset.
    static constexpr const char* fontPath = "./assets/fonts/AcPlus_IBM_VGA_9x16.ttf";

    Loader();
    ~Loader();
    Loader(const Loader&) = delete;
    Loader& operator=(const Loader&) = delete;

    // The process-wide loader, created when absent (by the asset manager's
    // constructor or by start-up).
    static Loader* instance();
    // Destroys the process-wide loader (at exit), joining its thread.
    static void destroyInstance();

    // Starts SDL_ttf for the loading screen (ending the program with exit
    // code 1 when it cannot), then joins a worker left from an earlier start
    // and clears done, progress and the log.
    void init();

    // Draws one frame of the loading screen (title, progress in percent, the
    // log, a progress bar) over the current viewport; main thread, GL context
    // current. Draws nothing once the job is done. Without the font the frame
    // is black.
    void drawLoadingScreen();

    // Joins a previous worker, clears done, progress and the log, and runs
    // the job on a new thread. A thread that cannot start throws
    // std::system_error.
    void start(Job job);

    bool isDone() const { return done_.load(std::memory_order_acquire); }

    // Percent, 0 to 100.
    void setProgress(float percent) { progress_.store(percent, std::memory_order_release); }
    float getProgress() const { return progress_.load(std::memory_order_acquire); }

    // Appends a line to the log, dropping the oldest beyond the last 20.
    void addMessage(const std::string& line);
    // A copy of the log, oldest line first.
    std::vector<std::string> getMessages() const;

    // A line the player must read: a file the game cannot do without is
    // missing or unreadable. Kept apart from the log, which scrolls, and
    // cleared by the next start.
    void addNotice(const std::string& line);
    std::vector<std::string> getNotices() const;
    // Draws one frame of the notices (the title, then each line) over a
    // black screen; main thread, GL context current. False, drawing nothing,
    // when there are none. Without the font the frame is black.
    bool drawNotices() { return drawNoticeLines(getNotices()); }
    // The same frame for lines of the caller's, shown while the game runs
    // (NoticeScreen); false, drawing nothing, when there are none.
    bool drawNoticeLines(const std::vector<std::string>& lines);
    // Gives back the screen's font and surface once the notices have been
    // shown.
    void endNotices() { freeLoadingScreen(); }

private:
    void threadMain(const Job& job);
    void joinWorker();
    void reset();
    // The loading screen's font and 1920x1080 surface, made on its first
    // frame and kept until the loader goes, instead of once per frame.
    bool makeLoadingScreen();
    void freeLoadingScreen();
    // Draws the surface over the whole viewport.
    void presentSurface();

    std::thread worker_;
    SDL_Surface* screenSurface_ = nullptr;
    _TTF_Font* screenFont_ = nullptr;
    bool screenFontTried_ = false;
    std::atomic<bool> done_{false};
    std::atomic<float> progress_{0.0f};
    std::deque<std::string> logLines_;
    std::vector<std::string> notices_;
    mutable std::mutex mutex_;
};
