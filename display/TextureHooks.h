#pragma once
#include <cstdint>
#include <functional>

struct GlTexture;

// What textures need of the 3D renderer, which sits above the display: the
// palette a new image takes, and the GL upload, update and deletion of its
// texture. The composition root registers them at start-up; without them an
// image has no palette (its texels are transparent black) and nothing
// reaches GL.
struct TextureHooks {
    std::function<const uint8_t*()> palette;
    std::function<void(GlTexture&)> upload;
    std::function<void(GlTexture&)> update;
    std::function<void(GlTexture&)> remove;

    // The process-wide registration.
    static TextureHooks& registered();
};
