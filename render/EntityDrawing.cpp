/*
 * Draws one model at a level of detail through the emitter. draw stores the setting and the entity
 * in members and resolves the level's faces into faces_. It then sums smooth normals into normals_
 * and lights every reachable vertex once into oneSided_ and twoSided_. Three passes read this
 * shared state: solid faces, textures laid on them (level 0 only) and additive faces. They rely on
 * draw having filled it first, and entity_ is cleared when draw returns.
 */
#include "render/EntityDrawing.h"

#include <algorithm>
#include <cmath>

#include "display/GlTexture.h"
#include "display/TextureImage.h"
#include "formats/HXEntity.h"
#include "render/GeometryEmitter.h"

namespace {

// Faces of this style are left out of the solid pass and drawn only by the additive one.
constexpr uint8_t kAdditiveStyle = 2;

// Styles 6 and 9 carry only a texture: with textures on, the solid pass leaves them out and the
// textured pass depth-tests and writes them itself.
bool textureOnlyStyle(uint8_t style) { return style == 6 || style == 9; }

// The vector made unit length; (0, 0, 0) stays (0, 0, 0) (as does anything
// too short to divide by), rather than turning into NaN.
Vector3 unitOrZero(const Vector3& v)
{
    const float length = v.length();
    return length > 0.0f && std::isfinite(length) ? v * (1.0f / length) : Vector3();
}

// Multiplies by the upper-left 3x3 of the 16-element matrix, with elements 0 to 2 as its first
// column; the translation is left out, since a normal is a direction.
Vector3 rotated(const Vector3& v, const Matrix& m)
{
    return {m.e[0] * v.x + m.e[4] * v.y + m.e[8] * v.z, m.e[1] * v.x + m.e[5] * v.y + m.e[9] * v.z,
            m.e[2] * v.x + m.e[6] * v.y + m.e[10] * v.z};
}

// n . l for the vertex, with n the eye-space unit normal and l the unit
// direction from the vertex to the light; 0 when either has no direction.
float lightCosine(const Vector3& position, const Vector3& normal, const Matrix& modelview, const Vector3& lightEye)
{
    const Vector3 n = unitOrZero(rotated(normal, modelview));
    const Vector3 l = unitOrZero(lightEye - transformPoint(position, modelview));
    return n.dot(l);
}

bool cornersExist(const uint16_t* corners, size_t count, size_t vertexCount)
{
    for (size_t i = 0; i < count; ++i)
        if (corners[i] >= vertexCount) return false;
    return true;
}

} // namespace

void EntityDrawing::resolveLevel(const HXEntity& entity, size_t level, LevelFaces& out)
{
    out.triangles.clear();
    out.quads.clear();
    if (level >= entity.detailLevels.size()) return;
    const DetailLevel& faces = entity.detailLevels[level];
    // A face count larger than the id list is cut down to the list.
    const size_t faceCount = std::min<size_t>(faces.faceCount, faces.faceIds.size());
    const bool attributed = !entity.faceAttributes.empty();
    const size_t vertexCount = entity.vertices.size();

    for (size_t f = 0; f < faceCount; ++f) {
        const uint16_t id = faces.faceIds[f];
        // Without attributes the id serves as both indexes, so one id can yield both a triangle
        // and a quad.
        size_t triangle = id;
        size_t quad = id;
        bool quadTwoSided = false;
        if (attributed) {
            const auto it = entity.faceAttributes.find(id);
            if (it == entity.faceAttributes.end()) continue;
            const FaceAttribute& attribute = it->second;
            // SIZE_MAX fails the range checks below, so the list the attribute does not name gets
            // nothing.
            triangle = attribute.type == 'T' ? attribute.ordinal : SIZE_MAX;
            quad = attribute.type == 'Q' ? attribute.ordinal : SIZE_MAX;
            quadTwoSided = attribute.doubleSided == 1;
        }
        // Triangles keep doubleSided false here; drawTriangles takes their sidedness from the
        // triangle itself.
        if (triangle < entity.triangles.size() && cornersExist(entity.triangles[triangle].vertices, 3, vertexCount))
            out.triangles.push_back({static_cast<uint32_t>(triangle), false});
        if (quad < entity.quads.size() && cornersExist(entity.quads[quad].vertices, 4, vertexCount))
            out.quads.push_back({static_cast<uint32_t>(quad), quadTwoSided});
    }
}

