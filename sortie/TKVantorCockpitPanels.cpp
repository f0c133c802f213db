// The 3D cockpit: the cockpit model drawn around the eye and the cockpit
// display's instruments mapped onto its panels. Each instrument is drawn in
// the cockpit's 8-bit colours on its own surface, turned into an RGBA
// texture through the cockpit palette and drawn as a quad at a fixed place
// of the model.
#include "sortie/TKVantor.h"

#include "cockpit/CockpitDisplay.h"
#include "display/GlTexture.h"
#include "display/IndexedSurface.h"
#include "engine/MouseCursor.h"
#include "flight/TKPlane.h"
#include "formats/HXCockpit.h"
#include "formats/HXEntity.h"
#include "render/Camera.h"
#include "render/GeometryEmitter.h"
#include "render/SceneRenderer.h"

#include <array>
#include <memory>
#include <vector>

namespace {

using Quad = std::array<Vector3, 4>;

// Panel corners in the cockpit model's frame (x forward, y up, z across),
// in the order of the texture's corners (0, 0), (1, 0), (1, 1), (0, 1).
struct PanelLayout {
    Quad leftMfd;
    Quad rightMfd;
    Quad scope;
};

const Quad kHudQuad{{{5.8f, 2.0f, -1.22f}, {5.8f, 2.0f, 1.35f}, {6.0f, -0.8f, 1.35f}, {6.0f, -0.8f, -1.22f}}};
const Quad kAltimeterQuad{{{6.1f, -3.15f, 0.02f}, {6.1f, -3.15f, 0.9f}, {5.7f, -3.92f, 0.9f}, {5.7f, -3.92f, 0.02f}}};
const Quad kAirspeedQuad{
    {{6.1f, -3.15f, -0.9f}, {6.1f, -3.15f, -0.02f}, {5.7f, -3.92f, -0.02f}, {5.7f, -3.92f, -0.9f}}};
const Quad kMessageQuad{{{6.1f, -0.95f, -1.9f}, {6.1f, -0.95f, 2.02f}, {6.1f, -1.1f, 2.02f}, {6.1f, -1.1f, -1.9f}}};
const Quad kMousePanelQuad{
    {{6.05f, -1.1f, -1.0f}, {6.05f, -1.1f, 1.0f}, {6.05f, -2.1f, 1.0f}, {6.05f, -2.1f, -1.0f}}};

const PanelLayout kF16Panels{
    {{{6.2f, -2.5f, -3.0f}, {6.2f, -2.5f, -1.15f}, {6.1f, -4.4f, -1.15f}, {6.1f, -4.4f, -3.0f}}},
    {{{6.2f, -2.5f, 1.15f}, {6.2f, -2.5f, 3.0f}, {6.1f, -4.4f, 3.0f}, {6.1f, -4.4f, 1.15f}}},
    {{{6.2f, -1.38f, -2.1f}, {6.2f, -1.38f, -1.15f}, {6.1f, -2.45f, -1.15f}, {6.1f, -2.45f, -2.1f}}},
};
const PanelLayout kF22Panels{
    {{{8.2f, -2.95f, -3.3f}, {8.2f, -2.95f, -1.35f}, {8.1f, -5.0f, -1.35f}, {8.1f, -5.0f, -3.3f}}},
    {{{8.2f, -2.95f, 1.35f}, {8.2f, -2.95f, 3.3f}, {8.1f, -5.0f, 3.3f}, {8.1f, -5.0f, 1.35f}}},
    {{{5.8f, -0.95f, -0.54f}, {5.8f, -0.95f, 0.64f}, {5.8f, -1.835f, 0.64f}, {5.8f, -1.835f, -0.54f}}},
};

// The textures of one kind of cockpit pass. A texture made in one call is
// still drawn from when the GL gets round to it, so it is freed only at the
// start of the call after the next; the lists last as long as the program.
struct PanelTextures {
    std::vector<std::unique_ptr<GlTexture>> older;
    std::vector<std::unique_ptr<GlTexture>> newer;

    void turnOver()
    {
        for (auto& texture : older) texture->release();
        older.clear();
        std::swap(older, newer);
    }
};

PanelTextures& f16Textures()
{
    static PanelTextures textures;
    return textures;
}

PanelTextures& f22Textures()
{
    static PanelTextures textures;
    return textures;
}

// One pass over the panels of a cockpit.
class PanelPass {
public:
    PanelPass(SceneRenderer& renderer, CockpitDisplay& cockpit, PanelTextures& textures, const Vector3& angles)
        : renderer_(renderer), cockpit_(cockpit), textures_(textures), angles_(angles)
    {
    }

    // The surface as a texture through the cockpit palette, drawn on the quad.
    void show(const IndexedSurface& surface, const Quad& corners)
    {
        const auto width = static_cast<uint64_t>(surface.width());
        const auto height = static_cast<uint64_t>(surface.height());
        if (width == 0 || height == 0) return;
        auto texture = std::make_unique<GlTexture>();
        texture->width = width;
        texture->height = height;
        texture->name[0] = 'C';
        texture->pixels.resize(width * height * 4);
        texture->state = GlTexture::kStatePrepared;
        convertIndexedToRgba(surface.pixels(), width * height, cockpit_.palette, texture->pixels.data(),
                             width * height, width, height, false);
        renderer_.drawTexturedQuad(Vector3(), angles_, corners, texture.get());
        textures_.newer.push_back(std::move(texture));
    }

private:
    SceneRenderer& renderer_;
    CockpitDisplay& cockpit_;
    PanelTextures& textures_;
    Vector3 angles_;
};

} // namespace

