/*
 * Draws the 3D scene through a GeometryEmitter: sky, clouds, frustum-culled terrain blocks,
 * entities, billboards, ribbons and textured quads. The emitter is the GL one unless setEmitter
 * installs another. One renderer lives in g_sceneRenderer, built during static initialisation and
 * reached through instance(). init reads the configuration and game palette and sets the
 * perspective; until it has run, most methods return at once. drawWorld fixes the pass order: fog
 * and clear, then sky and clouds without culling, then depth-tested terrain, its textured pass,
 * border and overlays, then the state reset. Texture upload, update and deletion and the target
 * view call the GL directly rather than through the emitter.
 */
#include "render/SceneRenderer.h"

#include <climits>
#include <cstring>
#include <memory>

#include <GL/gl.h>

#include "data/AssetManager.h"
#include "data/HXPalette.h"
#include "data/TreArchive.h"
#include "data/Config.h"
#include "display/GlTexture.h"
#include "formats/HXArea.h"
#include "formats/HXEntity.h"
#include "render/CloudField.h"
#include "render/EffectGeometry.h"
#include "render/EntityDrawing.h"
#include "render/Frustum.h"
#include "render/GeometryEmitter.h"
#include "render/GlEmitter.h"
#include "render/SkyDome.h"
#include "render/WorldFrame.h"

namespace {

// Owns the single renderer. destroyInstance resets it, and a later instance() call builds a fresh
// one.
std::unique_ptr<SceneRenderer> g_sceneRenderer;

// The renderer exists before main, so that every service and activity can
// take it without creating it.
const bool g_sceneRendererCreated = (SceneRenderer::instance(), true);

// The texture's RGBA pixels when they cover its size, else null (GL then
// allocates the image without content).
const void* uploadablePixels(const GlTexture& texture)
{
    // Example: a 4 x 4 texture needs 64 bytes; 60 bytes hold only 15 whole texels, so null is
    // returned.
    const uint64_t texels = texture.width * texture.height;
    return texture.pixels.size() / 4 >= texels ? texture.pixels.data() : nullptr;
}

// The camera's projection with the picture's centre moved up by `shift`.
Matrix shiftedProjection(const Camera& camera, float shift)
{
    // As in extractFrustumPlanes, a.multiply(b) gives a × b. The shift therefore acts after the
    // projection, moving the picture by `shift` in normalised device coordinates, whose full
    // height is 2.
    Matrix projection;
    projection.setTranslation(0.0f, shift, 0.0f);
    projection.multiply(camera.projectionMatrix());
    return projection;
}

bool uploadableSize(const GlTexture& texture)
{
    // A larger size cannot be passed as a GLsizei; uploadTexture and updateTexture then do
    // nothing.
    return texture.width <= INT_MAX && texture.height <= INT_MAX;
}

// Placing of the objects and effects given in degrees: translation, then
// GL rotations about y by angles.x, about z by angles.y, about x by angles.z.
void placeInDegrees(GeometryEmitter& gl, const Vector3& position, const Vector3& angles)
{
    gl.translate(position.x, position.y, position.z);
    gl.rotate(angles.x, 0.0f, 1.0f, 0.0f);
    gl.rotate(angles.y, 0.0f, 0.0f, 1.0f);
    gl.rotate(angles.z, 1.0f, 0.0f, 0.0f);
}

// A quad of the corners in white with the alpha, the whole texture
// stretched over it from (0, 0) at the first corner.
void emitTexturedQuad(GeometryEmitter& gl, const std::array<Vector3, 4>& corners, float alpha)
{
    // One texture coordinate per corner, in the corners' order.
    static constexpr float kUv[4][2] = {{0.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, 1.0f}, {0.0f, 1.0f}};
    gl.begin(Primitive::Quads);
    gl.color(1.0f, 1.0f, 1.0f, alpha);
    for (int k = 0; k < 4; ++k) {
        gl.texCoord(kUv[k][0], kUv[k][1]);
        gl.vertex(corners[k].x, corners[k].y, corners[k].z);
    }
    gl.end();
}

// The same placing with angles in radians, as one matrix.
Matrix placementInRadians(const Vector3& position, const Vector3& angles)
{
    Matrix m;
    m.translate(position.x, position.y, position.z);
    m.rotate(angles.x, 0.0f, 1.0f, 0.0f);
    m.rotate(angles.y, 0.0f, 0.0f, 1.0f);
    m.rotate(angles.z, 1.0f, 0.0f, 0.0f);
    return m;
}

} // namespace

