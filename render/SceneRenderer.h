#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "data/Vector3.h"
#include "render/AttachedModel.h"
#include "render/BlockBoundsCache.h"
#include "render/Camera.h"
#include "render/CloudMesh.h"
#include "render/RgbColour.h"
#include "render/TerrainPass.h"

class EntityDrawing;
class GeometryEmitter;
enum class TextureEnv;
class HXArea;
class HXEntity;
struct GlTexture;

// The one 3D renderer of the game, process-wide. This holds its set-up, its
// camera, its palette (every 3D texture and terrain colour comes from it),
// the view set-up, the world frame's opening and closing steps, the target
// picture and the GL texture operations that the texture images ask for.
// Every drawing operation computes its geometry on the CPU and sends it
// through the emitter, so that a test can record what a frame draws.
class SceneRenderer {
public:
    // The process-wide renderer, created on first use (a static initialiser
    // makes sure it exists before main); never null, never owned by callers.
    static SceneRenderer* instance();
    // Destroys the process-wide renderer (at exit).
    static void destroyInstance();

    SceneRenderer();
    ~SceneRenderer();
    SceneRenderer(const SceneRenderer&) = delete;
    SceneRenderer& operator=(const SceneRenderer&) = delete;

    // Reads the [Game] settings, loads the palette from the game data when it
    // is there, keeps the viewport size, sets the GL state the renderer
    // starts from and the camera's perspective. Needs the GL context current.
    void init(int width, int height);
    // The window's drawable changed size: the viewport size and the camera's
    // aspect follow. Does nothing until init has run.
    void resize(int width, int height);
    int viewWidth() const { return viewportWidth; }
    int viewHeight() const { return viewportHeight; }

    // Where every drawing operation sends its geometry and state: the GL
    // unless a test has put a recording emitter in its place. setEmitter
    // (nullptr) goes back to the GL. The emitter is not owned.
    GeometryEmitter& emitter() { return *emitter_; }
    void setEmitter(GeometryEmitter* emitter);

    // The 256 RGBA entries of the 3D palette: all zero until init found the
    // game palette. Texture images keep this pointer and so see later changes.
    uint8_t* palette() { return palette_; }
    const uint8_t* palette() const { return palette_; }

    // View set-up. Each of these does nothing until init has run.
    // When initialised: clears colour and depth to black.
    void clearToBlack();
    // Viewport (0, 0, width, height); projection = translation (0, shift, 0)
    // x the camera's projection, which moves the picture's centre up by
    // shift (in clip units) to leave room for the cockpit below; modelview =
    // the camera's view. Keeps nothing.
    void setupView(int width, int height, float shift);
    // The same projection and modelview with verticalShift; the viewport
    // stays as it is.
    void applyCamera();

    // The world frame's own steps around the terrain and sky passes.
    // The first: fog as the settings want it (linear, from 0.4 to 0.93 of
    // the view distance, in the haze colour, or off), then colour and depth
    // cleared. Fog stays so for the rest of the frame, so that objects drawn
    // after the world are fogged alike.
    void beginWorldFrame();
    // The last: blending and alpha test off, counter-clockwise front faces.
    void endWorldFrame();

    // One frame of the world into the current viewport, after setupView:
    // fog and clear, the sky, the clouds when they are enabled, the terrain
    // blocks in view at that detail level (flat cells in one batch, then
    // one batch per texture), the border skirt and the overlays. Leaves depth
    // test on (LESS, writes on), back faces culled, counter-clockwise front
    // faces, texturing, blending, alpha test and polygon offset off, fog as
    // the settings want it, the DECAL texture environment.
    void drawWorld(const HXArea& area, int detailLevel);
    // The surroundings of the camera for the target picture: the sky and the
    // flat terrain of the camera's block and its eight neighbours at the
    // finest level, with the front faces as they are at the call.
    void drawLocalTerrain(const HXArea& area);
    // The sky dome around the camera (rings per half, segments around).
    void drawSky(int rings, int segments);
    // The area's clouds around the camera, far ones first.
    void drawClouds(const HXArea& area);
    const CloudMesh& cloudMesh() const { return cloudMesh_; }
    // The blocks the last drawWorld found in view, in block order.
    const std::vector<int>& visibleBlocks() const { return visibleBlocks_; }

    // Bounds of the terrain blocks for the view test (see BlockBoundsCache).
    const BoundingBox& blockBounds(const HXArea* area, int level, int block)
    {
        return blockBoundsCache.blockBounds(area, level, block);
    }
    void clearBlockBounds() { blockBoundsCache.clear(); }
    void precomputeBlockBounds(const HXArea* area, int levelA, int levelB)
    {
        blockBoundsCache.precompute(area, levelA, levelB);
    }

