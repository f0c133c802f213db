/*
 * Tests TextureImage against a real OpenGL context. GlWindow provides the context, GameHooks links
 * textures to the SceneRenderer singleton, and textureContents reads a texture back from GL, so
 * the checks compare uploaded bytes rather than the CPU copy. The first test follows one texture
 * through creation, a clean call, a dirty re-upload, animation frames and release, and checks that
 * the GL name stays the same until release. The second shows that a texture asked for before the
 * renderer is initialised has no GL name until a call made after init.
 */
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <vector>

#include "display/TextureImage.h"
#include "game/GameHooks.h"
#include "render/SceneRenderer.h"
#include "support/GlWindow.h"

namespace {

// Leaves the texture bound, so glGetTexParameteriv calls made right after it read this same
// texture. Pack alignment 1 keeps rows tight, so the buffer is exactly w * h * 4 bytes for any
// width.
std::vector<uint8_t> textureContents(GLuint name, int w, int h)
{
    std::vector<uint8_t> out(static_cast<size_t>(w) * h * 4, 0);
    glBindTexture(GL_TEXTURE_2D, name);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, out.data());
    return out;
}

} // namespace

TEST(TextureImageGl, CreatedOnceAndUploadedAgainWhenDirty)
{
    GameHooks::install();  // textures reach the renderer through the game's hooks
    vftest::GlWindow window(64, 64);
    ASSERT_TRUE(window.ok()) << window.error();
    SceneRenderer* renderer = SceneRenderer::instance();
    renderer->init(64, 64);

    // 256 RGBA entries, all zero until set. Entry 255 is blue with alpha 0, so only its texels are
    // transparent and take part in the mode 1 bleed.
    std::vector<uint8_t> palette(1024, 0);
    const uint8_t red[4] = {255, 0, 0, 255}, green[4] = {0, 255, 0, 255}, clear[4] = {0, 0, 255, 0};
    std::copy(red, red + 4, palette.begin() + 1 * 4);
    std::copy(green, green + 4, palette.begin() + 2 * 4);
    std::copy(clear, clear + 4, palette.begin() + 255 * 4);

    TextureImage image;
    ASSERT_TRUE(image.create("GLTEST", 2, 2, 1));
    image.palette = palette.data();
    // Row-major 2x2: red, red on top, then transparent, green.
    const uint8_t first[4] = {1, 1, 255, 2};
    image.setPixels(first, 4);

    GlTexture& t = image.texture();
    const GLuint name = t.textureId();
    ASSERT_NE(name, 0u);
    EXPECT_TRUE(glIsTexture(name));
    // The created flag added to the prepared state marks that a GL texture now exists.
    EXPECT_EQ(t.state, GlTexture::kStatePrepared + GlTexture::kStateCreatedFlag);
    // The transparent texel took the colour of its neighbours (two red, one
    // green: (170, 85, 0)) and kept alpha 0.
    const std::vector<uint8_t> expectedFirst = {255, 0, 0, 255, 255, 0, 0, 255, 170, 85, 0, 0, 0, 255, 0, 255};
    EXPECT_EQ(textureContents(name, 2, 2), expectedFirst);
    GLint minFilter = 0, wrap = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &minFilter);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &wrap);
    EXPECT_EQ(minFilter, GL_LINEAR);
    EXPECT_EQ(wrap, GL_CLAMP_TO_EDGE);

    // Clean: the same texture, nothing new made.
    EXPECT_EQ(image.texture().textureId(), name);

    // Dirty: converted and uploaded again into the same GL texture.
    const uint8_t second[4] = {2, 2, 2, 2};
    image.setPixels(second, 4);
    EXPECT_EQ(image.texture().textureId(), name);
    EXPECT_EQ(textureContents(name, 2, 2), std::vector<uint8_t>({0, 255, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255,
                                                                 0, 255, 0, 255}));

    // Animation frames are uploaded into the same texture too.
    const uint8_t frames[8] = {1, 1, 1, 1, 2, 2, 2, 1};
    // Eight bytes make two 2x2 frames: all red, then green, green, green, red. The texture() call
    // below converts frame 0 before the updates run.
    image.replaceData(frames, 8);
    image.frameCount = 2;
    image.texture();
    // Twenty updates land on frame 1, because the first ten still show frame 0. Both frames are
    // opaque, so the bleed changes nothing.
    for (int i = 0; i < 20; ++i) image.updateAnimation();
    EXPECT_EQ(textureContents(name, 2, 2), std::vector<uint8_t>({0, 255, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255,
                                                                 255, 0, 0, 255}));

    // Deletes the GL object and zeroes the id; the GlTexture reference t stays usable afterwards.
    t.release();
    EXPECT_FALSE(glIsTexture(name));
    EXPECT_EQ(t.textureId(), 0u);
}

TEST(TextureImageGl, ATextureUsedBeforeTheRendererIsReadyIsCreatedLater)
{
    GameHooks::install();  // textures reach the renderer through the game's hooks
    vftest::GlWindow window(64, 64);
    ASSERT_TRUE(window.ok()) << window.error();
    TextureImage image;
    image.create("EARLY", 1, 1, 0);
    const uint8_t one = 1;
    image.setPixels(&one, 1);
    // The renderer is not initialised yet, so the pixels convert but no GL name exists.
    EXPECT_EQ(image.texture().textureId(), 0u);

    SceneRenderer::instance()->init(64, 64);
    // The same image, asked again after init, now creates its texture.
    const GLuint name = image.texture().textureId();
    EXPECT_NE(name, 0u);
    EXPECT_TRUE(glIsTexture(name));
}