// Starts on the GL emitter; setEmitter can replace it, for example with a recording emitter.
SceneRenderer::SceneRenderer() : emitter_(&GlEmitter::instance()), entityDrawing_(std::make_unique<EntityDrawing>()) {}

SceneRenderer::~SceneRenderer() = default;

void SceneRenderer::setEmitter(GeometryEmitter* emitter)
{
    // Null restores the GL emitter, so emitter_ is never null.
    emitter_ = emitter ? emitter : &GlEmitter::instance();
}

SceneRenderer* SceneRenderer::instance()
{
    // Also runs before main through g_sceneRendererCreated.
    if (!g_sceneRenderer) g_sceneRenderer = std::make_unique<SceneRenderer>();
    return g_sceneRenderer.get();
}

void SceneRenderer::destroyInstance()
{
    g_sceneRenderer.reset();
}

void SceneRenderer::setViewSize(int width, int height)
{
    viewportWidth = width;
    viewportHeight = height;
    // The far plane is 1.2 times the view distance, so that the sky dome
    // (drawn just inside the view distance) is never clipped. A window
    // without height gets a square aspect rather than an infinite one.
    const float distance = static_cast<float>(maxViewDistance);
    const float aspect = height > 0 ? static_cast<float>(width) / static_cast<float>(height) : 1.0f;
    // Example: a view distance of 160000 gives a far plane at 192000, with the near plane at 1.5.
    camera.setPerspective(fov, aspect, 1.5f, distance + 0.2f * distance);
}

void SceneRenderer::resize(int width, int height)
{
    // Ignored before init and for empty sizes, so the aspect never divides by zero here.
    if (!initialised || width <= 0 || height <= 0) return;
    setViewSize(width, height);
}

void SceneRenderer::init(int width, int height)
{
    Config* config = Config::instance();
    // Falls back to 160000 when the setting is absent.
    maxViewDistance = config->getInt("Game", "max_view_distance", 160000);
    // Without the game palette the renderer's stays as it was (all black at
    // start-up); there is no bare-file fallback here.
    if (const TreEntry* entry = AssetManager::instance()->getEntryByName(HXPalette::kGamePalettePath)) {
        HXPalette gamePalette;
        gamePalette.parse(entry->data, entry->size, -4);
        // Copies sizeof palette_ bytes, so colors() must supply at least that many.
        std::memcpy(palette_, gamePalette.colors(), sizeof palette_);
    }
    objectDetail = config->getInt("Game", "object_detail", 0);
    texturesEnabled = config->getBool("Game", "show_texture", true);
    fogEnabled = config->getBool("Game", "show_fog", true);
    cloudsEnabled = config->getBool("Game", "clouds_enabled", false);
    GeometryEmitter& gl = emitter();
    gl.clearColor(0.0f, 0.5f, 1.0f, 1.0f);
    gl.disable(Capability::DepthTest);
    gl.shadeSmooth(true);
    setViewSize(width, height);

    lightPosition = Vector3(300.0f, 300.0f, 300.0f);
    // Set last. Every drawing method checks this flag, so nothing is drawn before the view size
    // and state above are in place.
    initialised = true;
}

void SceneRenderer::clearToBlack()
{
    if (!initialised) return;
    // The clear colour stays black for later clears; the blue set in init is not restored.
    emitter().clearColor(0.0f, 0.0f, 0.0f, 1.0f);
    emitter().clear(ClearColor | ClearDepth);
}

void SceneRenderer::setupView(int width, int height, float shift)
{
    if (!initialised) return;
    GeometryEmitter& gl = emitter();
    gl.viewport(0, 0, width, height);
    gl.loadProjection(shiftedProjection(camera, shift));
    gl.loadModelview(camera.viewMatrix());
}

void SceneRenderer::applyCamera()
{
    if (!initialised) return;
    emitter().loadProjection(shiftedProjection(camera, verticalShift));
    emitter().loadModelview(camera.viewMatrix());
}

