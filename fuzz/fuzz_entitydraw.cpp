// Objects read from game data are drawn as they come: whatever the bytes of
// an object file, drawing every level of the entity it gives (and levels past
// them), as a plain model, an aircraft with each part and its afterburner,
// must read nothing outside the entity and send no NaN or infinite value to
// the GL. The geometry goes to an emitter that checks each value and draws
// nothing.
#include "data/LZBuffer.h"
#include "formats/HXEntity.h"
#include "render/GeometryEmitter.h"
#include "render/SceneRenderer.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

class CheckingEmitter final : public GeometryEmitter {
public:
    void begin(Primitive) override {}
    void color(float r, float g, float b, float a) override { check(r), check(g), check(b), check(a); }
    void texCoord(float u, float v) override { check(u), check(v); }
    void vertex(float x, float y, float z) override { check(x), check(y), check(z); }
    void end() override {}
    void enable(Capability) override {}
    void disable(Capability) override {}
    void depthFunc(CompareFunc) override {}
    void depthMask(bool) override {}
    void frontFace(Winding) override {}
    void cullFace(Face) override {}
    void polygonFill(Face) override {}
    void shadeSmooth(bool) override {}
    void blendFunc(BlendFactor, BlendFactor) override {}
    void blendEquationAdd() override {}
    void alphaFunc(CompareFunc, float) override {}
    void polygonOffset(float, float) override {}
    void textureEnv(TextureEnv) override {}
    void bindTexture(uint32_t) override {}
    uint32_t createTexture(uint64_t, uint64_t, const uint8_t*, size_t) override { return 1; }
    void pointSize(float) override {}
    void linearFog(const float*, float, float) override {}
    void clearColor(float, float, float, float) override {}
    void clear(unsigned) override {}
    void viewport(int, int, int, int) override {}
    void loadProjection(const Matrix&) override {}
    void loadModelview(const Matrix&) override {}
    void pushModelview() override {}
    void popModelview() override {}
    void multModelview(const Matrix&) override {}
    void translate(float, float, float) override {}
    void rotate(float, float, float, float) override {}
    void scale(float, float, float) override {}
    Matrix projection() const override { return Matrix(); }
    Matrix modelview() const override { return Matrix(); }

private:
    // Object files hold 24.8 vertex values, far from overflowing a float:
    // anything not finite was made by the drawing code.
    static void check(float v)
    {
        if (!std::isfinite(v)) std::abort();
    }
};

CheckingEmitter g_emitter;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // Damaged files report themselves on standard output, at length.
    if (!std::freopen("/dev/null", "w", stdout)) return 0;
    SceneRenderer* renderer = SceneRenderer::instance();
    renderer->setEmitter(&g_emitter);
    renderer->init(320, 200);
    renderer->camera.setPosition(Vector3(0.0f, 3.0f, 50.0f));
    for (int i = 0; i < 256 * 4; ++i) renderer->palette()[i] = static_cast<uint8_t>(i * 7);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    {
        HXEntity entity;
        entity.parse(data, size, "..\\..\\DATA\\OBJECTS\\FUZZ.IFF");
        SceneRenderer* renderer = SceneRenderer::instance();
        const int levels = static_cast<int>(entity.detailLevels.size());
        for (int textures = 0; textures < 2; ++textures) {
            renderer->texturesEnabled = textures != 0;
            for (int level = -1; level <= levels; ++level) renderer->drawEntity(&entity, level);
        }
        const int children = static_cast<int>(entity.children.size());
        for (int part = -1; part <= children; ++part)
            renderer->drawAircraft(&entity, Vector3(1, 2, 3), Vector3(0.1f, 0.2f, 0.3f), part, 100,
                                   {AttachedModel{&entity, 1, 0, 0}});
    }
    lzwDecodeCache().clear();
    return 0;
}
