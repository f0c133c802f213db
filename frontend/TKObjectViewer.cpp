/*
 * Shows the objects listed in OBJVIEW.IFF one at a time, each as a turning 3D model or an animated
 * billboard, under a 2D frame with eight buttons. init reads the list and the art archive;
 * buildControls makes the overlay, the background, the button zones from the art's sub-archive and
 * the game palette. Each runFrame handles clicks, draws the background pass, orbits the camera and
 * light by elapsed time, and draws the current entry with the rotation and scale the buttons set.
 * It then draws the overlay, buttons and cursor on top. The exit button only asks the engine to
 * stop the activity.
 */
#include "frontend/TKObjectViewer.h"

#include "audio/HXMixer.h"
#include "data/AssetManager.h"
#include "data/HXPalette.h"
#include "data/PakArchive.h"
#include "display/IndexedSurface.h"
#include "display/PalettedDisplay.h"
#include "engine/ClickZone.h"
#include "platform/Clock.h"
#include "engine/GameEngine.h"
#include "engine/MouseCursor.h"
#include "formats/HXEntity.h"
#include "frontend/ActivityMusic.h"
#include "render/GeometryEmitter.h"
#include "render/SceneRenderer.h"
#include "frontend/SceneArt.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

const char* const kListPath = "..\\..\\DATA\\GAMEFLOW\\OBJVIEW.IFF";
using SceneArt::kObjectViewerArtPath;

// One button. normalEntry and hoverEntry index the controls sub-archive (entry 4 of OBJVIEW.PAK);
// x and y place both sprites and a click area of width by height; action is the member that a
// click calls.
struct Button {
    size_t normalEntry;
    size_t hoverEntry;
    int32_t x, y, width, height;
    void (TKObjectViewer::*action)();
};

// In the order they join the zone list.
const Button kButtons[] = {
    {14, 14, 272, 170, 30, 15, &TKObjectViewer::onExit},
    {12, 13, 236, 167, 15, 15, &TKObjectViewer::onTurnXPlus},
    {10, 11, 178, 167, 15, 15, &TKObjectViewer::onTurnXMinus},
    {8, 9, 202, 179, 15, 15, &TKObjectViewer::onTurnZMinus},
    {6, 7, 202, 161, 15, 15, &TKObjectViewer::onTurnZPlus},
    {4, 5, 126, 180, 15, 15, &TKObjectViewer::onZoomOut},
    {2, 3, 125, 162, 15, 15, &TKObjectViewer::onZoomIn},
    {0, 1, 14, 170, 75, 15, &TKObjectViewer::onNextObject},
};

// A file of the mounted archives, or null after saying it is missing: the
// viewer then shows what it has (no art, or no objects) and its exit works.
const TreEntry* findFile(AssetManager* assets, const char* path)
{
    const TreEntry* entry = assets->getEntryByName(path);
    if (!entry) std::printf("TKObjectViewer: '%s' not found.\n", path);
    return entry;
}

// Truncated to 32 bits. Because elapsed time is an unsigned subtraction from startTime, it stays
// correct across a wrap of the truncated count.
uint32_t tickCount()
{
    return static_cast<uint32_t>(Clock::ticks());
}

} // namespace

TKObjectViewer::TKObjectViewer()
{
    if (!engine) engine = GameEngine::instance();
    if (!mixer) mixer = HXMixer::instance();
    if (!renderer) renderer = SceneRenderer::instance();
    musicStarted = false;
}

TKObjectViewer::~TKObjectViewer() = default;

void TKObjectViewer::init()
{
    const TreEntry* list = findFile(assets, kListPath);
    const TreEntry* art = findFile(assets, kObjectViewerArtPath);
    PakArchive archive;
    // The archive stays empty when the art file is missing.
    if (art) archive.parse("OBJVIEW.PAK", art->data, art->size);
    buildControls(archive);
    // Handed to artBlocks only after buildControls has made its shapes and zones from it.
    artBlocks.keep(archive);
    if (list) objects.parse(list->data, list->size);
    index = 0;
    // Set last, so the camera and light orbits start at angle zero on the first frame.
    startTime = tickCount();
}

void TKObjectViewer::buildControls(const PakArchive& archive)
{
    artBlocks.initFirstShape(overlay, archive.getEntry(0), "OBJVIEW.PAK: file 0");

    if (const PakEntry* entry = archive.getEntry(4)) {
        PakArchive controls;
        controls.parse("OBJVIEW.PAK: file 4", entry->data, entry->size);
        controls.list(stdout);
        for (const Button& button : kButtons) {
            const PakEntry* normal = controls.getEntry(button.normalEntry);
            // A button whose normal entry is missing gets no zone at all; a missing hover entry
            // only leaves its second sprite empty.
            if (!normal) continue;
            auto zone = std::make_unique<ClickZone>();
            zone->setCallback([this, action = button.action] { (this->*action)(); }, button.x, button.y, button.width,
                              button.height);
            zone->sprites[0].initAt(normal->data, normal->size, button.x, button.y);
            if (const PakEntry* hover = controls.getEntry(button.hoverEntry))
                zone->sprites[1].initAt(hover->data, hover->size, button.x, button.y);
            clickZones.push_back(zone.get());
            buttons.push_back(std::move(zone));
        }
        artBlocks.keep(controls);
    }

    artBlocks.initFirstShape(background, archive.getEntry(8), "OBJVIEW.PAK: file 8");

    HXPalette gamePalette;
    // The palette is overwritten only when the game palette loads; otherwise it keeps its previous
    // contents.
    if (gamePalette.loadGamePalette(*assets)) std::memcpy(palette, gamePalette.colors(), sizeof(palette));
}

