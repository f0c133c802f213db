#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "data/AssetManager.h"
#include "formats/HXEntity.h"
#include "render/EntityDrawing.h"
#include "render/SceneRenderer.h"
#include "support/ObjectWriter.h"
#include "support/RecordingEmitter.h"

// Batched with the folder's other test files into one compiler run: this
// file's helpers and tests keep to a namespace of their own.
namespace EntityDrawing_test {

// Objects drawn through the recording emitter: normals, which faces each
// pass draws and in which colour, the level chosen, and aircraft with their
// parts.

namespace {

using vftest::RecordedBatch;
using vftest::RecordingEmitter;

// An entity built in memory, face by face.
struct Model {
    std::unique_ptr<HXEntity> entity = std::make_unique<HXEntity>();

    uint16_t vertex(float x, float y, float z)
    {
        entity->vertices.push_back(Vector3(x, y, z));
        return static_cast<uint16_t>(entity->vertices.size() - 1);
    }
    uint16_t triangle(uint16_t a, uint16_t b, uint16_t c, uint8_t colour, uint8_t style = 1, uint8_t twoSided = 0)
    {
        EntityTriangle t;
        t.style = style;
        t.vertices[0] = a;
        t.vertices[1] = b;
        t.vertices[2] = c;
        t.colour = colour;
        t.doubleSided = twoSided;
        entity->triangles.push_back(t);
        return static_cast<uint16_t>(entity->triangles.size() - 1);
    }
    uint16_t quad(uint16_t a, uint16_t b, uint16_t c, uint16_t d, uint8_t colour, uint8_t style = 1)
    {
        EntityQuad q;
        q.style = style;
        q.vertices[0] = a;
        q.vertices[1] = b;
        q.vertices[2] = c;
        q.vertices[3] = d;
        q.colour = colour;
        entity->quads.push_back(q);
        return static_cast<uint16_t>(entity->quads.size() - 1);
    }
    void attribute(uint16_t faceId, char type, uint16_t ordinal, uint8_t twoSided = 0)
    {
        FaceAttribute a;
        a.type = static_cast<uint8_t>(type);
        a.ordinal = ordinal;
        a.doubleSided = twoSided;
        entity->faceAttributes[faceId] = a;
    }
    void level(const std::vector<uint16_t>& ids)
    {
        DetailLevel l;
        l.faceIds = ids;
        l.faceCount = static_cast<uint16_t>(ids.size());
        entity->detailLevels.push_back(l);
    }
    // A triangle facing +z in the plane z = 0 (its (A - B) x (C - B) is +z).
    uint16_t facingTriangle(uint8_t colour, uint8_t style = 1, uint8_t twoSided = 0)
    {
        const uint16_t a = vertex(1, -1, 0), b = vertex(-1, -1, 0), c = vertex(-1, 1, 0);
        return triangle(a, b, c, colour, style, twoSided);
    }
    uint16_t facingQuad(uint8_t colour, uint8_t style = 1)
    {
        const uint16_t a = vertex(1, -1, 0), b = vertex(-1, -1, 0), c = vertex(-1, 1, 0), d = vertex(1, 1, 0);
        return quad(a, b, c, d, colour, style);
    }
    // A texture of width x height, all index 0.
    void texture(int width, int height, uint16_t frames = 1)
    {
        auto image = std::make_unique<TextureImage>();
        image->create("TEX", width, height, 0);
        image->frameCount = frames;
        image->replaceData(std::vector<uint8_t>(size_t(width) * height * frames, 1).data(),
                           size_t(width) * height * frames);
        entity->textures.push_back(std::move(image));
    }
};

// A renderer drawing into a recorder, initialised, with the camera at the
// origin looking down -z and the light just in front of the z = 0 plane, so
// that a face turned to +z gets the full light.
struct Scene {
    RecordingEmitter recorder;
    SceneRenderer renderer;

