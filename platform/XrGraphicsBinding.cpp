/*
 * Builds the Xlib/GLX graphics binding for an OpenXR session from the GLX context current on the
 * calling thread. captureCurrentContext drops any earlier binding and fills a fresh one with the
 * display, drawable and context. describeContext then adds the frame-buffer configuration and
 * visual, and sessionCreateNext hands out the binding's address for chaining. When no GLX context
 * is current, the capture records whether an EGL one is, and failureMessage uses that to choose
 * between its two lines.
 */
#include "platform/XrGraphicsBinding.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <GL/glx.h>
#include <dlfcn.h>

#define XR_USE_PLATFORM_XLIB
#define XR_USE_GRAPHICS_API_OPENGL
#include <openxr/openxr.h>
#include <openxr/openxr_platform.h>

struct XrGraphicsBinding::Binding {
    XrGraphicsBindingOpenGLXlibKHR xlib{};
};

XrGraphicsBinding::XrGraphicsBinding() = default;
XrGraphicsBinding::~XrGraphicsBinding() = default;

namespace {

// The frame-buffer configuration the context was made with, and its visual;
// the runtime may use them to make a context of its own that shares ours.
void describeContext(Display* display, GLXContext context, XrGraphicsBindingOpenGLXlibKHR& out)
{
    // Any failed query leaves the config and visual fields at their zero values, and
    // captureCurrentContext still succeeds with the display, drawable and context alone.
    int configId = 0;
    int screen = 0;
    if (glXQueryContext(display, context, GLX_FBCONFIG_ID, &configId) != Success ||
        glXQueryContext(display, context, GLX_SCREEN, &screen) != Success)
        return;
    const int attributes[] = {GLX_FBCONFIG_ID, configId, None};
    int count = 0;
    GLXFBConfig* configs = glXChooseFBConfig(display, screen, attributes, &count);
    if (configs == nullptr)
        return;
    if (count > 0) {
        out.glxFBConfig = configs[0];
        if (XVisualInfo* visual = glXGetVisualFromFBConfig(display, configs[0])) {
            out.visualid = static_cast<uint32_t>(visual->visualid);
            XFree(visual);
        }
    }
    XFree(configs);
}

// Whether an EGL context is current on this thread. Only asked of an EGL
// library the process already loaded: no EGL loaded, no EGL context.
bool eglContextCurrent()
{
    // RTLD_NOLOAD only finds a library already in the process, so this check never loads EGL
    // itself; dlclose drops the reference this dlopen took.
    void* egl = dlopen("libEGL.so.1", RTLD_NOW | RTLD_NOLOAD);
    if (egl == nullptr)
        return false;
    using GetCurrentContext = void* (*)();
    const auto getCurrentContext = reinterpret_cast<GetCurrentContext>(dlsym(egl, "eglGetCurrentContext"));
    const bool current = getCurrentContext != nullptr && getCurrentContext() != nullptr;
    dlclose(egl);
    return current;
}

} // namespace

bool XrGraphicsBinding::captureCurrentContext()
{
    // Cleared first, so after a failed capture sessionCreateNext returns null rather than an older
    // context's binding.
    binding_.reset();
    eglCurrent_ = false;
    Display* display = glXGetCurrentDisplay();
    GLXContext context = glXGetCurrentContext();
    if (display == nullptr || context == nullptr) {
        eglCurrent_ = eglContextCurrent();
        return false;
    }
    auto binding = std::make_unique<Binding>();
    XrGraphicsBindingOpenGLXlibKHR& xlib = binding->xlib;
    xlib.type = XR_TYPE_GRAPHICS_BINDING_OPENGL_XLIB_KHR;
    xlib.next = nullptr;
    xlib.xDisplay = display;
    xlib.glxDrawable = glXGetCurrentDrawable();
    xlib.glxContext = context;
    describeContext(display, context, xlib);
    // The binding lives on the heap behind binding_, so the pointer from sessionCreateNext stays
    // valid until the next capture or the object's destruction.
    binding_ = std::move(binding);
    return true;
}

const void* XrGraphicsBinding::sessionCreateNext() const
{
    return binding_ ? &binding_->xlib : nullptr;
}

const char* XrGraphicsBinding::missingContextMessage()
{
    return "[OpenXR] Contexte OpenGL GLX introuvable (contexte/display nuls).\n";
}

const char* XrGraphicsBinding::eglContextMessage()
{
    return "[OpenXR] Contexte OpenGL EGL, pas GLX : la session OpenXR ne peut pas le partager.\n";
}

const char* XrGraphicsBinding::failureMessage() const
{
    return eglCurrent_ ? eglContextMessage() : missingContextMessage();
}
