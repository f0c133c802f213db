#pragma once
#include <cstdint>
#include <functional>

struct GlTexture;

// What the display's textures and the data readers need of the 3D renderer,
// which sits above them: the renderer's palette (which a new image takes and
// terrain colours come from), and the GL upload, update and deletion of a
// texture. The composition root registers them at start-up; without them
// there is no palette (texels are transparent black, terrain black) and
// nothing reaches GL.
struct RendererHooks {
    std::function<const uint8_t*()> palette;
    std::function<void(GlTexture&)> upload;
    std::function<void(GlTexture&)> update;
    std::function<void(GlTexture&)> remove;
    // The window's drawable changed size: the 3D view follows.
    std::function<void(int width, int height)> resize;

    // The process-wide registration.
    static RendererHooks& registered();
};