std::vector<Vector3> EntityDrawing::computeVertexNormals(const HXEntity& entity, size_t level)
{
    LevelFaces faces;
    resolveLevel(entity, level, faces);
    std::vector<Vector3> normals;
    computeVertexNormals(entity, faces, normals);
    return normals;
}

void EntityDrawing::computeVertexNormals(const HXEntity& entity, const LevelFaces& faces, std::vector<Vector3>& normals)
{
    normals.assign(entity.vertices.size(), Vector3());
    for (const LevelFace& face : faces.triangles) {
        const uint16_t* v = entity.triangles[face.index].vertices;
        accumulateFaceNormal(entity.vertices, normals, v[0], v[1], v[2]);
    }
    for (const LevelFace& face : faces.quads) {
        const uint16_t* v = entity.quads[face.index].vertices;
        // The two halves share the diagonal 0-2, so vertices 0 and 2 take both halves' normals.
        accumulateFaceNormal(entity.vertices, normals, v[0], v[1], v[2]);
        accumulateFaceNormal(entity.vertices, normals, v[0], v[2], v[3]);
    }
    // Normals of opposite faces may cancel out: such a vertex keeps no
    // direction and gets the ambient light only.
    for (Vector3& n : normals) n = unitOrZero(n);
}

void EntityDrawing::accumulateFaceNormal(const std::vector<Vector3>& vertices, std::vector<Vector3>& normals,
                                         uint16_t a, uint16_t b, uint16_t c)
{
    // Bounded by both sizes, so a normals list sized differently from the vertices is never
    // indexed past its end.
    const size_t count = std::min(vertices.size(), normals.size());
    if (a >= count || b >= count || c >= count) return;
    const Vector3& B = vertices[b];
    // Made unit before adding, so every face weighs the same whatever its area; a degenerate
    // triangle gives (0, 0, 0) and adds nothing.
    const Vector3 n = unitOrZero((vertices[a] - B).cross(vertices[c] - B));
    normals[a] += n;
    normals[b] += n;
    normals[c] += n;
}

float EntityDrawing::vertexLight(const Vector3& position, const Vector3& normal, const Matrix& modelview,
                                 const Vector3& lightEye, float ambient)
{
    // A cosine of 0.8 gives min(1, 0.8 + 0.4) = 1; a cosine of -0.5 gives 0 + 0.4 = 0.4.
    return std::min(1.0f, std::max(0.0f, lightCosine(position, normal, modelview, lightEye)) + ambient);
}

float EntityDrawing::vertexLightTwoSided(const Vector3& position, const Vector3& normal, const Matrix& modelview,
                                         const Vector3& lightEye, float ambient)
{
    // A cosine of -0.5 gives 0.5 + 0.4 = 0.9: a face lit from behind is lit as if from the front.
    return std::min(1.0f, std::fabs(lightCosine(position, normal, modelview, lightEye)) + ambient);
}