    Scene()
    {
        renderer.setEmitter(&recorder);
        renderer.init(320, 200);
        renderer.camera.setPosition(Vector3());
        renderer.setLightPosition(0.0f, 0.0f, 100.0f);
        for (int i = 0; i < 256; ++i) {
            uint8_t* e = renderer.palette() + i * 4;
            e[0] = static_cast<uint8_t>(i);
            e[1] = static_cast<uint8_t>(255 - i);
            e[2] = static_cast<uint8_t>(i / 2);
            e[3] = static_cast<uint8_t>(i % 7 == 0 ? 0 : 200);
        }
        recorder.clearRecording();
    }
};

// Which pass a recorded batch belongs to, from the state it was drawn in.
enum class Pass { Solid, Textured, Additive };

Pass passOf(const RecordedBatch& batch)
{
    if (batch.state.texture2D) return Pass::Textured;
    if (batch.state.blendSource == BlendFactor::One) return Pass::Additive;
    return Pass::Solid;
}

int countPass(const RecordingEmitter& recorder, Pass pass)
{
    int n = 0;
    for (const RecordedBatch& b : recorder.batches) n += passOf(b) == pass;
    return n;
}

bool finite(const RecordingEmitter& recorder)
{
    for (const RecordedBatch& b : recorder.batches)
        for (const auto& v : b.vertices)
            for (float f : {v.x, v.y, v.z, v.r, v.g, v.b, v.a, v.u, v.v})
                if (!std::isfinite(f)) return false;
    return true;
}

} // namespace

TEST(EntityDrawing, CubeNormalsAreUnitAndPointOutward)
{
    // Eight shared corners and six quads turned outward.
    Model m;
    for (int i = 0; i < 8; ++i) m.vertex(i & 1 ? 1.0f : -1.0f, i & 2 ? 1.0f : -1.0f, i & 4 ? 1.0f : -1.0f);
    // Corner index bits: x = 1, y = 2, z = 4. Each quad is listed so that
    // (A - B) x (C - B) points out of the cube.
    const uint16_t faces[6][4] = {{5, 4, 6, 7}, {0, 1, 3, 2}, {3, 1, 5, 7}, {4, 0, 2, 6}, {6, 2, 3, 7}, {1, 0, 4, 5}};
    std::vector<uint16_t> ids;
    for (uint16_t f = 0; f < 6; ++f) {
        m.quad(faces[f][0], faces[f][1], faces[f][2], faces[f][3], 10);
        m.attribute(f, 'Q', f);
        ids.push_back(f);
    }
    m.level(ids);
    const std::vector<Vector3> normals = EntityDrawing::computeVertexNormals(*m.entity, 0);
    ASSERT_EQ(normals.size(), 8u);
    for (size_t i = 0; i < 8; ++i) {
        const Vector3& corner = m.entity->vertices[i];
        EXPECT_NEAR(normals[i].length(), 1.0f, 1e-5f) << i;
        // Outward: well within 45 degrees of the corner's own direction.
        EXPECT_GT(normals[i].dot(corner) / corner.length(), 0.7f) << i;
    }
    // A level past the last leaves every normal zero.
    for (const Vector3& n : EntityDrawing::computeVertexNormals(*m.entity, 5)) EXPECT_EQ(n, Vector3());
}

TEST(EntityDrawing, DegenerateFacesGiveNoNaNNormalsNorColours)
{
    Scene scene;
    Model m;
    // A face with a repeated vertex, a face of three collinear points, and
    // two back-to-back faces on the same three points whose normals cancel.
    const uint16_t a = m.vertex(0, 0, 0), b = m.vertex(1, 0, 0), c = m.vertex(2, 0, 0);
    const uint16_t p = m.vertex(0, 1, 5), q = m.vertex(1, 1, 5), r = m.vertex(0, 2, 5);
    m.triangle(a, a, b, 10);
    m.triangle(a, b, c, 11);
    m.triangle(p, q, r, 12);
    m.triangle(p, r, q, 13);
    m.level({0, 1, 2, 3});
    const std::vector<Vector3> normals = EntityDrawing::computeVertexNormals(*m.entity, 0);
    for (const Vector3& n : normals) EXPECT_TRUE(std::isfinite(n.x) && std::isfinite(n.y) && std::isfinite(n.z));
    EXPECT_EQ(normals[a], Vector3());
    EXPECT_EQ(normals[p], Vector3());

    scene.renderer.drawEntity(m.entity.get(), 0);
    ASSERT_EQ(scene.recorder.batches.size(), 4u);
    EXPECT_TRUE(finite(scene.recorder));
    // A vertex without a normal gets the ambient light only.
    const auto& first = scene.recorder.batches[2].vertices[0];
    EXPECT_FLOAT_EQ(first.r, 12 / 255.0f * EntityDrawing::kAmbient);
}

TEST(EntityDrawing, FaceResolution)
{
    // One triangle and two quads; the face id of a one-face level names them
    // in every way the data can.
    struct Case {
        const char* what;
        bool attributes;
        char type;  // 0: no attribute for the face
        uint16_t ordinal;
        uint16_t faceId;
        int triangle;  // -1 none
        int quad;
    };
    const Case cases[] = {
        {"no attributes: a face id is a triangle and a quad", false, 0, 0, 0, 0, 0},
        {"no attributes: past the triangles, still a quad", false, 0, 0, 1, -1, 1},
        {"no attributes: past both", false, 0, 0, 2, -1, -1},
        {"'T' names a triangle", true, 'T', 0, 7, 0, -1},
        {"'Q' names a quad", true, 'Q', 1, 7, -1, 1},
        {"'L' is a line: nothing", true, 'L', 0, 7, -1, -1},
        {"no attribute for this face: nothing", true, 0, 0, 0, -1, -1},
        {"'T' past the triangles: nothing", true, 'T', 1, 7, -1, -1},
        {"'Q' past the quads: nothing", true, 'Q', 2, 7, -1, -1},
    };
    for (const Case& c : cases) {
        Model m;
        m.facingTriangle(1);
        m.facingQuad(3);
        m.facingQuad(4);
        if (c.attributes) {
            m.attribute(200, 'T', 0);  // some other face, so the map is not empty
            if (c.type) m.attribute(c.faceId, c.type, c.ordinal);
        }
        m.level({c.faceId});
        EntityDrawing::LevelFaces faces;
        EntityDrawing::resolveLevel(*m.entity, 0, faces);
        ASSERT_EQ(faces.triangles.size(), c.triangle < 0 ? 0u : 1u) << c.what;
        ASSERT_EQ(faces.quads.size(), c.quad < 0 ? 0u : 1u) << c.what;
        if (c.triangle >= 0) {
            EXPECT_EQ(faces.triangles[0].index, uint32_t(c.triangle)) << c.what;
        }
        if (c.quad >= 0) {
            EXPECT_EQ(faces.quads[0].index, uint32_t(c.quad)) << c.what;
        }
    }
}

TEST(EntityDrawing, FacesWithVertexIndicesOutOfRangeAreSkipped)
{
    Scene scene;
    Model m;
    m.facingTriangle(1);
    m.facingQuad(5);
    const uint16_t past = static_cast<uint16_t>(m.entity->vertices.size());
    m.triangle(0, 1, past, 2);   // one past the last vertex
    m.triangle(65535, 0, 1, 3);  // far past it
    m.quad(0, 1, 2, past, 4);
    // Without attributes, face ids 0 to 2 name triangles 0 to 2 and quads 0 to 2.
    m.level({0, 1, 2});
    // Maps onto the bad faces, and maps that name no face.
    m.texture(8, 8);
    m.entity->uvMaps.push_back(UvMap{1, 0, {}});
    m.entity->uvMaps.push_back(UvMap{999, 0, {}});
    m.entity->quadUvMaps.push_back(QuadUvMap{1, 0, {}});
    m.entity->quadUvMaps.push_back(QuadUvMap{999, 0, {}});
    EntityDrawing::LevelFaces faces;
    EntityDrawing::resolveLevel(*m.entity, 0, faces);
    ASSERT_EQ(faces.triangles.size(), 1u);
    EXPECT_EQ(faces.triangles[0].index, 0u);
    ASSERT_EQ(faces.quads.size(), 1u);
    EXPECT_EQ(faces.quads[0].index, 0u);

    scene.renderer.drawEntity(m.entity.get(), 0);
    EXPECT_EQ(scene.recorder.batches.size(), 2u);
    EXPECT_EQ(countPass(scene.recorder, Pass::Textured), 0);
    EXPECT_TRUE(finite(scene.recorder));
    EXPECT_TRUE(scene.recorder.errors.empty());
}

TEST(EntityDrawing, NullEmptyAndUninitialisedDrawNothing)
{
    Scene scene;
    scene.renderer.drawEntity(nullptr, 0);
    scene.renderer.drawEntityAt(nullptr, Vector3(), Vector3());
    scene.renderer.drawEntityPlaced(nullptr, 0, Vector3(), Vector3());
    scene.renderer.drawEntityOffset(nullptr, 0, Vector3(), Vector3(), Vector3(1, 2, 3));
    scene.renderer.drawEntityScaled(nullptr, 0, Vector3(), Vector3(), Vector3(), 2.0f);
    scene.renderer.drawAircraft(nullptr, Vector3(), Vector3(), 1, 100, {AttachedModel{}});
    Model noVertices;
    noVertices.level({0});
    scene.renderer.drawEntity(noVertices.entity.get(), 0);
    Model noLevels;
    noLevels.facingTriangle(1);
    scene.renderer.drawEntity(noLevels.entity.get(), 0);
    // A level whose face count claims more ids than it holds.
    Model shortLevel;
    shortLevel.facingTriangle(1);
    shortLevel.level({0});
    shortLevel.entity->detailLevels[0].faceCount = 500;
    scene.renderer.drawEntity(shortLevel.entity.get(), 0);
    EXPECT_EQ(scene.recorder.batches.size(), 1u);

    RecordingEmitter recorder;
    SceneRenderer fresh;
    fresh.setEmitter(&recorder);
    fresh.drawEntity(shortLevel.entity.get(), 0);
    fresh.drawEntityAt(shortLevel.entity.get(), Vector3(), Vector3());
    fresh.drawAircraft(shortLevel.entity.get(), Vector3(), Vector3(), 0, 0, {});
    EXPECT_TRUE(recorder.log.empty());
}

TEST(EntityDrawing, PassMembership)
{
    // Which pass draws a triangle of each style, with textures on and off,
    // at level 0 and 1; the texture map covers it at both levels.
    struct Case {
        uint8_t style;
        bool textures;
        int level;
        int solid, textured, additive;
    };
    const Case cases[] = {
        {1, true, 0, 1, 1, 0}, {1, true, 1, 1, 0, 0}, {1, false, 0, 1, 0, 0}, {1, false, 1, 1, 0, 0},
        {2, true, 0, 0, 1, 1}, {2, true, 1, 0, 0, 1}, {2, false, 0, 0, 0, 1}, {2, false, 1, 0, 0, 1},
        {6, true, 0, 0, 1, 0}, {6, true, 1, 0, 0, 0}, {6, false, 0, 1, 0, 0}, {6, false, 1, 1, 0, 0},
        {9, true, 0, 0, 1, 0}, {9, true, 1, 0, 0, 0}, {9, false, 0, 1, 0, 0}, {9, false, 1, 1, 0, 0},
    };
    for (const Case& c : cases) {
        Scene scene;
        scene.renderer.texturesEnabled = c.textures;
        Model m;
        m.facingTriangle(8, c.style);
        m.texture(4, 4);
        m.entity->uvMaps.push_back(UvMap{0, 0, {{0, 0}, {4, 0}, {4, 4}}});
        m.level({0});
        m.level({0});
        scene.renderer.drawEntity(m.entity.get(), c.level);
        const std::string what = "style " + std::to_string(c.style) + (c.textures ? " textures" : " flat") +
                                 " level " + std::to_string(c.level);
        EXPECT_EQ(countPass(scene.recorder, Pass::Solid), c.solid) << what;
        EXPECT_EQ(countPass(scene.recorder, Pass::Textured), c.textured) << what;
        EXPECT_EQ(countPass(scene.recorder, Pass::Additive), c.additive) << what;
    }
}

TEST(EntityDrawing, ColourRule)
{
    Scene scene;
    const uint8_t* palette = scene.renderer.palette();
    Model m;
    m.facingTriangle(30);      // solid triangle: entry 30
    m.facingQuad(30);          // solid quad: entry 29
    m.facingQuad(0);           // entry 255 (the entry before 0)
    m.facingTriangle(31, 2);   // additive triangle: entry 30, alpha its A byte (200)
    m.facingTriangle(50, 2);   // additive of entry 49, whose A is 0
    m.attribute(0, 'T', 0);
    m.attribute(1, 'Q', 0);
    m.attribute(2, 'Q', 1);
    m.attribute(3, 'T', 1);
    m.attribute(4, 'T', 2);
    m.level({0, 1, 2, 3, 4});
    scene.renderer.drawEntity(m.entity.get(), 0);
    const auto& batches = scene.recorder.batches;
    ASSERT_EQ(batches.size(), 5u);
    // Every vertex faces the light: s = 1.
    const auto expectEntry = [&](const RecordedBatch& b, int entry, float alpha, const char* what) {
        for (const auto& v : b.vertices) {
            EXPECT_FLOAT_EQ(v.r, palette[entry * 4] / 255.0f) << what;
            EXPECT_FLOAT_EQ(v.g, palette[entry * 4 + 1] / 255.0f) << what;
            EXPECT_FLOAT_EQ(v.b, palette[entry * 4 + 2] / 255.0f) << what;
            EXPECT_FLOAT_EQ(v.a, alpha) << what;
        }
    };
    expectEntry(batches[0], 30, 1.0f, "solid triangle");
    EXPECT_EQ(batches[0].primitive, Primitive::Triangles);
    expectEntry(batches[1], 29, 1.0f, "solid quad");
    EXPECT_EQ(batches[1].primitive, Primitive::Quads);
    expectEntry(batches[2], 255, 1.0f, "quad of colour 0");
    expectEntry(batches[3], 30, 200.0f, "additive triangle");
    expectEntry(batches[4], 49, 0.0f, "additive triangle of an entry with alpha 0");
    // Additive faces blend (ONE, ONE) with the ADD equation; the alpha test
    // (greater than 0.1) removes the one of alpha 0.
    EXPECT_EQ(batches[3].state.blendSource, BlendFactor::One);
    EXPECT_EQ(batches[3].state.blendDestination, BlendFactor::One);
    EXPECT_GE(batches[3].state.blendEquationAddCalls, 1);
    EXPECT_TRUE(batches[4].state.alphaTest);
    EXPECT_EQ(batches[4].state.alphaFunc, CompareFunc::Greater);
    EXPECT_FLOAT_EQ(batches[4].state.alphaReference, 0.1f);
    EXPECT_EQ(batches[0].state.blendSource, BlendFactor::SrcAlpha);
    EXPECT_TRUE(batches[0].state.blend);
}

TEST(EntityDrawing, LightFollowsTheNormalAndTheModelview)
{
    // A face turned away from the light gets the ambient share; the
    // two-sided form lights it from behind as from the front.
    const Vector3 position(0, 0, 0);
    const Vector3 normal(0, 0, 1);
    Matrix identity;
    EXPECT_FLOAT_EQ(EntityDrawing::vertexLight(position, normal, identity, Vector3(0, 0, 10), 0.4f), 1.0f);
    EXPECT_FLOAT_EQ(EntityDrawing::vertexLight(position, normal, identity, Vector3(0, 0, -10), 0.4f), 0.4f);
    EXPECT_FLOAT_EQ(EntityDrawing::vertexLightTwoSided(position, normal, identity, Vector3(0, 0, -10), 0.4f), 1.0f);
    // At 60 degrees: cos = 0.5.
    const Vector3 slanted(std::sin(1.0471976f) * 10, 0, std::cos(1.0471976f) * 10);
    EXPECT_NEAR(EntityDrawing::vertexLight(position, normal, identity, slanted, 0.4f), 0.9f, 1e-5f);
    EXPECT_NEAR(EntityDrawing::vertexLight(position, normal, identity, slanted, 0.0f), 0.5f, 1e-5f);
    // The modelview turns the normal: a quarter turn about y points +z to +x.
    Matrix turned;
    turned.rotate(1.5707964f, 0, 1, 0);
    EXPECT_NEAR(EntityDrawing::vertexLight(position, normal, turned, Vector3(10, 0, 0), 0.0f), 1.0f, 1e-5f);
    // And moves the vertex: translated past the light, it is lit from behind.
    Matrix moved;
    moved.translate(0, 0, 20);
    EXPECT_NEAR(EntityDrawing::vertexLight(position, normal, moved, Vector3(0, 0, 10), 0.0f), 0.0f, 1e-5f);
    // No normal or a light on the vertex: ambient only, never NaN.
    EXPECT_FLOAT_EQ(EntityDrawing::vertexLight(position, Vector3(), identity, Vector3(0, 0, 10), 0.4f), 0.4f);
    EXPECT_FLOAT_EQ(EntityDrawing::vertexLightTwoSided(position, normal, identity, position, 0.4f), 0.4f);
}

TEST(EntityDrawing, LightIsTakenInEyeSpace)
{
    // The camera looks down -z from z = 10 and the light sits behind the
    // face: the face turned to the camera gets ambient light only. Moving the
    // light in front of it lights it fully.
    Scene scene;
    scene.renderer.camera.setPosition(Vector3(0, 0, 10));
    scene.recorder.loadModelview(scene.renderer.camera.viewMatrix());
    scene.renderer.setLightPosition(0, 0, -50);
    Model m;
    m.facingTriangle(100);
    m.level({0});
    scene.renderer.drawEntity(m.entity.get(), 0);
    ASSERT_EQ(scene.recorder.batches.size(), 1u);
    EXPECT_FLOAT_EQ(scene.recorder.batches[0].vertices[0].r, 100 / 255.0f * 0.4f);
    scene.recorder.clearRecording();
    scene.renderer.setLightPosition(0, 0, 50);
    scene.renderer.drawEntity(m.entity.get(), 0);
    EXPECT_FLOAT_EQ(scene.recorder.batches[0].vertices[0].r, 100 / 255.0f);
}

TEST(EntityDrawing, DoubleSidedFacesTurnCullingOffForThemselves)
{
    Scene scene;
    scene.renderer.setLightPosition(0, 0, -100);  // behind every face
    Model m;
    m.facingTriangle(60, 1, 1);  // two-sided triangle
    m.facingTriangle(60, 1, 0);
    m.facingQuad(61);
    m.facingQuad(61);
    m.attribute(0, 'T', 0);
    m.attribute(1, 'T', 1);
    m.attribute(2, 'Q', 0, 1);  // two-sided through its attribute
    m.attribute(3, 'Q', 1, 0);
    m.level({0, 1, 2, 3});
    scene.renderer.drawEntity(m.entity.get(), 0);
    const auto& batches = scene.recorder.batches;
    ASSERT_EQ(batches.size(), 4u);
    EXPECT_FALSE(batches[0].state.cullFace);
    EXPECT_TRUE(batches[1].state.cullFace);
    EXPECT_FALSE(batches[2].state.cullFace);
    EXPECT_TRUE(batches[3].state.cullFace);
    // Lit from behind: the two-sided faces take |n . l|, the others ambient.
    EXPECT_FLOAT_EQ(batches[0].vertices[0].r, 60 / 255.0f);
    EXPECT_FLOAT_EQ(batches[1].vertices[0].r, 60 / 255.0f * 0.4f);
    EXPECT_FLOAT_EQ(batches[2].vertices[0].r, 60 / 255.0f);
    EXPECT_FLOAT_EQ(batches[3].vertices[0].r, 60 / 255.0f * 0.4f);
    for (const RecordedBatch& b : batches) {
        EXPECT_EQ(b.state.frontFace, Winding::Clockwise);
        EXPECT_EQ(b.state.culledFace, Face::Back);
        EXPECT_TRUE(b.state.depthTest);
        EXPECT_EQ(b.state.depthFunc, CompareFunc::Less);
    }
    EXPECT_TRUE(scene.recorder.state.cullFace);
}

TEST(EntityDrawing, TexturedFaces)
{
    Scene scene;
    Model m;
    m.facingTriangle(5, 1);     // solid: the texture lies on it with EQUAL depth
    m.facingTriangle(5, 6, 1);  // texture-only and two-sided: its own depth
    m.facingQuad(5, 1);
    m.facingQuad(5, 9);
    m.attribute(0, 'T', 0);
    m.attribute(1, 'T', 1);
    m.attribute(5, 'Q', 0);
    m.attribute(6, 'Q', 1);
    // A textured quad is two-sided by the first attribute (in face order)
    // that names it: face 5 for quad 0 (single-sided), face 4 for quad 1.
    m.attribute(9, 'Q', 0, 1);
    m.attribute(4, 'Q', 1, 1);
    m.level({0, 1, 5, 6});
    m.texture(16, 8);
    m.texture(4, 4);
    m.entity->uvMaps.push_back(UvMap{0, 0, {{0, 0}, {16, 0}, {8, 4}}});
    m.entity->uvMaps.push_back(UvMap{1, 1, {{0, 0}, {4, 0}, {4, 4}}});
    m.entity->uvMaps.push_back(UvMap{0, 2, {}});  // no such texture
    m.entity->quadUvMaps.push_back(QuadUvMap{0, 1, {{0, 0}, {4, 0}, {4, 4}, {0, 4}}});
    m.entity->quadUvMaps.push_back(QuadUvMap{1, 1, {{0, 0}, {4, 0}, {4, 4}, {0, 4}}});
    scene.renderer.drawEntity(m.entity.get(), 0);

    std::vector<RecordedBatch> textured;
    for (const RecordedBatch& b : scene.recorder.batches)
        if (passOf(b) == Pass::Textured) textured.push_back(b);
    ASSERT_EQ(textured.size(), 4u);
    EXPECT_EQ(textured[0].state.depthFunc, CompareFunc::Equal);
    EXPECT_FALSE(textured[0].state.depthMask);
    EXPECT_TRUE(textured[0].state.cullFace);
    EXPECT_EQ(textured[1].state.depthFunc, CompareFunc::Less);
    EXPECT_TRUE(textured[1].state.depthMask);
    EXPECT_FALSE(textured[1].state.cullFace);
    EXPECT_EQ(textured[2].primitive, Primitive::Quads);
    EXPECT_TRUE(textured[2].state.cullFace);
    EXPECT_EQ(textured[2].state.depthFunc, CompareFunc::Equal);
    EXPECT_FALSE(textured[3].state.cullFace);
    EXPECT_EQ(textured[3].state.depthFunc, CompareFunc::Less);
    for (const RecordedBatch& b : textured) {
        EXPECT_EQ(b.state.textureEnv, TextureEnv::Modulate);
        EXPECT_TRUE(b.state.blend);
        EXPECT_EQ(b.state.blendSource, BlendFactor::SrcAlpha);
        EXPECT_EQ(b.state.blendDestination, BlendFactor::OneMinusSrcAlpha);
        for (const auto& v : b.vertices) {
            // Grey light, full alpha.
            EXPECT_FLOAT_EQ(v.r, v.g);
            EXPECT_FLOAT_EQ(v.g, v.b);
            EXPECT_FLOAT_EQ(v.a, 1.0f);
        }
    }
    // Texture coordinates are texels over the texture's size.
    EXPECT_FLOAT_EQ(textured[0].vertices[1].u, 1.0f);
    EXPECT_FLOAT_EQ(textured[0].vertices[2].u, 0.5f);
    EXPECT_FLOAT_EQ(textured[0].vertices[2].v, 0.5f);
    // Afterwards: normal depth testing, texturing and blending off.
    EXPECT_EQ(scene.recorder.state.depthFunc, CompareFunc::Less);
    EXPECT_TRUE(scene.recorder.state.depthMask);
    EXPECT_FALSE(scene.recorder.state.texture2D);
    EXPECT_TRUE(scene.recorder.errors.empty());
}

TEST(EntityDrawing, AnimatedTexturesAdvanceOncePerDraw)
{
    Scene scene;
    Model m;
    m.facingTriangle(5);
    m.level({0});
    m.texture(2, 2, 3);
    m.texture(2, 2, 1);
    for (int i = 0; i < 4; ++i) scene.renderer.drawEntity(m.entity.get(), 0);
    EXPECT_EQ(m.entity->textures[0]->tickCounter, 4);
    EXPECT_EQ(m.entity->textures[1]->tickCounter, 0);
}

TEST(EntityDrawing, LevelIsClampedToTheModelsLevels)
{
    // Four levels of 4, 3, 2 and 1 faces.
    Model m;
    for (int i = 0; i < 4; ++i) m.facingTriangle(static_cast<uint8_t>(10 + i));
    m.level({0, 1, 2, 3});
    m.level({0, 1, 2});
    m.level({0, 1});
    m.level({3});
    const struct {
        int asked;
        size_t batches;
    } cases[] = {{0, 4}, {1, 3}, {2, 2}, {3, 1}, {7, 1}, {-1, 4}};
    for (const auto& c : cases) {
        Scene scene;
        scene.renderer.drawEntity(m.entity.get(), c.asked);
        EXPECT_EQ(scene.recorder.batches.size(), c.batches) << "level " << c.asked;
    }
    // Level 7 draws level 3: the fourth triangle.
    Scene scene;
    scene.renderer.drawEntity(m.entity.get(), 7);
    EXPECT_FLOAT_EQ(scene.recorder.batches[0].vertices[0].r, 13 / 255.0f);
}

TEST(EntityDrawing, StateLeftBehind)
{
    Scene scene;
    Model m;
    m.facingTriangle(5, 2);
    m.level({0});
    scene.recorder.enable(Capability::Texture2D);
    scene.renderer.drawEntity(m.entity.get(), 0);
    const auto& state = scene.recorder.state;
    EXPECT_FALSE(state.depthTest);
    EXPECT_TRUE(state.cullFace);
    EXPECT_EQ(state.frontFace, Winding::Clockwise);
    EXPECT_FALSE(state.blend);
    EXPECT_EQ(state.blendSource, BlendFactor::One);
    EXPECT_EQ(state.blendDestination, BlendFactor::One);
    EXPECT_FALSE(state.texture2D);
    EXPECT_FALSE(state.alphaTest);
    EXPECT_EQ(scene.recorder.count("polygonFill Front"), 1);
}

TEST(EntityDrawing, PlacingVariantsRestoreTheModelview)
{
    Scene scene;
    Model m;
    m.facingTriangle(5);
    m.level({0});
    Matrix view;
    view.translate(0, 0, -30);
    scene.recorder.loadModelview(view);
    const Vector3 position(10, 20, 30);
    const Vector3 degrees(30, 45, 60);
    const Vector3 offset(1, 2, 3);

    scene.renderer.drawEntityPlaced(m.entity.get(), 0, position, degrees);
    scene.renderer.drawEntityOffset(m.entity.get(), 0, position, degrees, offset);
    scene.renderer.drawEntityScaled(m.entity.get(), 0, position, degrees, offset, 3.0f);
    const float radians = 3.14159265f / 180.0f;
    scene.renderer.drawEntityAt(m.entity.get(), position, degrees * radians);
    ASSERT_EQ(scene.recorder.batches.size(), 4u);
    EXPECT_EQ(scene.recorder.modelview(), view);
    EXPECT_TRUE(scene.recorder.errors.empty());

    // GL rotations about y, then z, then x, in degrees.
    Matrix placed = view;
    placed.translate(position.x, position.y, position.z);
    placed.multiply(vftest::glRotation(degrees.x, 0, 1, 0));
    placed.multiply(vftest::glRotation(degrees.y, 0, 0, 1));
    placed.multiply(vftest::glRotation(degrees.z, 1, 0, 0));
    Matrix withOffset = placed;
    withOffset.translate(offset.x, offset.y, offset.z);
    Matrix scaled = withOffset;
    Matrix scale;
    scale.e[0] = scale.e[5] = scale.e[10] = 3.0f;
    scaled.multiply(scale);
    const Matrix* expected[] = {&placed, &withOffset, &scaled, &placed};
    for (size_t i = 0; i < 4; ++i)
        for (int k = 0; k < 16; ++k)
            EXPECT_NEAR(scene.recorder.batches[i].modelview.e[k], expected[i]->e[k], 1e-3f) << "draw " << i << " " << k;
}

namespace {

// An aircraft whose body, parts and stores each draw one triangle of a colour
// of their own, so that a recording tells them apart.
struct Aircraft {
    Model body;
    std::vector<std::unique_ptr<Model>> parts;
    Model store;