void TKObjectViewer::runFrame()
{
    updateClickZones();
    // The exit may have been clicked: the frame is still drawn, the engine
    // pops the viewer on its next pass.
    drawFrame2D(background, false);
    // Only depth is cleared between the background pass and the model.
    if (renderer) renderer->emitter().clear(ClearDepth);
    drawObject(tickCount() - startTime);
    // The overlay pass comes last, so the frame art, buttons and cursor are drawn over the model.
    drawFrame2D(overlay, true);
}

void TKObjectViewer::drawFrame2D(RLEShape& shape, bool withControls)
{
    display->setDrawColor();
    IndexedSurface& surface = display->surface();
    surface.clear();
    display->setPalette(palette);
    if (shape.hasData()) surface.drawShape(&shape);
    if (withControls) {
        drawClickZones();
        cursor->draw();
    }
    display->renderFrame();
}

void TKObjectViewer::drawObject(uint32_t elapsedMs)
{
    ObjViewEntry* entry = currentEntry();
    if (!entry || !renderer) return;
    const float t = static_cast<float>(elapsedMs);
    const float d = entry->distance;
    Camera& camera = renderer->camera;
    // The camera circles the origin at radius d / 150 and height d / 350, one turn every 2000 × 2π
    // ≈ 12.6 s. For a distance of 300 that gives radius 2 and height about 0.86.
    camera.setPosition(std::cos(t / 2000.0f) * d / 150.0f, d / 350.0f, std::sin(t / 2000.0f) * d / 150.0f);
    camera.lookAt(Vector3(0.0f, 0.0f, 0.0f));
    // The light circles at radius 4 and height 4, turning the other way and ten times slower
    // (about 126 s a turn).
    lightPosition[0] = std::cos(-t / 20000.0f) * 4.0f;
    lightPosition[1] = 4.0f;
    lightPosition[2] = std::sin(-t / 20000.0f) * 4.0f;
    renderer->setLightPosition(lightPosition[0], lightPosition[1], lightPosition[2]);

    GeometryEmitter& gl = renderer->emitter();
    // The 2D frame left the viewport on its own 4:3 area; the camera's
    // projection is made for the renderer's.
    if (renderer->viewportWidth > 0 && renderer->viewportHeight > 0)
        gl.viewport(0, 0, renderer->viewportWidth, renderer->viewportHeight);
    gl.loadProjection(camera.projectionMatrix());
    gl.loadModelview(camera.viewMatrix());
    gl.pushModelview();
    // The X turn is applied outside the Z turn, followed by a uniform 1 / scale. A larger scale
    // therefore draws a smaller object, which is why zoom out adds to scale.
    gl.rotate(angleX, 1.0f, 0.0f, 0.0f);
    gl.pushModelview();
    gl.rotate(angleZ, 0.0f, 0.0f, 1.0f);
    gl.scale(1.0f / scale, 1.0f / scale, 1.0f / scale);
    drawEntry(*entry);
    gl.popModelview();
    gl.popModelview();
    // Depth testing is left off for the overlay pass that follows.
    gl.disable(Capability::DepthTest);
}

void TKObjectViewer::drawEntry(ObjViewEntry& entry)
{
    HXEntity* entity = entry.entity.get();
    if (entity && !entity->vertices.empty()) {
        renderer->drawEntity(entity, renderer->objectDetail);
    } else if (entity && !entity->animationFrames.empty()) {
        const auto frames = static_cast<int32_t>(entity->animationFrames.size());
        // The frame advances once the counter passes kSpriteFrameHold, that is once every
        // kSpriteFrameHold + 1 calls, and wraps after the last frame.
        if (++frameCounter > kSpriteFrameHold) {
            frameCounter = 0;
            spriteFrame = (spriteFrame + 1) % frames;
        }
        // spriteFrame carries over between objects, so the extra modulo keeps it in range when the
        // new entity has fewer frames; for example, frame 5 becomes frame 1 of a 4-frame entity.
        GlTexture* frame = entity->animationFrames[static_cast<size_t>(spriteFrame % frames)].get();
        renderer->drawBillboard(Vector3(0.0f, 0.0f, 0.0f), frame, 1.0f / scale, 1.0f);
    } else {
        std::printf("No model to draw for %s\n", entry.label.c_str());
    }
}

ObjViewEntry* TKObjectViewer::currentEntry()
{
    // Null for any index outside the list, which means every index when the list is empty.
    if (index < 0 || static_cast<size_t>(index) >= objects.entries.size()) return nullptr;
    return &objects.entries[static_cast<size_t>(index)];
}

void TKObjectViewer::focus()
{
    ActivityMusic::focus(*this, kTune);
}

void TKObjectViewer::unfocus()
{
    ActivityMusic::unfocus(*this);
}

void TKObjectViewer::onExit()
{
    if (engine) engine->stopActivity();
}

void TKObjectViewer::onTurnXPlus()
{
    angleX += kTurnStep;
}

void TKObjectViewer::onTurnXMinus()
{
    angleX -= kTurnStep;
}

void TKObjectViewer::onTurnZMinus()
{
    angleZ -= kTurnStep;
}

void TKObjectViewer::onTurnZPlus()
{
    angleZ += kTurnStep;
}

void TKObjectViewer::onZoomOut()
{
    // Clamped to kMaxScale; onZoomIn clamps to kMinScale in the same way.
    scale = std::min(scale + kScaleStep, kMaxScale);
}

void TKObjectViewer::onZoomIn()
{
    scale = std::max(scale - kScaleStep, kMinScale);
}

void TKObjectViewer::onNextObject()
{
    // An empty list has no next object.
    if (objects.entries.empty()) return;
    // Wraps from the last entry back to the first: with 3 entries, index 2 goes to 0.
    index = static_cast<int32_t>((static_cast<size_t>(index) + 1) % objects.entries.size());
}
