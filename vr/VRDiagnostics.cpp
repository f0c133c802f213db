/*
 * Draws the diagnostics window from a VRDiagnosticsView snapshot and records real frame times into
 * a 120-slot ring that feeds its plot. draw only reports whether the reset button was pressed and
 * leaves the reset itself to the caller.
 */
#include "vr/VRDiagnostics.h"

#include <imgui.h>

namespace {

const char* yesNo(bool value)
{
    return value ? "Yes" : "No";
}

// A titled section. This ImGui has no separator with a caption, so the
// caption goes under a plain separator.
void section(const char* title)
{
    ImGui::Separator();
    ImGui::TextUnformatted(title);
}

} // namespace

bool VRDiagnostics::draw(const VRDiagnosticsView& view)
{
    // Once the window is closed, draw issues no ImGui calls at all, not even Begin/End.
    if (!open_)
        return false;
    bool resetPressed = false;
    // Passing &open_ lets the window's close button clear open_; the check above then keeps the
    // window closed from the next call on.
    if (ImGui::Begin("VR Timing Debug", &open_)) {
        ImGui::SetWindowFontScale(2.0f);
        section("Frame Timing");
        if (view.frameActive) {
            ImGui::Text("Predicted Display Time: %.3f ms", static_cast<double>(view.lastDisplayTime) / 1000000.0);
            ImGui::Text("Real Frame Delta: %.2f ms (%.1f FPS)", view.realFrameDelta * 1000.0f,
                        1.0f / view.realFrameDelta);
            ImGui::Text("Limit Frame Delta: %.2f ms (%.1f FPS)", view.frameDelta * 1000.0f, 1.0f / view.frameDelta);
            // The history only advances while frameActive holds, so the plot holds active frames
            // only; for example, after 130 such frames slots 0 to 9 have been overwritten and
            // writeIndex_ is 10.
            history_[writeIndex_] = view.realFrameDelta * 1000.0f;
            writeIndex_ = (writeIndex_ + 1) % kHistory;
            // Passing writeIndex_ as the offset starts the plot at the oldest sample, so the
            // newest one is drawn rightmost; the y range is fixed at 0 to 33.33 ms.
            ImGui::PlotLines("Frame Time (ms)", history_.data(), static_cast<int>(kHistory),
                             static_cast<int>(writeIndex_), nullptr, 0.0f, 33.33f, ImVec2(0.0f, 80.0f));
        } else {
            ImGui::TextDisabled("Session not running");
        }
        if (view.stereoRequested && !view.eyes.empty()) {
            section("Stereo Rendering");
            ImGui::Text("Should Render: %s", yesNo(view.shouldRender));
            ImGui::Text("Frame Begun: %s", yesNo(view.frameBegun));
            ImGui::Text("Eye Count: %zu", view.eyes.size());
            // At most two eyes are listed, even when the view holds more.
            for (size_t i = 0; i < view.eyes.size() && i < 2; ++i)
                ImGui::Text("Eye %zu: %dx%d", i, view.eyes[i].width, view.eyes[i].height);
            ImGui::Text("Mirror Valid: %s", yesNo(view.mirrorValid));
            if (view.mirrorValid)
                ImGui::Text("Mirror: %dx%d", view.mirror.width, view.mirror.height);
        }
        if (view.hasCinema) {
            section("Quad Layer");
            ImGui::Text("Swapchain: %dx%d", view.cinema.width, view.cinema.height);
            ImGui::Text("Cinema Pose Valid: %s", yesNo(view.cinemaPoseValid));
            if (view.cinemaPoseValid)
                ImGui::Text("Position: (%.2f, %.2f, %.2f)", view.cinemaPosition[0], view.cinemaPosition[1],
                            view.cinemaPosition[2]);
        }
        resetPressed = ImGui::Button("Reset Cinema Pose");
    }
    // End is called whatever Begin returned, as ImGui requires of every Begin.
    ImGui::End();
    return resetPressed;
}
