#pragma once
#include "data/OrderedMap.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class HXEntity;

// Plain records of a 3D object file, filled by HXEntity's chunk handlers and
// read by the renderer, the flight model, the missions and the front end.

// ---- Appearance ----------------------------------------------------------

// One level of detail: the face ids to draw at that level. A face id resolves
// through the entity's face attributes to a triangle or a quad.
struct DetailLevel {
    // No level of the game holds more face ids; a longer chunk keeps its first ones.
    static constexpr size_t kMaxFaces = 16337;

    uint32_t distance = 0;  // kept as read
    uint16_t faceCount = 0;
    std::vector<uint16_t> faceIds;  // faceCount entries
};

struct EntityTriangle {
    uint8_t style = 0;             // 2 is not drawn; 6 and 9 only by the textured pass
    uint16_t vertices[3] = {};     // indices into HXEntity::vertices
    uint8_t colour = 0;            // renderer palette index
    uint8_t extra1 = 0;
    uint8_t extra2 = 0;
    uint8_t doubleSided = 0;       // 1: no back-face culling
};

struct EntityQuad {
    uint8_t style = 0;
    uint16_t vertices[4] = {};     // first to fourth
    uint8_t colour = 0;            // the renderer draws palette entry colour - 1
};

// How a face id of a level resolves: 'T' triangle number `ordinal`, 'Q' quad
// number `ordinal`; any other letter names no face.
struct FaceAttribute {
    uint16_t ordinal = 0;
    uint8_t type = 0;
    uint8_t extra = 0;
    uint8_t doubleSided = 0;
};

// Texture coordinates in texels (u over the texture's width, v over its height).
struct UvMap {
    uint16_t triangleIndex = 0;  // into HXEntity::triangles, not a face id
    uint16_t textureIndex = 0;   // into HXEntity::textures
    uint8_t uv[3][2] = {};       // (u, v) of the first, second and third vertex
};

struct QuadUvMap {
    uint16_t quadIndex = 0;
    uint16_t textureIndex = 0;
    uint8_t uv[4][2] = {};
};

struct BoundingBox {
    float minX = 0.0f;
    float minY = 0.0f;
    float minZ = 0.0f;
    float maxX = 0.0f;
    float maxY = 0.0f;
    float maxZ = 0.0f;
};

// ---- Object kinds and shared object records --------------------------------

// The object kind, set by the sub-form of FORM OBJT (the last one read wins).
enum EntityKind : uint32_t {
    kEntityNone = 0,
    kEntityGround = 1,     // GRND
    kEntityJet = 2,        // JETP
    kEntityOrnt = 3,       // ORNT
    kEntityGroundWeapon = 4,  // SWPN
    kEntityAftb = 5,       // AFTB
    kEntityMissile = 6,    // MISS
    kEntityBomb = 7,       // BOMB
    kEntityTracer = 8,     // TRCR
    kEntityExplosion = 9,  // EXPL
    kEntityOmob = 10,      // OMOB
    kEntityDebris = 11,    // DEBR
    kEntitySmkg = 12,      // SMKG
    kEntityRunway = 13,    // RNWY
    kEntityRocketPod = 14, // PODR
};

struct ExplosionRef {
    std::string name;  // as stored, not upper-cased
    int16_t valueA = 0;
    int16_t valueB = 0;
    std::unique_ptr<HXEntity> entity;  // always present; empty when the file was not found
};

struct ChildObject {
    std::string path;
    int32_t offset[3] = {};  // stored (o1, o3, o2); the renderer divides by 250
    uint8_t extraBytes[12] = {};
    std::unique_ptr<HXEntity> entity;
};

// Seeker signature: seeker kind 3 reads byte 2, kind 4 byte 1, others byte 0.
struct SignatureBytes {
    uint8_t bytes[3] = {};
};

// Read by the AI's landing order, in the order of the LAND chunk.
struct LandingValues {
    int16_t speed = 200;
    uint32_t value = 100;
    int16_t aim = 6;
    int16_t steps = 20;
};

// Damage points per section ("RWING", "FUSELAGE", ...) and system ("FLAPS", "GUN", ...),
// both in the order the object file lists them: a hit draws its section and
// system by their place in that order.
using SystemDamage = OrderedMap<std::string, OrderedMap<std::string, uint16_t>>;

// ---- Flight-model and weapon records ---------------------------------------

