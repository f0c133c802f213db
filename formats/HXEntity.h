#pragma once
#include "data/IffChunk.h"
#include "data/Quaternion.h"
#include "data/ShapeSet.h"
#include "data/Vector3.h"
#include "display/GlTexture.h"
#include "display/TextureImage.h"
#include "formats/EntityRecords.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class AssetManager;
class ByteStream;
struct SpriteFrameSource;

// One 3D object of the game read from its object file (FORM REAL): an
// aircraft, a weapon, a ground object, a runway, an explosion. The appearance
// half (FORM APPR) gives the mesh, its levels of detail, face attributes,
// textures and sprite frames; the object half (FORM OBJT) gives the kind and
// the records of dynamics, weapons, damage and the further objects it names,
// which are read as entities of their own and owned here.
//
// A creator constructs the entity and calls parse once with a whole file; the
// entity only reads the bytes during the call. Afterwards it is only read
// (a loadout file may still be applied with parseJetpForm).
class HXEntity {
public:
    HXEntity();
    ~HXEntity();
    HXEntity(const HXEntity&) = delete;
    HXEntity& operator=(const HXEntity&) = delete;

    // Reads a whole object file under `name` (the path it was looked up by),
    // adding to what the entity holds, then computes the bounding box and the
    // planform area.
    void parse(const uint8_t* data, size_t size, const std::string& name);

    // Reads an aircraft sub-form's body, or a loadout file's top-level chunks,
    // with the aircraft vocabulary (a FORM WEAP there adds weapons, hardpoints
    // and damage points); sets kind to kEntityJet. Recomputes nothing.
    void parseJetpForm(const IffChunk& chunk);

    // Widest extent of the faces of level 0 (the largest float as minima and
    // the lowest as maxima when no face of level 0 has a vertex).
    void computeBoundingBox();
    // Area of the top view of the faces touching the front and back of the
    // box; only for entities with vertices and a flight-model record.
    void computePlanformArea();

    const BoundingBox& boundingBox() const { return boundingBox_; }
    // A box laid down by the code that places the object (a runway takes
    // the size of the terrain strip under it).
    void setBoundingBox(const BoundingBox& box) { boundingBox_ = box; }
    size_t detailLevelCount() const { return detailLevels.size(); }
    size_t uvMapCount() const { return uvMaps.size(); }

    // Which triangle or quad a face id of a level stands for: the face is
    // triangle f unless the attributes say otherwise; null when it names no
    // face or one beyond the lists.
    const EntityTriangle* triangleOfFace(uint16_t faceId) const;
    const EntityQuad* quadOfFace(uint16_t faceId) const;

    // The deepest chain of object files that name one another that is read;
    // a name met again on its own chain, or beyond this depth, is left empty.
    static constexpr size_t kMaxNamedDepth = 16;

    // ---- Appearance ----
    std::vector<std::unique_ptr<TextureImage>> textures;  // UV maps index this list
    std::vector<Vector3> vertices;
    std::vector<UvMap> uvMaps;
    std::vector<QuadUvMap> quadUvMaps;
    std::vector<DetailLevel> detailLevels;  // in the order read; level 0 first
    std::unordered_map<uint16_t, FaceAttribute> faceAttributes;
    std::vector<EntityTriangle> triangles;
    std::vector<EntityQuad> quads;

    // ---- Object ----
    std::vector<std::unique_ptr<EntityWeapon>> weapons;
    std::vector<std::unique_ptr<Hardpoint>> hardpoints;
    std::vector<std::unique_ptr<ChildObject>> children;
    std::unique_ptr<ExplosionRef> explosion;
    int32_t thrust_max_n = 0;
    int32_t mass = 0;
    uint32_t atmosphereValue = 0;
    float thrustCurveA = 0.0f;  // also called the military thrust fraction
    float thrustCurveB = 1.0f;  // also called the thrust fraction at 11000 m
    uint8_t thrustCurveLimit = 0;  // also called the thrust ceiling
    float stability_gain = 0.0f;
    float parasite_drag = 1.0f;
    // Read by the AI's take-off order (other code calls them accel, rotate, pitch, gain).
    int16_t takeoff[4] = {20, 150, 30, 8};
    LandingValues landing;
    std::unique_ptr<SignatureBytes> signature;
    uint8_t targetByte = 0;   // 1 aircraft, 2 ground target
    uint8_t jetInfoByte = 2;  // the class the AI compares between aircraft
    uint8_t bombDataByte = 0;
    int16_t bombDataValue = 0;
    uint8_t hitPoints = 0;
    std::unique_ptr<WdatRecord> weaponData;
    std::unique_ptr<MissileData> missileData;
    std::unique_ptr<SwpnData> swpnData;
    std::unique_ptr<HXEntity> destroyed;
    std::string destroyedPath;
    std::string cockpitName;
    bool hasGravity = false;

    float planformArea = 0.0f;