void SceneRenderer::beginWorldFrame()
{
    if (!initialised) return;
    GeometryEmitter& gl = emitter();
    if (fogEnabled) {
        gl.linearFog(WorldFrame::kFogColor, WorldFrame::fogStart(maxViewDistance), WorldFrame::fogEnd(maxViewDistance));
        gl.enable(Capability::Fog);
    } else {
        gl.disable(Capability::Fog);
    }
    // drawSky is given this value, so the sky matches the fog state of the current frame.
    fogOn_ = fogEnabled;
    gl.clear(ClearColor | ClearDepth);
}

void SceneRenderer::endWorldFrame()
{
    if (!initialised) return;
    GeometryEmitter& gl = emitter();
    // Resets the blend, alpha-test and winding state that the passes before may leave changed.
    gl.disable(Capability::Blend);
    gl.disable(Capability::AlphaTest);
    gl.frontFace(Winding::CounterClockwise);
}

void SceneRenderer::drawWorld(const HXArea& area, int detailLevel)
{
    if (!initialised) return;
    GeometryEmitter& gl = emitter();
    beginWorldFrame();

    gl.disable(Capability::CullFace);
    drawSky(SkyDome::kRings, SkyDome::kSegments);
    if (cloudsEnabled) drawClouds(area);

    gl.enable(Capability::CullFace);
    gl.cullFace(Face::Back);
    terrain.clearTextureLists();
    gl.enable(Capability::DepthTest);
    gl.depthFunc(CompareFunc::Less);

    visibleBlocks_.clear();
    // Casting to unsigned turns a negative level into a huge value, so one comparison rejects both
    // ends of the range. An out-of-range level then leaves no visible blocks.
    const bool levelInRange = static_cast<unsigned>(detailLevel) < HXArea::kLevelCount;
    if (levelInRange) {
        // Uses the matrices the emitter currently holds, so applyCamera or setupView must have
        // loaded the camera first.
        const Frustum frustum = extractFrustumPlanes(gl.projection(), gl.modelview());
        // Blocks without a grid have no bounds and are never drawn.
        const auto boundsOf = [&](int block, Vector3& min, Vector3& max) {
            if (!TerrainPass::usable(area.blocks[detailLevel][block])) return false;
            const BoundingBox& box = blockBounds(&area, detailLevel, block);
            min = Vector3(box.minX, box.minY, box.minZ);
            max = Vector3(box.maxX, box.maxY, box.maxZ);
            return true;
        };
        WorldFrame::visibleBlocks(frustum, camera.position(), maxViewDistance, boundsOf, visibleBlocks_);
    }

    // The first visible block's winding is used for every block and for the border. With no
    // visible block, counter-clockwise is used.
    const Winding winding = visibleBlocks_.empty()
                                ? Winding::CounterClockwise
                                : TerrainPass::frontFaceWinding(area, detailLevel, visibleBlocks_.front());
    gl.frontFace(winding);

    // A single Triangles batch spans all blocks, and each drawTerrainBlock call runs between this
    // begin and end.
    gl.begin(Primitive::Triangles);
    terrain.clearTextureLists();
    for (const int block : visibleBlocks_) terrain.drawTerrainBlock(gl, area, detailLevel, block, texturesEnabled);
    gl.end();

    // The textured pass uses DECAL, and Texture2D is switched off again before the border and
    // overlays.
    gl.enable(Capability::Texture2D);
    gl.textureEnv(TextureEnv::Decal);
    terrain.drawTexturedPass(gl, area);
    gl.disable(Capability::Texture2D);

    TerrainPass::drawBorder(gl, area, winding);
    TerrainPass::drawAreaOverlays(gl, area, palette_, texturesEnabled);
    endWorldFrame();
}

void SceneRenderer::drawLocalTerrain(const HXArea& area)
{
    if (!initialised) return;
    GeometryEmitter& gl = emitter();
    gl.disable(Capability::CullFace);
    gl.enable(Capability::DepthTest);
    gl.depthFunc(CompareFunc::Less);
    drawSky(SkyDome::kRings, SkyDome::kSegments);

    // The picture is small: every cell flat, nothing queued.
    const bool texturesWereEnabled = texturesEnabled;
    // Forced off only for these blocks; the configured value is restored below.
    texturesEnabled = false;
    terrain.clearTextureLists();
    gl.begin(Primitive::Triangles);
    // Always detail level 0. The blocks come from the camera position, not from a frustum test.
    for (const int block : WorldFrame::localBlocks(camera.position()))
        terrain.drawTerrainBlock(gl, area, 0, block, texturesEnabled);
    gl.end();
    gl.disable(Capability::Texture2D);
    texturesEnabled = texturesWereEnabled;
}

