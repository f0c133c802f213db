#pragma once
#include <memory>

// The OpenGL graphics binding an OpenXR session is created with: what the
// runtime needs to share the GL context that is current on this thread. This
// build provides the Xlib/GLX binding (XR_KHR_opengl_enable on X11); a Windows
// build provides the WGL one behind the same interface.
class XrGraphicsBinding {
public:
    XrGraphicsBinding();
    ~XrGraphicsBinding();
    XrGraphicsBinding(const XrGraphicsBinding&) = delete;
    XrGraphicsBinding& operator=(const XrGraphicsBinding&) = delete;

    // Takes the context current on this thread and its display and drawable.
    // False when no context (or no display) is current, or when the current
    // context is one the binding cannot name (an EGL context).
    bool captureCurrentContext();

    // The binding structure, to chain into the session's create info as its
    // next pointer; null until a context was captured.
    const void* sessionCreateNext() const;

    // The line to print after a failed capture: why no binding was made.
    const char* failureMessage() const;

    // The line printed when no context is current at all.
    static const char* missingContextMessage();
    // The line printed when the current context is EGL: SDL made it so (a
    // forced EGL, or a video driver other than X11), and OpenXR's Xlib
    // binding can only name a GLX context.
    static const char* eglContextMessage();

private:
    struct Binding;
    std::unique_ptr<Binding> binding_;
    bool eglCurrent_ = false;
};
