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
    // False when no context (or no display) is current.
    bool captureCurrentContext();

    // The binding structure, to chain into the session's create info as its
    // next pointer; null until a context was captured.
    const void* sessionCreateNext() const;

    // The line printed when no usable context is current.
    static const char* missingContextMessage();

private:
    struct Binding;
    std::unique_ptr<Binding> binding_;
};