void SceneRenderer::drawSky(int rings, int segments)
{
    if (!initialised) return;
    SkyDome::draw(emitter(), camera.position(), WorldFrame::skyRadius(maxViewDistance), rings, segments, fogOn_);
}

void SceneRenderer::drawClouds(const HXArea& area)
{
    if (!initialised) return;
    // The candidates fill cloudOrder_ before the mesh is updated, and the draw then follows that
    // order.
    CloudField::candidates(area.clouds, camera.position(), static_cast<float>(maxViewDistance), cloudOrder_);
    cloudMesh_.update(area.clouds);
    CloudField::draw(emitter(), cloudMesh_, cloudOrder_);
}

void SceneRenderer::beginTargetView()
{
    if (!initialised) return;
    // Created on the first call as an empty RGB texture of the target view size; later calls reuse
    // it.
    if (targetViewTexture == 0) {
        GLuint name = 0;
        glGenTextures(1, &name);
        glBindTexture(GL_TEXTURE_2D, name);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, kTargetViewWidth, kTargetViewHeight, 0, GL_RGB, GL_UNSIGNED_BYTE,
                     nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        targetViewTexture = name;
    }
    // Renders into the lower-left corner of the current framebuffer, which captureTargetView
    // copies from.
    emitter().viewport(0, 0, kTargetViewWidth, kTargetViewHeight);
    emitter().clear(ClearColor | ClearDepth);
}

void SceneRenderer::captureTargetView()
{
    // Without the texture there is nowhere to copy to (GL would fill the
    // default texture instead).
    if (!initialised || targetViewTexture == 0) return;
    glBindTexture(GL_TEXTURE_2D, targetViewTexture);
    // Copies from the same origin and size the viewport used, replacing level 0 of the texture.
    glCopyTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, 0, 0, kTargetViewWidth, kTargetViewHeight, 0);
}

void SceneRenderer::uploadTexture(GlTexture& texture)
{
    if (!initialised || !uploadableSize(texture)) return;
    GLuint name = 0;
    glGenTextures(1, &name);
    // The name is stored before the upload, so the texture holds it even when the image is left
    // without content.
    texture.glTexture = name;
    glBindTexture(GL_TEXTURE_2D, name);
    // Leaves Texture2D enabled with a COMBINE environment using alpha ADD, the same as
    // TextureEnv::CombineAlphaAdd.
    glEnable(GL_TEXTURE_2D);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE);
    glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_ALPHA, GL_ADD);
    // Internal format 4 is the GL 1.0 way of asking for four components.
    glTexImage2D(GL_TEXTURE_2D, 0, 4, static_cast<GLsizei>(texture.width), static_cast<GLsizei>(texture.height), 0,
                 GL_RGBA, GL_UNSIGNED_BYTE, uploadablePixels(texture));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
}

void SceneRenderer::updateTexture(GlTexture& texture)
{
    if (!initialised || !uploadableSize(texture)) return;
    // Binds the stored name, so uploadTexture or createTexture must have set it; a name of 0 binds
    // the default texture.
    glBindTexture(GL_TEXTURE_2D, texture.glTexture);
    glTexImage2D(GL_TEXTURE_2D, 0, 4, static_cast<GLsizei>(texture.width), static_cast<GLsizei>(texture.height), 0,
                 GL_RGBA, GL_UNSIGNED_BYTE, uploadablePixels(texture));
}

void SceneRenderer::deleteTexture(GlTexture& texture)
{
    if (!initialised) return;
    const GLuint name = texture.glTexture;
    // texture.glTexture keeps the deleted name afterwards.
    glDeleteTextures(1, &name);
}

