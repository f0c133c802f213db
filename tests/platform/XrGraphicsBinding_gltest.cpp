/*
 * Tests XrGraphicsBinding. captureCurrentContext reads the current GLX context, display, drawable,
 * framebuffer configuration and visual into an OpenXR Xlib OpenGL binding struct, and
 * sessionCreateNext hands that struct out for session creation. A failed capture leaves
 * sessionCreateNext null and sets failureMessage, which tells an EGL context apart from no context
 * at all. These tests need a real X display and GL window.
 */
#include <gtest/gtest.h>

#include "platform/XrGraphicsBinding.h"
#include "support/GlWindow.h"

#include <X11/Xlib.h>
#include <GL/glx.h>
#define XR_USE_PLATFORM_XLIB
#define XR_USE_GRAPHICS_API_OPENGL
#include <openxr/openxr.h>
#include <openxr/openxr_platform.h>

// Each handle must equal what GLX reports as current at the time of capture.
TEST(XrGraphicsBinding, CarriesTheCurrentGlxContextDisplayAndDrawable)
{
    vftest::GlWindow window;
    ASSERT_TRUE(window.ok()) << window.error();
    XrGraphicsBinding binding;
    ASSERT_TRUE(binding.captureCurrentContext());
    const auto* xlib = static_cast<const XrGraphicsBindingOpenGLXlibKHR*>(binding.sessionCreateNext());
    ASSERT_NE(xlib, nullptr);
    EXPECT_EQ(xlib->type, XR_TYPE_GRAPHICS_BINDING_OPENGL_XLIB_KHR);
    // The binding ends the next chain; nothing follows it.
    EXPECT_EQ(xlib->next, nullptr);
    EXPECT_EQ(xlib->xDisplay, glXGetCurrentDisplay());
    EXPECT_EQ(xlib->glxContext, glXGetCurrentContext());
    EXPECT_EQ(xlib->glxDrawable, glXGetCurrentDrawable());
    EXPECT_NE(xlib->glxDrawable, 0u);
    // The configuration and visual are those the context was made with.
    ASSERT_NE(xlib->glxFBConfig, nullptr);
    int configId = 0;
    int contextConfigId = 0;
    // The configuration's id must match the one the context itself was created with.
    glXGetFBConfigAttrib(xlib->xDisplay, xlib->glxFBConfig, GLX_FBCONFIG_ID, &configId);
    glXQueryContext(xlib->xDisplay, xlib->glxContext, GLX_FBCONFIG_ID, &contextConfigId);
    EXPECT_EQ(configId, contextConfigId);
    int visualId = 0;
    glXGetFBConfigAttrib(xlib->xDisplay, xlib->glxFBConfig, GLX_VISUAL_ID, &visualId);
    EXPECT_EQ(xlib->visualid, static_cast<uint32_t>(visualId));
}

TEST(XrGraphicsBinding, NoCurrentContextGivesNoBinding)
{
    vftest::GlWindow window;
    ASSERT_TRUE(window.ok()) << window.error();
    XrGraphicsBinding binding;
    ASSERT_TRUE(binding.captureCurrentContext());
    // Passing a null context releases the current one, so the second capture finds nothing.
    SDL_GL_MakeCurrent(window.window(), nullptr);
    EXPECT_FALSE(binding.captureCurrentContext());
    EXPECT_EQ(binding.sessionCreateNext(), nullptr);
    EXPECT_STREQ(binding.failureMessage(), "[OpenXR] Contexte OpenGL GLX introuvable (contexte/display nuls).\n");
}

// SDL's X11 driver makes an EGL context when told to; the binding tells it
// apart from no context at all, and names no context it cannot describe.
TEST(XrGraphicsBinding, AnEglContextGivesNoBindingAndItsOwnMessage)
{
    // The hint must be set before the window is created, so that SDL makes an EGL context instead
    // of a GLX one.
    SDL_SetHint(SDL_HINT_VIDEO_X11_FORCE_EGL, "1");
    vftest::GlWindow window;
    ASSERT_TRUE(window.ok()) << window.error();
    XrGraphicsBinding binding;
    EXPECT_FALSE(binding.captureCurrentContext());
    EXPECT_EQ(binding.sessionCreateNext(), nullptr);
    EXPECT_STREQ(binding.failureMessage(),
                 "[OpenXR] Contexte OpenGL EGL, pas GLX : la session OpenXR ne peut pas le partager.\n");
    SDL_GL_MakeCurrent(window.window(), nullptr);
    EXPECT_FALSE(binding.captureCurrentContext());
    // Once the EGL context is released too, the message turns back to the plain no-context one.
    EXPECT_STREQ(binding.failureMessage(), XrGraphicsBinding::missingContextMessage());
}
