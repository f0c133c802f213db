#include <gtest/gtest.h>

#include <GL/gl.h>

#include <string>

#include "engine/Config.h"
#include "display/GlTexture.h"
#include "render/SceneRenderer.h"
#include "support/GlWindow.h"

TEST(SceneRendererGl, InitReadsTheSettingsAndSetsTheStartingState)
{
    vftest::GlWindow window(200, 100);
    ASSERT_TRUE(window.ok()) << window.error();
    const std::string ini = "[game]\nMax_View_Distance=20000\nobject_detail=2\nshow_texture=0\nshow_fog=no\n"
                            "clouds_enabled=1\n";
    ASSERT_TRUE(Config::instance()->loadFromMemory(ini.data(), ini.size()));
    glEnable(GL_DEPTH_TEST);
    glShadeModel(GL_FLAT);

    SceneRenderer* renderer = SceneRenderer::instance();
    EXPECT_FALSE(renderer->initialised);
    renderer->init(200, 100);
    EXPECT_TRUE(renderer->initialised);
    EXPECT_EQ(renderer->maxViewDistance, 20000);
    EXPECT_EQ(renderer->objectDetail, 2);
    EXPECT_FALSE(renderer->texturesEnabled);
    EXPECT_FALSE(renderer->fogEnabled);
    EXPECT_TRUE(renderer->cloudsEnabled);
    EXPECT_EQ(renderer->viewportWidth, 200);
    EXPECT_EQ(renderer->viewportHeight, 100);
    EXPECT_EQ(renderer->lightPosition, Vector3(300.0f, 300.0f, 300.0f));

    GLfloat clear[4] = {};
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
    EXPECT_FLOAT_EQ(clear[0], 0.0f);
    EXPECT_FLOAT_EQ(clear[1], 0.5f);
    EXPECT_FLOAT_EQ(clear[2], 1.0f);
    EXPECT_FLOAT_EQ(clear[3], 1.0f);
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
    GLint shade = 0;
    glGetIntegerv(GL_SHADE_MODEL, &shade);
    EXPECT_EQ(shade, GL_SMOOTH);
}

TEST(SceneRendererGl, DefaultsWithoutSettings)
{
    vftest::GlWindow window(64, 64);
    ASSERT_TRUE(window.ok()) << window.error();
    SceneRenderer* renderer = SceneRenderer::instance();
    renderer->init(64, 64);
    EXPECT_EQ(renderer->maxViewDistance, 160000);
    EXPECT_EQ(renderer->objectDetail, 0);
    EXPECT_TRUE(renderer->texturesEnabled);
    EXPECT_TRUE(renderer->fogEnabled);
    EXPECT_FALSE(renderer->cloudsEnabled);
    EXPECT_FLOAT_EQ(renderer->fov, 45.0f);
    EXPECT_FLOAT_EQ(renderer->verticalShift, 0.45f);
}

TEST(SceneRendererGl, TextureOperationsWaitForInit)
{
    vftest::GlWindow window(64, 64);
    ASSERT_TRUE(window.ok()) << window.error();
    SceneRenderer* renderer = SceneRenderer::instance();
    GlTexture texture;
    texture.width = 2;
    texture.height = 1;
    texture.pixels = {1, 2, 3, 4, 5, 6, 7, 8};
    renderer->uploadTexture(texture);
    EXPECT_EQ(texture.glTexture, 0u);

    renderer->init(64, 64);
    renderer->uploadTexture(texture);
    const GLuint first = texture.glTexture;
    ASSERT_NE(first, 0u);
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
    GLint mode = 0, alphaCombine = 0;
    glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &mode);
    glGetTexEnviv(GL_TEXTURE_ENV, GL_COMBINE_ALPHA, &alphaCombine);
    EXPECT_EQ(mode, GL_COMBINE);
    EXPECT_EQ(alphaCombine, GL_ADD);
    // Every upload makes a new name.
    renderer->uploadTexture(texture);
    EXPECT_NE(texture.glTexture, first);

    // A texture whose pixels do not cover its size is made without content
    // rather than read past its buffer.
    GlTexture shortTexture;
    shortTexture.width = 64;
    shortTexture.height = 64;
    shortTexture.pixels.assign(16, 9);
    renderer->uploadTexture(shortTexture);
    renderer->updateTexture(shortTexture);
    EXPECT_NE(shortTexture.glTexture, 0u);

    renderer->deleteTexture(texture);
    EXPECT_FALSE(glIsTexture(texture.glTexture));
}