void SceneRenderer::drawEntity(HXEntity* entity, int detailLevel)
{
    if (!initialised || !entity) return;
    EntityDrawing::Setting setting;
    setting.gl = &emitter();
    setting.palette = palette_;
    setting.texturesEnabled = texturesEnabled;
    // The light is moved into eye space through the camera's view matrix alone, without the
    // current modelview's placing.
    setting.lightEye = transformPoint(lightPosition, camera.viewMatrix());
    entityDrawing_->draw(setting, *entity, detailLevel);
}

void SceneRenderer::drawEntityAt(HXEntity* entity, const Vector3& position, const Vector3& angles)
{
    if (!initialised || !entity) return;
    GeometryEmitter& gl = emitter();
    gl.pushModelview();
    // Angles in radians, as one multiplied matrix; the entity is drawn at objectDetail.
    gl.multModelview(placementInRadians(position, angles));
    drawEntity(entity, objectDetail);
    gl.popModelview();
}

void SceneRenderer::drawEntityPlaced(HXEntity* entity, int detailLevel, const Vector3& position, const Vector3& angles)
{
    drawEntityScaled(entity, detailLevel, position, angles, Vector3(), 1.0f);
}

void SceneRenderer::drawEntityOffset(HXEntity* entity, int detailLevel, const Vector3& position, const Vector3& angles,
                                     const Vector3& offset)
{
    drawEntityScaled(entity, detailLevel, position, angles, offset, 1.0f);
}

void SceneRenderer::drawEntityScaled(HXEntity* entity, int detailLevel, const Vector3& position, const Vector3& angles,
                                     const Vector3& offset, float scale)
{
    if (!initialised || !entity) return;
    GeometryEmitter& gl = emitter();
    gl.pushModelview();
    placeInDegrees(gl, position, angles);
    // The offset is applied after the rotations, in the rotated frame. A zero offset and a scale
    // of 1 send no call.
    if (offset != Vector3()) gl.translate(offset.x, offset.y, offset.z);
    if (scale != 1.0f) gl.scale(scale, scale, scale);
    drawEntity(entity, detailLevel);
    gl.popModelview();
}

void SceneRenderer::drawAircraft(HXEntity* entity, const Vector3& position, const Vector3& angles, int partIndex,
                                 int afterburner, std::vector<AttachedModel> attachedModels)
{
    if (!initialised || !entity) return;
    GeometryEmitter& gl = emitter();
    gl.pushModelview();
    gl.multModelview(placementInRadians(position, angles));
    drawEntity(entity, objectDetail);

    const auto& children = entity->children;
    // Child 0 is the afterburner flame, drawn only below; a part is one of
    // the others (a negative index names none).
    if (partIndex > 0 && static_cast<size_t>(partIndex) < children.size() && children[partIndex])
        drawEntity(children[partIndex]->entity.get(), objectDetail);

    // Above 50, the flame is drawn stretched along x by afterburner / 100 + 1; at 80 it is 1.8
    // times as long.
    if (afterburner > 50 && !children.empty() && children[0] && children[0]->entity) {
        const int32_t* at = children[0]->offset;
        gl.pushModelview();
        // The child's offset is used in reverse order, at[2] for x and at[0] for z, each divided
        // by 250.
        gl.translate(at[2] / 250.0f, at[1] / 250.0f, at[0] / 250.0f);
        gl.scale(afterburner / 100.0f + 1.0f, 1.0f, 1.0f);
        drawEntity(children[0]->entity.get(), objectDetail);
        gl.popModelview();
    }

    // Each attached model is only translated within the aircraft's placing, with no rotation of
    // its own.
    for (const AttachedModel& model : attachedModels) {
        if (!model.entity) continue;
        gl.pushModelview();
        gl.translate(model.x, model.y, model.z);
        drawEntity(model.entity, objectDetail);
        gl.popModelview();
    }
    // Matches the push made before the body was drawn.
    gl.popModelview();
}

void SceneRenderer::bindUploadingOnce(GlTexture& texture)
{
    GeometryEmitter& gl = emitter();
    // A texture that already has a GL texture (made through its image) keeps
    // it: a second one would never be deleted.
    if (!texture.billboardUploaded && texture.glTexture == 0)
        texture.glTexture = gl.createTexture(texture.width, texture.height, texture.pixels.data(), texture.pixels.size());
    // Set even when createTexture returned 0 for an oversized image, so no further attempt is made
    // and 0 is bound.
    texture.billboardUploaded = 1;
    gl.bindTexture(texture.glTexture);
}