// The aircraft's flight-model record (JDYN). Names with underscores are the
// names under which the flight model prints its copy of the value.
struct JetDynamics {
    uint32_t addedMass = 0;  // also called the fuel capacity; fraction dropped
    // Also called fuel flow, air-brake drag, gear drag, rolling friction, brake friction.
    float fixedA[5] = {};
    float rate_limit_dps = 0.0f;
    float max_turn_rate_dps = 0.0f;
    uint8_t stall_alpha_deg = 0;
    uint8_t wing_incidence_deg = 0;
    uint8_t flap_lift_increment_deg = 0;
    float fixedB[2] = {};
    uint8_t byte43 = 0;
    uint8_t pitch_rate_limit_dps = 0;
    uint8_t byte45 = 0;
    float fixed46 = 0.0f;  // also called the full-roll speed
    float induced_drag_k = 0.0f;
    float lift_gain = 0.0f;
    uint8_t pitch_stick_gain = 0;
    uint8_t yaw_authority = 0;
    uint8_t pitch_load_gain = 0;
    int16_t words[3] = {};  // also called maxSpeed, minSpeed, cornerSpeed
    float fixed67 = 0.0f;   // also called the ceiling
    uint8_t tailBytes[2] = {};  // the first also called the vertical rating

    // The values above by what they mean: speeds in metres per second, the
    // ceiling in metres.
    int16_t maxSpeed() const { return words[0]; }
    int16_t minSpeed() const { return words[1]; }
    int16_t cornerSpeed() const { return words[2]; }
    float ceiling() const { return fixed67; }
    uint8_t verticalRating() const { return tailBytes[0]; }
    // Kilograms of fuel burnt per second at full throttle, and the drag and
    // friction coefficients the flight model starts from.
    float fuelFlow() const { return fixedA[0]; }
    float airBrakeDrag() const { return fixedA[1]; }
    float gearDrag() const { return fixedA[2]; }
    float rollingFriction() const { return fixedA[3]; }
    float brakeFriction() const { return fixedA[4]; }
    // Metres per second above which the ailerons give their full roll rate.
    float fullRollSpeed() const { return fixed46; }

    // The chunk holds at least this many bytes, or it is not read.
    static constexpr size_t kChunkSize = 73;
};

// Weapon data of missiles, bombs, gun bullets and rocket pods (WDAT).
struct WdatRecord {
    int16_t damage = 0;      // subtracted from the hit object's hit points
    int16_t word2 = 0;       // also called the hit radius
    uint8_t releaseClass = 0;  // also called the weapon class; keys reload timers and salvo rules
    uint8_t weaponId = 0;    // key of the weapon short names
    uint8_t decoyKind = 0;   // 1 chaff, 2 flares
    uint8_t byte7 = 0;       // also called the launch flag
    uint8_t seekerKind = 0;  // 3 and 4 read signature bytes 2 and 1
    // Offset 9. Also called "range": the flight code's motor-out distance is read here.
    int32_t long9 = 0;
    uint8_t byte13 = 0;      // also called the seeker cone
    // Offset 14: beyond this distance a guided weapon flies on unguided. Also
    // called the "second range" (not the value at offset 9).
    int32_t range = 0;
    float scaled18 = 0.0f;   // stored value / 256; also called the reload time

    // 1 when the launch is noted by the mission (and needs a lock from the
    // player's fire key).
    uint8_t launchFlag() const { return byte7; }
    // Metres: how far a missile flies under power, how far its seeker
    // reaches, how far a ground site fires it.
    int32_t reach() const { return long9; }
    // Degrees off the seeker's axis it still sees.
    uint8_t seekerCone() const { return byte13; }
    // Metres within which a pass counts as a hit; a bomb's blast reaches as far.
    int16_t hitRadius() const { return word2; }
    // Seconds before the weapon's release class may fire again.
    float reloadTime() const { return scaled18; }

    static constexpr size_t kChunkSize = 22;
};

// From the MISS chunk of a weapon's dynamics form. firstValue is also called
// the maximum speed.
struct MissileData {
    int32_t firstValue = 0;
    int32_t secondValue = 0;
    int32_t thirdValue = 0;  // always 0

    int32_t maxSpeed() const { return firstValue; }
};

// A ground weapon site (DATA in SWPN).
struct SwpnData {
    std::string path;   // the weapon object the site fires
    int32_t rounds = 0; // counted down by one per shot
    int32_t long4 = 0;  // also called the range
    int32_t long8 = 0;
    int16_t word12 = 0;
    int16_t word14 = 0;
    int16_t word16 = 0;
    uint8_t byte18 = 0; // also called the limit of rounds in flight
    int16_t word19 = 0;
    int32_t long29 = 0;
    std::unique_ptr<HXEntity> entity;  // none when the file is missing

    // Metres within which the site shoots.
    int32_t range() const { return long4; }
    // At most this many of its rounds fly at once; 0 for no limit.
    uint8_t roundsInFlightLimit() const { return byte18; }
};

// One weapon type carried, with its count.
struct EntityWeapon {
    int32_t count = 0;
    std::string name;  // upper-cased
    std::unique_ptr<HXEntity> entity;  // none when the file is missing
};

struct Hardpoint {
    uint8_t id = 0;          // also called the kind
    int32_t offset[3] = {};  // stored (o1, o3, o2)
};