    std::unique_ptr<JetDynamics> jetDynamics;
    int16_t damageTotal = 0;
    SystemDamage systemDamage;

    Quaternion quaternion;
    // Where the object is in the world: written every step by the aircraft,
    // object in flight or actor that moves with the entity.
    Vector3 worldPosition;

    // ---- Sprite frames ----
    std::vector<std::unique_ptr<ShapeSet>> animationShapes;  // one per SHAP chunk
    std::vector<std::unique_ptr<GlTexture>> animationFrames;  // one RGBA frame per shape

    AssetManager* assetManager = nullptr;  // the process-wide one when the entity was made
    std::string name;
    uint32_t kind = kEntityNone;  // an EntityKind

private:
    // Handlers of the appearance half, one per FORM type or chunk tag.
    void parseRealForm(const IffChunk& chunk);
    void parseApprForm(const IffChunk& chunk);
    void parsePolyForm(const IffChunk& chunk);
    void parseDetaForm(const IffChunk& chunk);
    void parseTrisForm(const IffChunk& chunk);
    void parseQuadForm(const IffChunk& chunk);
    void parseTxmsForm(const IffChunk& chunk);
    void parseAnimForm(const IffChunk& chunk);
    void parseVert(const IffChunk& chunk);
    void parseLevel(const IffChunk& chunk);
    void parseTriangleFaces(const IffChunk& chunk);
    void parseVtri(const IffChunk& chunk);
    void parseUvxy(const IffChunk& chunk);
    void parseTriangleMaps(const IffChunk& chunk);
    void parseQuadFaces(const IffChunk& chunk);
    void parseQuadMaps(const IffChunk& chunk);
    void parseAttr(const IffChunk& chunk);
    void parseTxmp(const IffChunk& chunk);
    void parseTxma(const IffChunk& chunk);
    void parseShap(const IffChunk& chunk);

    // Handlers of the object half.
    void parseObjtForm(const IffChunk& chunk);
    void parseGrndForm(const IffChunk& chunk);
    void parseOrntForm(const IffChunk& chunk);
    void parseSwpnForm(const IffChunk& chunk);
    void parseAftbForm(const IffChunk& chunk);
    void parseMissForm(const IffChunk& chunk);
    void parseBombForm(const IffChunk& chunk);
    void parseTrcrForm(const IffChunk& chunk);
    void parsePodrForm(const IffChunk& chunk);
    void parseAircraftDynamics(const IffChunk& chunk);
    void parseWeaponDynamics(const IffChunk& chunk);
    void parseWeapForm(const IffChunk& chunk);
    void parseExpl(const uint8_t* data, size_t size);
    void parseDest(const uint8_t* data, size_t size);
    void parseChld(const IffChunk& chunk);
    void parseDamg(const IffChunk& chunk);
    void parseDamageTable(const IffChunk& chunk);
    void parseSysm(const IffChunk& chunk);
    void parseTrgt(const uint8_t* data, size_t size);
    void parseSign(const uint8_t* data, size_t size);
    void parseJinf(const uint8_t* data, size_t size);
    void parseToff(const uint8_t* data, size_t size);
    void parseLand(const uint8_t* data, size_t size);
    void parseCkpt(const uint8_t* data, size_t size);
    void parseDynm(const uint8_t* data, size_t size);
    void parseStbl(const uint8_t* data, size_t size);
    void parseAtmo(const uint8_t* data, size_t size);
    void parseGrav(const uint8_t* data, size_t size);
    void parseThrs(const uint8_t* data, size_t size);
    void parseJdyn(const uint8_t* data, size_t size);
    void parseMissileData(const uint8_t* data, size_t size);
    void parseWpns(const IffChunk& chunk);
    void parseHpts(const IffChunk& chunk);
    void parseWdat(const uint8_t* data, size_t size);
    void parseBombData(const uint8_t* data, size_t size);
    void parsePodData(const uint8_t* data, size_t size);
    void parseSwpnData(const uint8_t* data, size_t size);

    // An object named by an 8-byte field: the name as stored, upper-cased,
    // its path in the objects folder, and the entity read from it (none when
    // the file is missing, or when reading it would go round a cycle of names
    // or deeper than kMaxNamedDepth).
    struct NamedObject {
        std::string storedName;
        std::string upperName;
        std::string path;
        std::unique_ptr<HXEntity> entity;
    };
    NamedObject loadNamedObject(ByteStream& stream);

    // The process-wide asset manager, also when none existed at construction.
    AssetManager* assets();

    // The vertices of a face id's triangle or quad that exist (at most four).
    size_t faceVertices(uint16_t faceId, const Vector3* out[4]) const;

    BoundingBox boundingBox_;
    // What the sprite frames' shapes point into, kept as long as the shapes.
    std::vector<std::unique_ptr<SpriteFrameSource>> frameSources_;
    // The object files being read on the chain that led to this entity,
    // outermost first; used while reading only.
    std::vector<std::string> namedChain_;
};