    Aircraft()
    {
        body.facingTriangle(1);
        body.level({0});
        for (uint8_t i = 0; i < 3; ++i) {
            auto part = std::make_unique<Model>();
            part->facingTriangle(static_cast<uint8_t>(10 + i));
            part->level({0});
            auto child = std::make_unique<ChildObject>();
            child->offset[0] = 250 * (i + 1);   // first
            child->offset[1] = 500 * (i + 1);   // second
            child->offset[2] = 750 * (i + 1);   // third
            child->entity = std::move(part->entity);
            body.entity->children.push_back(std::move(child));
        }
        store.facingTriangle(20);
        store.level({0});
    }
};

// Colour entries of the recorded batches, in order (the palette's red is
// the entry number; the light is full).
std::vector<int> drawnEntries(const RecordingEmitter& recorder)
{
    std::vector<int> entries;
    for (const RecordedBatch& b : recorder.batches) entries.push_back(static_cast<int>(std::lround(b.vertices[0].r * 255)));
    return entries;
}

} // namespace

TEST(EntityDrawing, AircraftComposition)
{
    struct Case {
        int part;
        int afterburner;
        bool withStore;
        std::vector<int> entries;
    };
    const Case cases[] = {
        {0, 0, false, {1}},
        {1, 0, false, {1, 11}},
        {2, 0, false, {1, 12}},
        {3, 0, false, {1}},      // past the children
        {-1, 0, false, {1}},     // negative: no part
        {-5, 0, false, {1}},
        {0, 50, false, {1}},     // 50 is not above 50
        {0, 51, false, {1, 10}},
        {2, 100, true, {1, 12, 10, 20}},
    };
    for (const Case& c : cases) {
        Scene scene;
        Aircraft aircraft;
        std::vector<AttachedModel> stores;
        if (c.withStore) stores.push_back(AttachedModel{aircraft.store.entity.get(), 4, 5, 6});
        stores.push_back(AttachedModel{});  // a store without a model draws nothing
        scene.renderer.drawAircraft(aircraft.body.entity.get(), Vector3(), Vector3(), c.part, c.afterburner, stores);
        EXPECT_EQ(drawnEntries(scene.recorder), c.entries) << "part " << c.part << " afterburner " << c.afterburner;
        EXPECT_EQ(scene.recorder.modelview(), Matrix());
        EXPECT_TRUE(scene.recorder.errors.empty());
    }
}

TEST(EntityDrawing, AfterburnerIsStretchedAlongXAtItsPlace)
{
    Scene scene;
    Aircraft aircraft;
    const Vector3 position(100, 200, 300);
    const Vector3 angles(0.5f, 0.25f, -0.75f);
    scene.renderer.objectDetail = 0;
    scene.renderer.drawAircraft(aircraft.body.entity.get(), position, angles, 0, 100,
                                {AttachedModel{aircraft.store.entity.get(), 4, 5, 6}});
    ASSERT_EQ(scene.recorder.batches.size(), 3u);

    Matrix placed;
    placed.translate(position.x, position.y, position.z);
    placed.rotate(angles.x, 0, 1, 0);
    placed.rotate(angles.y, 0, 0, 1);
    placed.rotate(angles.z, 1, 0, 0);
    // Child 0's values (250, 500, 750) give (750, 500, 250) / 250; doubled along x.
    Matrix flame = placed;
    flame.translate(3, 2, 1);
    Matrix stretch;
    stretch.e[0] = 2.0f;
    flame.multiply(stretch);
    Matrix store = placed;
    store.translate(4, 5, 6);
    const Matrix* expected[] = {&placed, &flame, &store};
    for (size_t i = 0; i < 3; ++i)
        for (int k = 0; k < 16; ++k)
            EXPECT_NEAR(scene.recorder.batches[i].modelview.e[k], expected[i]->e[k], 1e-4f) << "draw " << i << " " << k;
}

TEST(EntityDrawing, AircraftPartsAreDrawnAtObjectDetail)
{
    Scene scene;
    Aircraft aircraft;
    aircraft.body.level({});
    scene.renderer.objectDetail = 1;
    scene.renderer.drawAircraft(aircraft.body.entity.get(), Vector3(), Vector3(), 1, 0, {});
    // The body's level 1 is empty; the part has one level, so it draws it.
    EXPECT_EQ(drawnEntries(scene.recorder), std::vector<int>{11});
}

TEST(EntityDrawing, ObjectFileDrawsThroughTheReader)
{
    // The written cube read by the object reader: six quads, one batch each,
    // every colour the entry before the stored one.
    Scene scene;
    const auto bytes = vftest::objfile::realFile(vftest::objfile::polyAppr(vftest::objfile::cubePoly(40)));
    HXEntity cube;
    cube.parse(bytes.data(), bytes.size(), "..\\..\\DATA\\OBJECTS\\CUBE.IFF");
    scene.renderer.drawEntity(&cube, 0);
    ASSERT_EQ(scene.recorder.batches.size(), 6u);
    for (const RecordedBatch& b : scene.recorder.batches) {
        EXPECT_EQ(b.primitive, Primitive::Quads);
        ASSERT_EQ(b.vertices.size(), 4u);
        const float red = b.vertices[0].r;
        EXPECT_LE(red, 40 / 255.0f + 1e-6f);
        EXPECT_GE(red, 40 / 255.0f * 0.4f - 1e-6f);
    }
    // Each face's normals point outward: every vertex normal points along its
    // face's own axis, away from the centre.
    const std::vector<Vector3> normals = EntityDrawing::computeVertexNormals(cube, 0);
    for (size_t i = 0; i < cube.vertices.size(); ++i) EXPECT_NEAR(normals[i].dot(cube.vertices[i]), 1.0f, 1e-5f) << i;
}

}  // namespace EntityDrawing_test