void EntityDrawing::draw(const Setting& setting, HXEntity& entity, int level)
{
    // Returns before touching any member or GL state.
    if (!setting.gl || !setting.palette || entity.vertices.empty() || entity.detailLevels.empty()) return;
    gl_ = setting.gl;
    palette_ = setting.palette;
    texturesEnabled_ = setting.texturesEnabled;
    lightEye_ = setting.lightEye;
    entity_ = &entity;
    // Levels past the last draw the last (the least detailed); a negative
    // one, which no caller means, draws the first.
    level_ = std::min<size_t>(std::max(level, 0), entity.detailLevels.size() - 1);

    // Animated textures advance once per draw, before any pass binds them.
    for (const auto& image : entity.textures)
        if (image && image->frameCount > 1) image->updateAnimation();

    resolveLevel(entity, level_, faces_);
    computeVertexNormals(entity, faces_, normals_);

    // Both light forms of every vertex the draw can reach, once per draw:
    // faces share vertices.
    const Matrix modelview = gl_->modelview();
    const size_t count = entity.vertices.size();
    // Needs faces_ from resolveLevel, so it must follow it.
    markUsedVertices();
    oneSided_.resize(count);
    twoSided_.resize(count);
    for (size_t i = 0; i < count; ++i) {
        // Unmarked entries keep what an earlier draw left there; the passes read only marked
        // vertices.
        if (!used_[i]) continue;
        const float cosine = lightCosine(entity.vertices[i], normals_[i], modelview, lightEye_);
        // The same formulas as vertexLight and vertexLightTwoSided, worked out from one cosine;
        // lightOf reads them back per corner.
        oneSided_[i] = std::min(1.0f, std::max(0.0f, cosine) + kAmbient);
        twoSided_[i] = std::min(1.0f, std::fabs(cosine) + kAmbient);
    }

    gl_->polygonFill(Face::Front);
    gl_->enable(Capability::CullFace);
    gl_->cullFace(Face::Back);
    gl_->frontFace(Winding::Clockwise);
    gl_->enable(Capability::DepthTest);
    gl_->depthFunc(CompareFunc::Less);
    gl_->enable(Capability::AlphaTest);
    // Discards fragments whose alpha is 0.1 or less, such as transparent texels.
    gl_->alphaFunc(CompareFunc::Greater, 0.1f);

    // Solid faces come first so the textured pass can match their depth exactly; additive faces
    // come last.
    drawFlatFaces();
    if (texturesEnabled_) drawTexturedFaces();
    drawAdditiveFaces();

    gl_->disable(Capability::AlphaTest);
    gl_->disable(Capability::DepthTest);
    gl_->enable(Capability::CullFace);
    entity_ = nullptr;
}

void EntityDrawing::markUsedVertices()
{
    const size_t count = entity_->vertices.size();
    // At level 0 the textured pass may reach any vertex.
    used_.assign(count, level_ == 0 && texturesEnabled_ ? 1 : 0);
    for (const LevelFace& face : faces_.triangles)
        for (uint16_t v : entity_->triangles[face.index].vertices) used_[v] = 1;
    for (const LevelFace& face : faces_.quads)
        for (uint16_t v : entity_->quads[face.index].vertices) used_[v] = 1;
}

float EntityDrawing::lightOf(uint16_t vertex, bool twoSided) const
{
    return twoSided ? twoSided_[vertex] : oneSided_[vertex];
}

void EntityDrawing::litColour(uint8_t index, float s, float alpha)
{
    // Four bytes per entry: entry 255 starts at byte 1020.
    const uint8_t* entry = palette_ + size_t{index} * 4;
    gl_->color(entry[0] / 255.0f * s, entry[1] / 255.0f * s, entry[2] / 255.0f * s, alpha);
}

void EntityDrawing::emitFace(const uint16_t* corners, int count, bool twoSided, uint8_t colour, float alpha)
{
    // Culling is off for this face only, so a two-sided face shows from behind; it is switched
    // back on after.
    if (twoSided) gl_->disable(Capability::CullFace);
    gl_->begin(count == 3 ? Primitive::Triangles : Primitive::Quads);
    for (int k = 0; k < count; ++k) {
        const Vector3& v = entity_->vertices[corners[k]];
        litColour(colour, lightOf(corners[k], twoSided), alpha);
        gl_->vertex(v.x, v.y, v.z);
    }
    gl_->end();
    if (twoSided) gl_->enable(Capability::CullFace);
}