void SceneRenderer::beginTexturedQuad(GlTexture& texture, TextureEnv mode)
{
    GeometryEmitter& gl = emitter();
    // Alpha blending plus an alpha test above 0.1, so nearly transparent texels write neither
    // colour nor depth.
    gl.blendFunc(BlendFactor::SrcAlpha, BlendFactor::OneMinusSrcAlpha);
    gl.enable(Capability::Texture2D);
    gl.textureEnv(mode);
    gl.enable(Capability::Blend);
    gl.enable(Capability::AlphaTest);
    gl.alphaFunc(CompareFunc::Greater, 0.1f);
    // Culling is off so the quad shows from both sides; endTexturedQuad turns it back on.
    gl.disable(Capability::CullFace);
    bindUploadingOnce(texture);
}

void SceneRenderer::endTexturedQuad()
{
    GeometryEmitter& gl = emitter();
    // Undoes beginTexturedQuad, except the texture environment and blend function, which stay as
    // they were set.
    gl.disable(Capability::AlphaTest);
    gl.disable(Capability::Blend);
    gl.enable(Capability::CullFace);
    gl.disable(Capability::Texture2D);
}

void SceneRenderer::drawBillboard(const Vector3& position, GlTexture* texture, float size, float alpha)
{
    if (!initialised || !texture) return;
    GeometryEmitter& gl = emitter();
    beginTexturedQuad(*texture, TextureEnv::Modulate);
    // The depth test is on only for the billboard and off again afterwards, as init leaves it.
    gl.enable(Capability::DepthTest);
    emitTexturedQuad(gl, EffectGeometry::billboardCorners(camera.position(), position, size), alpha);
    endTexturedQuad();
    gl.disable(Capability::DepthTest);
}

void SceneRenderer::drawRibbon(const Vector3& centre, const Vector3& direction, float length, float minPixels,
                               const RgbColour& colour, float alpha)
{
    if (!initialised) return;
    const auto corners =
        EffectGeometry::ribbonCorners(camera.position(), centre, direction, length, minPixels, fov, viewportHeight);
    // When ribbonCorners gives no corners, nothing is drawn and no state changes.
    if (!corners) return;
    GeometryEmitter& gl = emitter();
    gl.disable(Capability::Texture2D);
    gl.disable(Capability::CullFace);
    gl.enable(Capability::Blend);
    // Additive blending with depth writes off, so the ribbon brightens what lies behind it and
    // hides nothing drawn later.
    gl.blendFunc(BlendFactor::SrcAlpha, BlendFactor::One);
    gl.depthMask(false);
    gl.begin(Primitive::Quads);
    gl.color(colour.r, colour.g, colour.b, alpha);
    for (const Vector3& c : *corners) gl.vertex(c.x, c.y, c.z);
    gl.end();
    gl.depthMask(true);
    gl.disable(Capability::Blend);
    gl.enable(Capability::CullFace);
}

void SceneRenderer::drawTexturedQuad(const Vector3& position, const Vector3& angles, std::array<Vector3, 4> corners,
                                     GlTexture* texture)
{
    if (!initialised || !texture) return;
    GeometryEmitter& gl = emitter();
    beginTexturedQuad(*texture, TextureEnv::CombineAlphaAdd);
    gl.pushModelview();
    placeInDegrees(gl, position, angles);
    // Alpha 0: the colour combiner multiplies by 1 and the alpha combiner
    // adds 0, so the texture shows as it is.
    emitTexturedQuad(gl, corners, 0.0f);
    gl.popModelview();
    endTexturedQuad();
}

void SceneRenderer::drawDebugPoint(const Vector3& point, const RgbColour& colour, const Vector3& position,
                                   const Vector3& angles)
{
    if (!initialised) return;
    GeometryEmitter& gl = emitter();
    gl.pushModelview();
    placeInDegrees(gl, position, angles);
    // The 5-pixel point size stays set after the call.
    gl.pointSize(5.0f);
    gl.begin(Primitive::Points);
    gl.color(colour.r, colour.g, colour.b, 1.0f);
    gl.vertex(point.x, point.y, point.z);
    gl.end();
    gl.popModelview();
}