    // The 107 x 75 picture of the target for the cockpit's target page.
    // beginTargetView makes the texture on its first call (RGB, no pixels,
    // linear filters), then sets the viewport to the picture and clears
    // colour and depth; captureTargetView copies that corner of the frame
    // into the texture.
    static constexpr int kTargetViewWidth = 107;
    static constexpr int kTargetViewHeight = 75;
    void beginTargetView();
    void captureTargetView();

    void setLightPosition(const Vector3& position) { lightPosition = position; }
    void setLightPosition(float x, float y, float z) { lightPosition = Vector3(x, y, z); }

    // Texture operations; each does nothing until init has run.
    // Makes a new GL texture name for the texture and uploads its RGBA pixels.
    void uploadTexture(GlTexture& texture);
    // Uploads the texture's RGBA pixels again into its GL texture.
    void updateTexture(GlTexture& texture);
    // Deletes the texture's GL name (the field keeps its value).
    void deleteTexture(GlTexture& texture);

    // Object models. Each does nothing until init has run, and nothing for a
    // null entity. drawEntity draws one model at a level of detail in the
    // current modelview (see EntityDrawing) and leaves the depth test off;
    // the others place it first and restore the modelview afterwards.
    void drawEntity(HXEntity* entity, int detailLevel);
    // At objectDetail, placed by translation(position) x rotations about y
    // by angles.x, about z by angles.y and about x by angles.z (radians).
    void drawEntityAt(HXEntity* entity, const Vector3& position, const Vector3& angles);
    // The same placing with angles in degrees, at the given level; then a
    // further translation by offset in the model's frame; then a uniform scale.
    void drawEntityPlaced(HXEntity* entity, int detailLevel, const Vector3& position, const Vector3& angles);
    void drawEntityOffset(HXEntity* entity, int detailLevel, const Vector3& position, const Vector3& angles,
                          const Vector3& offset);
    void drawEntityScaled(HXEntity* entity, int detailLevel, const Vector3& position, const Vector3& angles,
                          const Vector3& offset, float scale);
    // An aircraft placed as drawEntityAt: the body; child partIndex when it
    // is one of the children other than 0 (an optional part); child 0, the
    // afterburner flame, at its place and stretched along x by
    // afterburner / 100 + 1 when afterburner is above 50; then the attached
    // models at their offsets. All at objectDetail.
    void drawAircraft(HXEntity* entity, const Vector3& position, const Vector3& angles, int partIndex, int afterburner,
                      std::vector<AttachedModel> attachedModels);

    // Effects. drawBillboard and drawRibbon do nothing until init has run.
    // A camera-facing square of side `size` centred on position, textured
    // and faded by alpha; the texture is uploaded on its first use. Leaves
    // depth test, blending, alpha test and texturing off, culling on.
    void drawBillboard(const Vector3& position, GlTexture* texture, float size, float alpha);
    // An additive streak (a tracer) along direction, at least minPixels
    // pixels to each side of its centre on screen. Depth test untouched.
    void drawRibbon(const Vector3& centre, const Vector3& direction, float length, float minPixels,
                    const RgbColour& colour, float alpha);
    // A textured quad of the given corners, placed by position and angles
    // (degrees), showing the texture's colours and alpha as they are.
    void drawTexturedQuad(const Vector3& position, const Vector3& angles, std::array<Vector3, 4> corners,
                          GlTexture* texture);
    // One unlit point of size 5 (which stays set) at point, placed by
    // position and angles (degrees).
    void drawDebugPoint(const Vector3& point, const RgbColour& colour, const Vector3& position, const Vector3& angles);

    bool initialised = false;
    Camera camera;
    float fov = 45.0f;
    float verticalShift = 0.45f;
    int maxViewDistance = 160000;
    bool fogEnabled = true;
    bool texturesEnabled = true;
    bool cloudsEnabled = false;
    int objectDetail = 0;
    uint32_t targetViewTexture = 0;
    int viewportWidth = 0;
    int viewportHeight = 0;
    Vector3 lightPosition;  // world position of the light for entity shading
    // The terrain's cells and their texture lists, and the blocks' bounds.
    TerrainPass terrain;
    BlockBoundsCache blockBoundsCache;

private:
    void setViewSize(int width, int height);
    // Binds the texture, making its GL texture first when it has none yet.
    void bindUploadingOnce(GlTexture& texture);
    // The state of the textured squares (billboards and panel quads) around
    // their drawing: texturing in the mode, blending by alpha, the alpha
    // test, no culling, the texture bound; then all of it off, culling on.
    void beginTexturedQuad(GlTexture& texture, TextureEnv mode);
    void endTexturedQuad();

    // Whether the last world frame left fog on (the sky turns it off while
    // it draws and back on after).
    bool fogOn_ = false;
    std::vector<int> visibleBlocks_;
    std::vector<size_t> cloudOrder_;
    // The puffs of the clouds last drawn, worked out once.
    CloudMesh cloudMesh_;
    GeometryEmitter* emitter_;
    uint8_t palette_[256 * 4] = {};
    std::unique_ptr<EntityDrawing> entityDrawing_;
};
