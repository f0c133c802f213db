#include <gtest/gtest.h>

#include "vr/VRDiagnostics.h"

#include <imgui.h>
#include <imgui_internal.h>

// The diagnostics window drawn by ImGui with no display: frames are built and
// rendered into draw lists that nothing draws.

namespace {

class VRDiagnosticsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ImGui::CreateContext();
        ImGuiIO& io = ImGui::GetIO();
        io.IniFilename = nullptr;
        io.DisplaySize = ImVec2(800.0f, 600.0f);
        io.DeltaTime = 1.0f / 60.0f;
        unsigned char* pixels = nullptr;
        int width = 0;
        int height = 0;
        io.Fonts->GetTexDataAsRGBA32(&pixels, &width, &height);
    }
    void TearDown() override { ImGui::DestroyContext(); }

    // One ImGui frame with the window in it; true when its button was pressed.
    bool frame(const VRDiagnosticsView& view)
    {
        ImGui::NewFrame();
        const bool pressed = diagnostics.draw(view);
        ImGui::Render();
        return pressed;
    }

    // A press and a release of the left button at (x, y), as two frames;
    // the number of those frames that reported the button pressed.
    int clickAt(const VRDiagnosticsView& view, float x, float y)
    {
        ImGuiIO& io = ImGui::GetIO();
        io.MousePos = ImVec2(x, y);
        io.MouseDown[0] = true;
        int reports = frame(view) ? 1 : 0;
        io.MouseDown[0] = false;
        reports += frame(view) ? 1 : 0;
        return reports;
    }

    VRDiagnostics diagnostics;
};

} // namespace

TEST_F(VRDiagnosticsTest, RecordsTheRealFrameTimeWhileFramesRun)
{
    VRDiagnosticsView view;
    view.frameActive = true;
    view.realFrameDelta = 0.011f;
    view.frameDelta = 1.0f / 60.0f;
    frame(view);
    EXPECT_EQ(diagnostics.writeIndex(), 1u);
    EXPECT_FLOAT_EQ(diagnostics.history()[0], 11.0f);
    for (int i = 1; i < 120; ++i) {
        view.realFrameDelta = 0.001f * static_cast<float>(i % 30);
        frame(view);
    }
    EXPECT_EQ(diagnostics.writeIndex(), 0u);  // wrapped around
    view.realFrameDelta = 0.02f;
    frame(view);
    EXPECT_EQ(diagnostics.writeIndex(), 1u);
    EXPECT_FLOAT_EQ(diagnostics.history()[0], 20.0f);
    EXPECT_NEAR(diagnostics.history()[119], 29.0f, 1e-4f);  // frame 119: 29 ms
}

TEST_F(VRDiagnosticsTest, NothingIsRecordedWithoutASession)
{
    VRDiagnosticsView view;
    view.realFrameDelta = 0.011f;
    frame(view);
    frame(view);
    EXPECT_EQ(diagnostics.writeIndex(), 0u);
    EXPECT_FLOAT_EQ(diagnostics.history()[0], 0.0f);
}

TEST_F(VRDiagnosticsTest, TheResetButtonReportsItsPressOnce)
{
    VRDiagnosticsView view;
    // The window takes its size from its contents over the first frames.
    for (int i = 0; i < 3; ++i)
        frame(view);
    const ImGuiWindow* window = ImGui::FindWindowByName("VR Timing Debug");
    ASSERT_NE(window, nullptr);
    // Find the button by clicking down the window's left side, below the
    // title bar (clicks there would drag the window).
    ImGui::GetIO().ConfigWindowsMoveFromTitleBarOnly = true;
    const ImVec2 pos = window->Pos;
    const ImVec2 size = window->Size;
    // Every click on the button is reported in exactly one frame, neither in
    // both the press and the release frame nor again later.
    int clicksOnTheButton = 0;
    for (float y = pos.y + window->TitleBarHeight() + 1.0f; y < pos.y + size.y; y += 4.0f) {
        const int reports = clickAt(view, pos.x + 30.0f, y);
        EXPECT_LE(reports, 1) << "a click at y " << y << " was reported " << reports << " times";
        if (reports == 0) continue;
        ++clicksOnTheButton;
        ImGui::GetIO().MousePos = ImVec2(pos.x + 30.0f, y);
        EXPECT_FALSE(frame(view)) << "the click at y " << y << " was reported again";
    }
    EXPECT_GE(clicksOnTheButton, 1);
    EXPECT_EQ(window->Pos.x, pos.x);
    EXPECT_EQ(window->Pos.y, pos.y);
    // Frames without a click report nothing.
    ImGui::GetIO().MousePos = ImVec2(-1.0f, -1.0f);
    EXPECT_FALSE(frame(view));
}

TEST_F(VRDiagnosticsTest, TheCloseButtonClosesItForGood)
{
    VRDiagnosticsView view;
    // The window takes its size from its contents over the first frames.
    for (int i = 0; i < 3; ++i)
        frame(view);
    const ImGuiWindow* window = ImGui::FindWindowByName("VR Timing Debug");
    ASSERT_NE(window, nullptr);
    const float titleY = window->Pos.y + window->TitleBarHeight() / 2.0f;
    const float left = window->Pos.x;
    const float right = window->Pos.x + window->Size.x;
    for (float x = right - 2.0f; x > left && diagnostics.isOpen(); x -= 3.0f)
        clickAt(view, x, titleY);
    EXPECT_FALSE(diagnostics.isOpen());
    frame(view);
    EXPECT_FALSE(window->Active);
}