void TKVantor::renderF16CockpitPanels()
{
    renderCockpitPanels(true);
}

void TKVantor::renderF22CockpitPanels()
{
    renderCockpitPanels(false);
}

void TKVantor::renderCockpitPanels(bool f16)
{
    if (!cockpit || !cockpit->cockpit || !renderer || !renderer->initialised || !camera) return;
    CockpitDisplay& display = *cockpit;
    const HXCockpit& data = *display.cockpit;
    PanelTextures& textures = f16 ? f16Textures() : f22Textures();
    textures.turnOver();

    GeometryEmitter& gl = renderer->emitter();
    // Everything below is placed relative to the eye: the camera's view
    // (an eye's own in a headset) moved back by the eye's position.
    gl.pushModelview();
    gl.loadModelview(camera->viewMatrix());
    const Vector3 eye = camera->position();
    gl.translate(eye.x, eye.y, eye.z);

    const TKPlane* plane = playerPlane;
    const Vector3 angles = plane ? Vector3(plane->yaw / 10.0f + 90.0f, plane->pitch / 10.0f, -plane->roll / 10.0f)
                                 : Vector3(90.0f, 0.0f, 0.0f);
    const bool stereoEye = camera->overrideActive();
    const float height = static_cast<float>(eyeHeight);
    if (stereoEye) {
        renderer->drawEntityScaled(data.entity.get(), renderer->objectDetail, Vector3(), angles,
                                   Vector3(-0.55f, -height, 0.0f), 1.0f);
    } else {
        renderer->drawEntityOffset(data.entity.get(), renderer->objectDetail, Vector3(), angles,
                                   Vector3(0.0f, -height, 0.0f));
    }

    // The 3D cockpit always shows the large HUD.
    const int view = display.view;
    display.view = 4;
    display.renderHudSurface();
    display.view = view;

    PanelPass pass(*renderer, display, textures, angles);
    const PanelLayout& layout = f16 ? kF16Panels : kF22Panels;
    if (display.hud && display.hudSurface) pass.show(*display.hudSurface, kHudQuad);

    const bool mfds = data.monitor.shape.hasData() && display.leftMfdSurface && display.rightMfdSurface;
    if (mfds) {
        IndexedSurface& left = *display.leftMfdSurface;
        left.fill(0);
        if (display.targetCameraPageOn) display.drawTargetView({0, 0}, &left);
        else if (display.damagePageOn) display.drawDamagePage({0, 0}, &left);
        else display.drawWeaponsPage({0, 0}, &left);
        pass.show(left, layout.leftMfd);

        IndexedSurface& right = *display.rightMfdSurface;
        right.fill(0);
        if (display.commPageOn) {
            display.drawCommPage({0, 0}, display.commStep, &right);
        } else {
            display.drawRadarPage({0, 0}, static_cast<float>(display.radarRangeStep * 20000), display.radarMode,
                                  &right);
        }
        pass.show(right, layout.rightMfd);
    }

    if (data.monitor.instruments.radar.zoomShape.hasData() && display.scopeSurface) {
        display.scopeSurface->fill(0);
        display.drawRadarScope({0, 0}, display.scopeSurface.get());
        pass.show(*display.scopeSurface, layout.scope);
    }

    // The designator floats in front of the eye; a headset's eyes each see
    // the world's own target box instead.
    if (!stereoEye && display.overlaySurface) {
        display.overlaySurface->fill(255);
        display.drawTargetMarker({0, 0}, display.overlaySurface.get());
        const Vector3 f = camera->forward(), u = camera->up(), r = camera->right();
        const Vector3 middle = f * 8.0f - u * 1.5f;
        const Quad corners{{middle + u * 3.22f - r * 4.92f, middle + u * 3.22f + r * 4.92f,
                            middle - u * 3.22f + r * 4.92f, middle - u * 3.22f - r * 4.92f}};
        PanelPass facing(*renderer, display, textures, Vector3());
        facing.show(*display.overlaySurface, corners);
    }

    const bool dials = display.altimeterSurface && display.airspeedSurface;
    if (f16 && dials) {
        display.altimeterSurface->fill(0);
        display.drawAltimeter({0, 0}, display.altimeterSurface.get());
        pass.show(*display.altimeterSurface, kAltimeterQuad);
        display.airspeedSurface->fill(0);
        display.drawAirspeedIndicator({0, 0}, display.airspeedSurface.get());
        pass.show(*display.airspeedSurface, kAirspeedQuad);
    }
    if ((!f16 || dials) && display.messageSurface) {
        display.messageSurface->fill(0);
        if (display.drawRadioMessage({0, 13}, display.messageSurface.get()))
            pass.show(*display.messageSurface, kMessageQuad);
    }
    if ((!f16 || dials) && mouseFlight && panelSurface) {
        IndexedSurface& panel = *panelSurface;
        panel.fill(0);
        panel.drawLine(160, 0, 160, 200, CockpitDisplay::kHudColour);
        panel.drawLine(0, 100, 320, 100, CockpitDisplay::kHudColour);
        panel.drawRect(1, 1, 319, 199, CockpitDisplay::kHudColour);
        if (MouseCursor* pointer = MouseCursor::instance()) {
            if (RLEShape* shape = pointer->shape(pointer->shapeState == 0 ? 1 : 0)) {
                shape->x = pointer->x - 4;
                shape->y = pointer->y - 4;
                panel.drawShape(shape);
            }
        }
        pass.show(panel, kMousePanelQuad);
    }
    gl.popModelview();
}
