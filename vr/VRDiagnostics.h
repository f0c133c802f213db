#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

// What the diagnostics window shows, gathered by the VR screen each time it
// is drawn.
struct VRDiagnosticsView {
    bool frameActive = false;  // a stereo frame is begun or the session runs
    int64_t lastDisplayTime = 0;  // nanoseconds
    float realFrameDelta = 0.0f;  // seconds
    float frameDelta = 0.0f;      // seconds
    bool stereoRequested = false;
    bool shouldRender = false;
    bool frameBegun = false;
    struct Size {
        int width = 0;
        int height = 0;
    };
    std::vector<Size> eyes;
    bool mirrorValid = false;
    Size mirror;
    bool hasCinema = false;
    Size cinema;
    bool cinemaPoseValid = false;
    float cinemaPosition[3] = {0.0f, 0.0f, 0.0f};
};

// The "VR Timing Debug" window: frame timing with a plot of the last 120 real
// frame times, the stereo targets and the cinema quad, and a button that
// places the cinema quad in front of the head again. Once its close button
// is pressed it stays closed.
class VRDiagnostics {
public:
    static constexpr size_t kHistory = 120;

    bool isOpen() const { return open_; }
    void close() { open_ = false; }

    // Draws the window into the current ImGui frame (nothing once closed).
    // True when "Reset Cinema Pose" was pressed.
    bool draw(const VRDiagnosticsView& view);

    const std::array<float, kHistory>& history() const { return history_; }
    uint32_t writeIndex() const { return writeIndex_; }

private:
    bool open_ = true;
    std::array<float, kHistory> history_{};
    uint32_t writeIndex_ = 0;
};