template <class Accept> void EntityDrawing::drawTriangles(Accept accept, bool additive)
{
    for (const LevelFace& face : faces_.triangles) {
        const EntityTriangle& t = entity_->triangles[face.index];
        if (!accept(t.style)) continue;
        // Triangles take their palette entry as it is in the solid pass; the
        // additive pass, like every quad, takes the entry before it, and the
        // entry's alpha byte unscaled: 0 is cut by the alpha test, anything
        // else is drawn at full strength.
        const uint8_t colour = additive ? static_cast<uint8_t>(t.colour - 1) : t.colour;
        // An alpha byte of 128 becomes 128.0f; with the (ONE, ONE) blend the alpha does not scale
        // the colour.
        const float alpha = additive ? static_cast<float>(palette_[size_t{colour} * 4 + 3]) : 1.0f;
        emitFace(t.vertices, 3, t.doubleSided == 1, colour, alpha);
    }
}

template <class Accept> void EntityDrawing::drawQuads(Accept accept, bool additive)
{
    for (const LevelFace& face : faces_.quads) {
        const EntityQuad& q = entity_->quads[face.index];
        if (!accept(q.style)) continue;
        const uint8_t colour = static_cast<uint8_t>(q.colour - 1);
        const float alpha = additive ? static_cast<float>(palette_[size_t{colour} * 4 + 3]) : 1.0f;
        // A quad's sidedness comes from the attribute resolved with the level.
        emitFace(q.vertices, 4, face.doubleSided, colour, alpha);
    }
}

// With textures off, texture-only faces go back to the solid pass so they still appear.
bool EntityDrawing::texturedPassSkips(uint8_t style) const { return texturesEnabled_ && textureOnlyStyle(style); }

void EntityDrawing::drawFlatFaces()
{
    gl_->enable(Capability::Blend);
    gl_->blendFunc(BlendFactor::SrcAlpha, BlendFactor::OneMinusSrcAlpha);
    const auto solid = [this](uint8_t style) { return style != kAdditiveStyle && !texturedPassSkips(style); };
    drawTriangles(solid, false);
    drawQuads(solid, false);
    gl_->disable(Capability::Blend);
}

void EntityDrawing::findTwoSidedQuads()
{
    // The first attribute naming the quad, in the order of face ids, decides.
    std::vector<int32_t> deciding(entity_->quads.size(), -1);
    twoSidedQuads_.assign(entity_->quads.size(), 0);
    for (const auto& [faceId, attribute] : entity_->faceAttributes) {
        // Attributes of other types, or naming no quad, are ignored.
        if (attribute.type != 'Q' || attribute.ordinal >= deciding.size()) continue;
        int32_t& decided = deciding[attribute.ordinal];
        // Keeping the smallest face id makes the result independent of the order in which the
        // attributes are iterated.
        if (decided >= 0 && decided < faceId) continue;
        decided = faceId;
        twoSidedQuads_[attribute.ordinal] = attribute.doubleSided == 1;
    }
}

namespace {

// The texture of an image, or null when there is none to draw with (no
// image, or an image without texels, whose coordinates would divide by 0).
GlTexture* drawableTexture(const std::vector<std::unique_ptr<TextureImage>>& textures, size_t index)
{
    if (index >= textures.size() || !textures[index]) return nullptr;
    GlTexture& texture = textures[index]->texture();
    // width and height become the divisors of the texture coordinates in the pass below.
    return texture.width > 0 && texture.height > 0 ? &texture : nullptr;
}

} // namespace

