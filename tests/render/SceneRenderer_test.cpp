/*
 * Tests SceneRenderer against a RecordingEmitter, which logs each GL call as a string and keeps
 * the state those calls leave, so each test compares that log or state with what one renderer step
 * should produce. Settings come from Config, loaded from an INI string before init wherever the
 * perspective or the fog depends on them. The tests follow the renderer's call order: setEmitter,
 * then init, then the per-frame calls. clearRecording is used after init wherever only the later
 * calls are being checked.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

#include "display/GlTexture.h"
#include "data/Config.h"
#include "render/SceneRenderer.h"
#include "support/RecordingEmitter.h"

// The renderer's set-up and view operations, recorded instead of drawn.

namespace {

// An ASSERT inside a void helper only returns from the helper, so a bad INI fails the test without
// stopping it.
void loadSettings(const std::string& ini)
{
    ASSERT_TRUE(Config::instance()->loadFromMemory(ini.data(), ini.size()));
}

// Builds the projection that setupView is expected to load for a given shift; the check after the
// setupView call shows that it puts a point straight ahead at y = shift after the perspective
// divide.
Matrix shiftedBy(float shift, const Matrix& projection)
{
    Matrix m;
    m.setTranslation(0.0f, shift, 0.0f);
    m.multiply(projection);
    return m;
}

} // namespace

TEST(SceneRenderer, DoesNothingBeforeInit)
{
    vftest::RecordingEmitter recorder;
    SceneRenderer renderer;
    renderer.setEmitter(&recorder);
    GlTexture texture;
    texture.width = 1;
    texture.height = 1;
    texture.pixels = {1, 2, 3, 4};
    renderer.clearToBlack();
    renderer.setupView(640, 480, 0.45f);
    renderer.applyCamera();
    renderer.beginWorldFrame();
    renderer.endWorldFrame();
    renderer.beginTargetView();
    renderer.captureTargetView();
    renderer.uploadTexture(texture);
    renderer.updateTexture(texture);
    renderer.deleteTexture(texture);
    // gtest evaluates the streamed message only when the check fails, so front() is reached only
    // when the log is not empty.
    EXPECT_TRUE(recorder.log.empty()) << recorder.log.front();
    EXPECT_EQ(renderer.targetViewTexture, 0u);
    EXPECT_EQ(texture.glTexture, 0u);
    EXPECT_FALSE(renderer.initialised);
}

TEST(SceneRenderer, InitSetsTheStartingStateAndThePerspective)
{
    loadSettings("[Game]\nmax_view_distance=20000\n");
    vftest::RecordingEmitter recorder;
    SceneRenderer renderer;
    renderer.setEmitter(&recorder);
    renderer.init(640, 400);
    // Init emits exactly these three calls, in this order.
    EXPECT_EQ(recorder.log, (std::vector<std::string>{"clearColor 0 0.5 1 1", "disable DepthTest", "shade smooth"}));

    const Camera& camera = renderer.camera;
    EXPECT_FLOAT_EQ(camera.fov, 45.0f);
    EXPECT_FLOAT_EQ(camera.aspect(), 1.6f);
    EXPECT_FLOAT_EQ(camera.nearPlane(), 1.5f);
    // With max_view_distance 20000 the far plane is expected at 1.2 times that distance.
    EXPECT_FLOAT_EQ(camera.farPlane(), 24000.0f);
    // f = 1 / tan(fov / 2); with fov 45 that is 1 / tan(22.5°), about 2.414, and e[0] is f divided
    // by the aspect 640 / 400 = 1.6.
    const float f = static_cast<float>(1.0 / std::tan(22.5 * std::numbers::pi / 180.0));
    EXPECT_FLOAT_EQ(camera.projectionMatrix().e[0], f / 1.6f);
    EXPECT_FLOAT_EQ(camera.projectionMatrix().e[5], f);
    EXPECT_EQ(renderer.lightPosition, Vector3(300.0f, 300.0f, 300.0f));

    // A window of no height still gives a finite projection.
    SceneRenderer flat;
    flat.setEmitter(&recorder);
    // A height of 0 makes the aspect 640 / 0, so only finiteness is checked, not any particular
    // values.
    flat.init(640, 0);
    for (float v : flat.camera.projectionMatrix().e) EXPECT_TRUE(std::isfinite(v));
}

TEST(SceneRenderer, SetupViewLoadsTheShiftedProjectionAndTheView)
{
    vftest::RecordingEmitter recorder;
    SceneRenderer renderer;
    renderer.setEmitter(&recorder);
    renderer.init(320, 200);
    renderer.camera.setPosition(Vector3(100.0f, 2000.0f, -50.0f));
    renderer.camera.lookAt(Vector3(5000.0f, 0.0f, 3000.0f));
    // Drops init's calls so that the log holds only those of setupView.
    recorder.clearRecording();

    renderer.setupView(800, 600, 0.45f);
    EXPECT_EQ(recorder.log, (std::vector<std::string>{"viewport 0 0 800 600", "loadProjection", "loadModelview"}));
    EXPECT_EQ(recorder.projection(), shiftedBy(0.45f, renderer.camera.projectionMatrix()));
    EXPECT_EQ(recorder.modelview(), renderer.camera.viewMatrix());
    // The shift moves the centre of the picture up by that much in clip
    // space: a point straight ahead lands at y = 0.45.
    float ahead[4] = {0.0f, 0.0f, -1000.0f, 1.0f};
    recorder.projection().transformVec4(ahead, ahead);
    // Dividing by w gives the clip-space height; a point on the view axis would sit at 0 without
    // the shift.
    EXPECT_NEAR(ahead[1] / ahead[3], 0.45f, 1e-6f);

    // applyCamera takes the renderer's own shift and leaves the viewport.
    recorder.clearRecording();
    // With the shift at 0, the projection applyCamera loads must equal the camera's own.
    renderer.verticalShift = 0.0f;
    renderer.applyCamera();
    EXPECT_EQ(recorder.log, (std::vector<std::string>{"loadProjection", "loadModelview"}));
    EXPECT_EQ(recorder.projection(), renderer.camera.projectionMatrix());
    // The viewport still holds the 800 set by the previous setupView.
    EXPECT_EQ(recorder.state.viewport[2], 800);

    // An eye's override matrices are what the view loads while they are set.
    Matrix eyeProjection;
    eyeProjection.e[0] = 0.7f;
    Matrix eyeView;
    eyeView.translate(-0.03f, 0.0f, 0.0f);
    renderer.camera.setOverrideMatrices(eyeProjection, eyeView);
    renderer.setupView(1000, 1000, 0.0f);
    EXPECT_EQ(recorder.projection(), eyeProjection);
    EXPECT_EQ(recorder.modelview(), eyeView);
    renderer.camera.clearOverrideMatrices();
    renderer.setupView(1000, 1000, 0.0f);
    EXPECT_EQ(recorder.modelview(), renderer.camera.viewMatrix());
    // No call in this sequence was rejected by the recorder.
    EXPECT_TRUE(recorder.errors.empty());
}

TEST(SceneRenderer, WorldFrameFogFollowsTheSettings)
{
    // Both fog cases expect a start of 0.4 and an end of 0.93 times max_view_distance, e.g. 20000
    // gives 8000 and 18600.
    const struct {
        const char* ini;
        bool fog;
        float start, end;
    } cases[] = {
        {"[Game]\nmax_view_distance=160000\nshow_fog=1\n", true, 64000.0f, 148800.0f},
        {"[Game]\nmax_view_distance=20000\nshow_fog=1\n", true, 8000.0f, 18600.0f},
        {"[Game]\nmax_view_distance=20000\nshow_fog=false\n", false, 0.0f, 1.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ini);
        loadSettings(c.ini);
        vftest::RecordingEmitter recorder;
        // Fog is switched on before init so that the show_fog=false case proves beginWorldFrame
        // turns it off rather than just leaving a default.
        recorder.enable(Capability::Fog);
        SceneRenderer renderer;
        renderer.setEmitter(&recorder);
        renderer.init(320, 200);
        recorder.clearRecording();
        renderer.beginWorldFrame();
        EXPECT_EQ(recorder.state.fog, c.fog);
        EXPECT_EQ(recorder.state.fogLinear, c.fog);
        EXPECT_FLOAT_EQ(recorder.state.fogStart, c.start);
        EXPECT_FLOAT_EQ(recorder.state.fogEnd, c.end);
        if (c.fog) {
            EXPECT_FLOAT_EQ(recorder.state.fogColor[0], 0.89f);
            EXPECT_FLOAT_EQ(recorder.state.fogColor[1], 0.89f);
            EXPECT_FLOAT_EQ(recorder.state.fogColor[2], 0.98f);
            EXPECT_FLOAT_EQ(recorder.state.fogColor[3], 1.0f);
        }
        // The frame starts from cleared buffers, after the fog is set.
        EXPECT_EQ(recorder.log.back(), "clear colour depth");
        // Exactly one clear per frame start.
        EXPECT_EQ(recorder.count("clear colour depth"), 1);
    }
}

TEST(SceneRenderer, EndOfTheWorldFrameLeavesBlendingAndAlphaTestOff)
{
    vftest::RecordingEmitter recorder;
    SceneRenderer renderer;
    renderer.setEmitter(&recorder);
    renderer.init(320, 200);
    // These set the state that earlier passes might leave before the world frame ends.
    recorder.enable(Capability::Blend);
    recorder.enable(Capability::AlphaTest);
    recorder.frontFace(Winding::Clockwise);
    recorder.enable(Capability::DepthTest);
    renderer.endWorldFrame();
    EXPECT_FALSE(recorder.state.blend);
    EXPECT_FALSE(recorder.state.alphaTest);
    EXPECT_EQ(recorder.state.frontFace, Winding::CounterClockwise);
    // What the passes before left is not the end's business.
    EXPECT_TRUE(recorder.state.depthTest);
}

TEST(SceneRenderer, ClearToBlack)
{
    vftest::RecordingEmitter recorder;
    SceneRenderer renderer;
    renderer.setEmitter(&recorder);
    renderer.init(320, 200);
    recorder.clearRecording();
    renderer.clearToBlack();
    EXPECT_EQ(recorder.log, (std::vector<std::string>{"clearColor 0 0 0 1", "clear colour depth"}));
    // Both overloads of setLightPosition store the same way.
    renderer.setLightPosition(1.0f, 2.0f, 3.0f);
    EXPECT_EQ(renderer.lightPosition, Vector3(1.0f, 2.0f, 3.0f));
    renderer.setLightPosition(Vector3(4.0f, 5.0f, 6.0f));
    EXPECT_EQ(renderer.lightPosition, Vector3(4.0f, 5.0f, 6.0f));
}