void EntityDrawing::drawTexturedFaces()
{
    // Textures are drawn at full detail only.
    if (level_ != 0) return;
    gl_->enable(Capability::Blend);
    gl_->blendFunc(BlendFactor::SrcAlpha, BlendFactor::OneMinusSrcAlpha);

    const size_t vertexCount = entity_->vertices.size();
    // The colour is the grey light s, modulated by the texel, so textures take the vertex light
    // without the palette colour.
    const auto drawMapped = [&](const uint16_t* corners, size_t cornerCount, const uint8_t (*uv)[2], uint8_t style,
                                bool twoSided, const GlTexture& texture) {
        gl_->enable(Capability::Texture2D);
        gl_->bindTexture(texture.glTexture);
        gl_->textureEnv(TextureEnv::Modulate);
        // Texture-only faces are depth-tested as usual; any other texture lies
        // exactly on the solid face drawn before it.
        const bool own = textureOnlyStyle(style);
        // Equal with no depth write draws the texture only where the solid face already set the
        // depth, and leaves that depth as it was.
        gl_->depthFunc(own ? CompareFunc::Less : CompareFunc::Equal);
        gl_->depthMask(own);
        if (twoSided) gl_->disable(Capability::CullFace);
        gl_->begin(cornerCount == 3 ? Primitive::Triangles : Primitive::Quads);
        const float width = static_cast<float>(texture.width);
        const float height = static_cast<float>(texture.height);
        for (size_t k = 0; k < cornerCount; ++k) {
            const float s = lightOf(corners[k], twoSided);
            const Vector3& v = entity_->vertices[corners[k]];
            gl_->color(s, s, s, 1.0f);
            // uv bytes are texel positions: 32 on a texture 64 texels wide gives s = 0.5.
            gl_->texCoord(uv[k][0] / width, uv[k][1] / height);
            gl_->vertex(v.x, v.y, v.z);
        }
        gl_->end();
        // State is restored after each face, so every face starts from Less, depth writes on and
        // texturing off.
        gl_->depthFunc(CompareFunc::Less);
        gl_->depthMask(true);
        gl_->disable(Capability::Texture2D);
        if (twoSided) gl_->enable(Capability::CullFace);
    };

    for (const UvMap& map : entity_->uvMaps) {
        // Uv maps are checked on their own, not against the level's faces: at level 0 they may
        // name any triangle.
        if (map.triangleIndex >= entity_->triangles.size()) continue;
        const EntityTriangle& t = entity_->triangles[map.triangleIndex];
        if (!cornersExist(t.vertices, 3, vertexCount)) continue;
        const GlTexture* texture = drawableTexture(entity_->textures, map.textureIndex);
        if (!texture) continue;
        // Mapped triangles take their sidedness from the triangle, mapped quads from the first
        // attribute naming them.
        drawMapped(t.vertices, 3, map.uv, t.style, t.doubleSided == 1, *texture);
    }
    // The per-quad sidedness is built only when some quad is mapped.
    if (!entity_->quadUvMaps.empty()) findTwoSidedQuads();
    for (const QuadUvMap& map : entity_->quadUvMaps) {
        if (map.quadIndex >= entity_->quads.size()) continue;
        const EntityQuad& q = entity_->quads[map.quadIndex];
        if (!cornersExist(q.vertices, 4, vertexCount)) continue;
        const GlTexture* texture = drawableTexture(entity_->textures, map.textureIndex);
        if (!texture) continue;
        drawMapped(q.vertices, 4, map.uv, q.style, twoSidedQuads_[map.quadIndex] != 0, *texture);
    }
    gl_->disable(Capability::Blend);
}

void EntityDrawing::drawAdditiveFaces()
{
    gl_->enable(Capability::Blend);
    // Adds the source colour to the framebuffer unweighted, so additive faces can only brighten.
    gl_->blendFunc(BlendFactor::One, BlendFactor::One);
    gl_->blendEquationAdd();
    const auto additive = [](uint8_t style) { return style == kAdditiveStyle; };
    drawTriangles(additive, true);
    drawQuads(additive, true);
    gl_->disable(Capability::Texture2D);
    gl_->disable(Capability::Blend);
}
