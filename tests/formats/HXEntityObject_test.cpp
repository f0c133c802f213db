// The object half of object files (FORM OBJT): kinds, named objects, damage,
// flight-model and weapon records, and loadouts.
#include <gtest/gtest.h>

#include "data/AssetManager.h"
#include "formats/HXEntity.h"
#include "support/ByteWriter.h"
#include "support/IffWriter.h"
#include "support/MountedData.h"
#include "support/ObjectWriter.h"
#include "support/OutputCapture.h"
#include "support/TempDir.h"
#include "support/TreWriter.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

// Batched with the folder's other test files into one compiler run: this
// file's helpers and tests keep to a namespace of their own.
namespace HXEntityObject_test {

using namespace vftest;
using namespace vftest::objfile;

namespace {

// Parses a whole file image into a heap entity under the given name. The name is what the parser
// compares when a file names itself, so the tests about self-reference and cycles pass object
// paths here.
std::unique_ptr<HXEntity> parseFile(const Bytes& file, const std::string& name = "..\\..\\DATA\\OBJECTS\\TEST.IFF")
{
    auto entity = std::make_unique<HXEntity>();
    entity->parse(file.data(), file.size(), name);
    return entity;
}

// An object whose OBJT holds one sub-form of the given type and body.
std::unique_ptr<HXEntity> parseSubForm(const std::string& type, const IffWriter& body)
{
    // The appearance part is left empty, so the only thing the entity gets from the file is what
    // the one sub-form's parser reads from the body.
    return parseFile(realFile({}, IffWriter().form(type, body).take()));
}

// A plain object file: one vertex, so it is told apart from an empty entity.
Bytes plainObject(double marker = 1.0)
{
    // The marker becomes the x of the single vertex. The vertex is stored with its axes turned, so
    // tests read the marker back as vertices[0].z.
    return realFile(polyAppr(IffWriter().chunk("VERT", vert({{marker, 0, 0}})).take()));
}

} // namespace

// ---- Kinds and vocabularies ---------------------------------------------------

TEST(HXEntityObject, EachSubFormSetsItsKindAndTheLastOneWins)
{
    // Each sub-form tag, alone in OBJT, must give its own kind code, 1 through 14 in table order.
    const std::vector<std::pair<std::string, uint32_t>> kinds = {
        {"GRND", 1}, {"JETP", 2}, {"ORNT", 3}, {"SWPN", 4}, {"AFTB", 5},  {"MISS", 6},  {"BOMB", 7},
        {"TRCR", 8}, {"EXPL", 9}, {"OMOB", 10}, {"DEBR", 11}, {"SMKG", 12}, {"RNWY", 13}, {"PODR", 14},
    };
    for (const auto& [type, code] : kinds) {
        SCOPED_TRACE(type);
        EXPECT_EQ(parseSubForm(type, IffWriter())->kind, code);
    }
    // INFO and EXTE at the OBJT top level do not change the kind. Of the two forms, JETP comes
    // after GRND, so the expected kind is 2, not 1.
    IffWriter objt;
    objt.chunk("INFO", "x").chunk("EXTE", "y").form("GRND", IffWriter()).form("JETP", IffWriter());
    EXPECT_EQ(parseFile(realFile({}, objt.take()))->kind, 2u);
    // With no sub-form at all the kind stays 0.
    EXPECT_EQ(parseFile(plainObject())->kind, 0u);
}

// These forms only set the kind. A body holding EXPL, DAMG and an unknown tag leaves no explosion
// and no hit points. The captured output stays empty, so even the unknown XXXX produces no "not
// handled" line.
TEST(HXEntityObject, KindOnlyFormsReadNothingOfTheirBody)
{
    OutputCapture out;
    for (const char* type : {"EXPL", "OMOB", "DEBR", "SMKG", "RNWY"}) {
        SCOPED_TRACE(type);
        const auto e = parseSubForm(type, IffWriter().chunk("EXPL", expl("BOOM")).chunk("DAMG", Bytes{9}).chunk("XXXX", "?"));
        EXPECT_EQ(e->explosion, nullptr);
        EXPECT_EQ(e->hitPoints, 0);
    }
    out.stop();
    EXPECT_EQ(out.out(), "");
}

TEST(HXEntityObject, VocabulariesOfTheSubForms)
{
    // The SIGN body is three bytes and the TRGT body is the single byte 2. Each form's result then
    // shows which of the two it read.
    const IffWriter signAndTarget = IffWriter().chunk("SIGN", Bytes{4, 5, 6}).chunk("TRGT", Bytes{2});
    struct Case {
        const char* type;
        bool readsSign;
        bool readsTarget;
    };
    // GRND reads only TRGT. JETP, ORNT and SWPN read both. The four weapon forms read neither.
    for (const Case& c : std::vector<Case>{{"GRND", false, true},
                                           {"JETP", true, true},
                                           {"ORNT", true, true},
                                           {"SWPN", true, true},
                                           {"MISS", false, false},
                                           {"BOMB", false, false},
                                           {"TRCR", false, false},
                                           {"PODR", false, false}}) {
        SCOPED_TRACE(c.type);
        OutputCapture out;
        const auto e = parseSubForm(c.type, signAndTarget);
        out.stop();
        EXPECT_EQ(e->signature != nullptr, c.readsSign);
        EXPECT_EQ(e->targetByte, c.readsTarget ? 2 : 0);
        // Only GRND reports SIGN: the weapon forms accept and drop both.
        EXPECT_EQ(out.out(), std::string(c.type) == "GRND" ? "SIGN not handled\n" : "");
    }
    // Tags each form accepts and drops.
    struct Ignored {
        const char* type;
        std::vector<const char*> tags;
    };
    // Each listed tag is written as a chunk with the one-byte body 7. If DAMG were read, hitPoints
    // would become 7; if a DYNM chunk were read, mass could change. So zero in both fields,
    // together with empty output, shows these tags are accepted and skipped.
    for (const Ignored& c : std::vector<Ignored>{{"GRND", {"DEBR"}},
                                                 {"JETP", {"DEBR", "SMOK", "EJEC", "CTRL"}},
                                                 {"ORNT", {"DEBR"}},
                                                 {"SWPN", {"DEBR", "DYNM", "ALGN"}},
                                                 {"AFTB", {"EXTE"}},
                                                 {"MISS", {"SMOK", "DAMG", "DATA"}},
                                                 {"BOMB", {"SMOK", "DAMG"}},
                                                 {"TRCR", {"INFO", "SMOK", "DAMG", "DATA"}},
                                                 {"PODR", {"SMOK"}}}) {
        SCOPED_TRACE(c.type);
        IffWriter body;
        for (const char* tag : c.tags) body.chunk(tag, Bytes{7});
        OutputCapture out;
        const auto e = parseSubForm(c.type, body);
        out.stop();
        EXPECT_EQ(out.out(), "");
        EXPECT_EQ(e->hitPoints, 0);
        EXPECT_EQ(e->mass, 0);
    }
}

TEST(HXEntityObject, DefaultsWithoutTheirChunks)
{
    // These are the values a JETP holds when its body has no chunks. The short-chunk tests compare
    // against them: for example, jetInfoByte defaults to 2, but a truncated JINF sets it to 0.
    const auto e = parseSubForm("JETP", IffWriter());
    EXPECT_EQ(std::vector<int16_t>(e->takeoff, e->takeoff + 4), (std::vector<int16_t>{20, 150, 30, 8}));
    EXPECT_EQ(e->landing.speed, 200);
    EXPECT_EQ(e->landing.value, 100u);
    EXPECT_EQ(e->landing.aim, 6);
    EXPECT_EQ(e->landing.steps, 20);
    EXPECT_EQ(e->jetInfoByte, 2);
    EXPECT_EQ(e->thrustCurveA, 0.0f);
    EXPECT_EQ(e->thrustCurveB, 1.0f);
    EXPECT_EQ(e->parasite_drag, 1.0f);
    EXPECT_EQ(e->stability_gain, 0.0f);
    EXPECT_FALSE(e->hasGravity);
    EXPECT_EQ(e->signature, nullptr);
    EXPECT_EQ(e->jetDynamics, nullptr);
    EXPECT_EQ(e->weaponData, nullptr);
    EXPECT_EQ(e->cockpitName, "");
}

TEST(HXEntityObject, AftbFormsAddToTheEntitysOwnMesh)
{
    // The APPR inside the OBJT's AFTB form carries two vertices. These are appended after the
    // entity's own single vertex, for three in all. Index 1 is the first AFTB vertex, (1, 2, 3),
    // which reads back as (2, 3, 1) because the axes are turned.
    const Bytes appr = IffWriter().form("AFTB", IffWriter().chunk("VERT", vert({{1, 2, 3}, {4, 5, 6}}))).take();
    IffWriter objt;
    objt.form("AFTB", IffWriter().form("APPR", appr).chunk("EXTE", "x"));
    const auto e = parseFile(realFile(polyAppr(IffWriter().chunk("VERT", vert({{7, 8, 9}})).take()), objt.take()));
    EXPECT_EQ(e->kind, 5u);
    ASSERT_EQ(e->vertices.size(), 3u);
    EXPECT_EQ(e->vertices[1], Vector3(2.0f, 3.0f, 1.0f));
}

// ---- Object chunks --------------------------------------------------------------

struct ChunkCase {
    const char* what;
    const char* form;
    IffWriter body;
    std::function<void(const HXEntity&)> check;
};

TEST(HXEntityObject, ObjectChunksFillTheirFields)
{
    std::vector<ChunkCase> cases;
    cases.push_back({"TRGT: its byte; empty changes nothing", "GRND",
                     IffWriter().chunk("TRGT", Bytes{7}).chunk("TRGT", Bytes{}),
                     [](const HXEntity& e) { EXPECT_EQ(e.targetByte, 7); }});
    // Only the first three of the four bytes are kept: bytes[0] is 9 and bytes[2] is 7. The later
    // two-byte SIGN is too short and changes nothing.
    cases.push_back({"SIGN: three bytes; two change nothing", "ORNT",
                     IffWriter().chunk("SIGN", Bytes{9, 8, 7, 6}).chunk("SIGN", Bytes{1, 1}),
                     [](const HXEntity& e) {
                         ASSERT_NE(e.signature, nullptr);
                         EXPECT_EQ(e.signature->bytes[0], 9);
                         EXPECT_EQ(e.signature->bytes[2], 7);
                     }});
    // jinf builds the chunk so that the byte the parser reads, at offset 5, holds the given value.
    cases.push_back({"JINF: the byte at offset 5", "JETP", IffWriter().chunk("JINF", jinf(4)),
                     [](const HXEntity& e) { EXPECT_EQ(e.jetInfoByte, 4); }});
    // The LAND value 70000 does not fit in 16 bits, so landing.value is read from a wider field.
    // Its expected value of 70000 proves that. The 7-byte TOFF and 9-byte LAND that follow are too
    // short and change nothing.
    cases.push_back({"TOFF and LAND; shorter ones change nothing", "JETP",
                     IffWriter()
                         .chunk("TOFF", toff(1, -2, 3, 4))
                         .chunk("LAND", land(-5, 70000, 7, 8))
                         .chunk("TOFF", Bytes(7, 1))
                         .chunk("LAND", Bytes(9, 1)),
                     [](const HXEntity& e) {
                         EXPECT_EQ(std::vector<int16_t>(e.takeoff, e.takeoff + 4), (std::vector<int16_t>{1, -2, 3, 4}));
                         EXPECT_EQ(e.landing.speed, -5);
                         EXPECT_EQ(e.landing.value, 70000u);
                         EXPECT_EQ(e.landing.aim, 7);
                         EXPECT_EQ(e.landing.steps, 8);
                     }});
    // ckpt puts "f-14ck" in the third field, and the parser upper-cases it to F-14CK. The later
    // 25-byte chunk of 'A' is rejected, so the name is not overwritten.
    cases.push_back({"CKPT: the third field upper-cased; 25 bytes change nothing", "JETP",
                     IffWriter().chunk("CKPT", ckpt("f-14ck")).chunk("CKPT", Bytes(25, 'A')),
                     [](const HXEntity& e) { EXPECT_EQ(e.cockpitName, "F-14CK"); }});
    // Both the one-byte and the two-byte DAMG take hit points from the first byte. The second
    // chunk sets 45 over the 30, and its second byte, 99, is not used.
    cases.push_back({"DAMG of one or two bytes: hit points from the first", "GRND",
                     IffWriter().chunk("DAMG", Bytes{30}).chunk("DAMG", Bytes{45, 99}),
                     [](const HXEntity& e) { EXPECT_EQ(e.hitPoints, 45); }});
    // A one-byte DAMG sets hit points. The DAMG form and the longer DAMG chunk both hold SYSM
    // tables, and neither touches hit points, which stay 12. The entries merge into a map keyed by
    // the third string, then the second. The later table sets RWING/FLAPS from 5 to 6 and adds
    // FUSELAGE/GUN, while FUSELAGE/ENGINE 30 survives. The total is replaced by the last table's
    // 7. The stray one-byte item after the second SYSM is ignored.
    cases.push_back({"DAMG as a body of SYSM chunks: the table, hit points unchanged", "ORNT",
                     IffWriter()
                         .chunk("DAMG", Bytes{12})
                         .form("DAMG", damageTable({sysm(100, {{30, "ENGINE", "FUSELAGE"}, {5, "FLAPS", "RWING"}})}))
                         .chunk("DAMG", damageTable({sysm(7, {{6, "FLAPS", "RWING"}, {2, "GUN", "FUSELAGE"}}), Bytes{1}})),
                     [](const HXEntity& e) {
                         EXPECT_EQ(e.hitPoints, 12);
                         EXPECT_EQ(e.damageTotal, 7);
                         ASSERT_EQ(e.systemDamage.size(), 2u);
                         EXPECT_EQ(e.systemDamage.at("FUSELAGE").at("ENGINE"), 30);
                         EXPECT_EQ(e.systemDamage.at("FUSELAGE").at("GUN"), 2);
                         EXPECT_EQ(e.systemDamage.at("RWING").at("FLAPS"), 6);
                     }});
    // 17 bytes of 'Z' follow the one whole SYSM record. They are not a whole record, so the table
    // keeps just the one entry and the total 3.
    cases.push_back({"SYSM records stop at the last whole one", "SWPN",
                     IffWriter().form("DAMG", damageTable({[] {
                                          Bytes b = sysm(3, {{4, "A", "B"}});
                                          b.resize(b.size() + 17, 'Z');
                                          return b;
                                      }()})),
                     [](const HXEntity& e) {
                         EXPECT_EQ(e.damageTotal, 3);
                         ASSERT_EQ(e.systemDamage.size(), 1u);
                         EXPECT_EQ(e.systemDamage.at("B").size(), 1u);
                     }});
    // Every row runs on its own parse. Output is captured for each row, so a tag the sub-form does
    // not know would show up as "not handled" and fail the row.
    for (const ChunkCase& c : cases) {
        SCOPED_TRACE(c.what);
        OutputCapture out;
        const auto e = parseSubForm(c.form, c.body);
        out.stop();
        c.check(*e);
        EXPECT_EQ(out.out().find("not handled"), std::string::npos) << out.out();
    }
}

// These chunks have no minimum length, so they are read even when short. JINF has only 3 bytes, so
// the byte at offset 5 is missing and reads as 0, replacing the default 2. The empty DAMG likewise
// sets hit points to 0. Each missing read is reported by the byte stream.
TEST(HXEntityObject, ChunksWithoutMinimumReadMissingBytesAsZero)
{
    OutputCapture out;
    const auto e = parseSubForm("JETP", IffWriter().chunk("JINF", Bytes{1, 2, 3}).chunk("DAMG", Bytes{}));
    out.stop();
    EXPECT_EQ(e->jetInfoByte, 0);
    EXPECT_EQ(e->hitPoints, 0);
    EXPECT_NE(out.out().find("ByteStream: Attempt to read"), std::string::npos);
}

// ---- Flight-model and weapon chunks ----------------------------------------------

TEST(HXEntityObject, DynamicsChunks)
{
    std::vector<ChunkCase> cases;
    // Wraps a body in a DYNM form, since the flight-model chunks in these cases are read only
    // inside one.
    auto dynamics = [](const IffWriter& body) { return IffWriter().form("DYNM", body); };
    // The first four bytes are a little-endian int32: 0x00002710 is 10000. The next two bytes are
    // each divided by 256: 0x80 gives 0.5 and 0x40 gives 0.25. Six bytes hold no limit, so
    // thrustCurveLimit stays 0.
    cases.push_back({"THRS of 6 bytes", "JETP", dynamics(IffWriter().chunk("THRS", Bytes{0x00, 0x10, 0x27, 0x00, 0x80, 0x40})),
                     [](const HXEntity& e) {
                         EXPECT_EQ(e.thrust_max_n, 10000);
                         EXPECT_EQ(e.thrustCurveA, 0.5f);
                         EXPECT_EQ(e.thrustCurveB, 0.25f);
                         EXPECT_EQ(e.thrustCurveLimit, 0);
                     }});
    // The 7-byte form adds the limit as its seventh byte. The second, 8-byte chunk replaces the
    // first, giving thrust 20, curve A 2/256 and limit 100. The extra 77 is ignored.
    cases.push_back({"THRS of 7 and 8 bytes: the limit, not the eighth byte", "GRND",
                     dynamics(IffWriter().chunk("THRS", thrsShort(-5, 1, 255, 90)).chunk("THRS", [] {
                         Bytes b = thrsShort(20, 2, 3, 100);
                         b.push_back(77);
                         return b;
                     }())),
                     [](const HXEntity& e) {
                         EXPECT_EQ(e.thrust_max_n, 20);
                         EXPECT_EQ(e.thrustCurveA, 2.0f / 256.0f);
                         EXPECT_EQ(e.thrustCurveLimit, 100);
                     }});
    // The short form sets A to 64/256 = 0.25 and the limit to 5. The 19-byte long form then sets
    // only thrust, as 1000 × 15 = 15000, and leaves A and the limit alone. A 10-byte chunk matches
    // neither form and is skipped.
    cases.push_back({"THRS of 19 bytes multiplies by 15; of 10 bytes changes nothing", "JETP",
                     dynamics(IffWriter().chunk("THRS", thrsShort(1, 64, 64, 5)).chunk("THRS", thrsLong(1000)).chunk("THRS", Bytes(10, 9))),
                     [](const HXEntity& e) {
                         EXPECT_EQ(e.thrust_max_n, 15000);
                         EXPECT_EQ(e.thrustCurveA, 0.25f);
                         EXPECT_EQ(e.thrustCurveLimit, 5);
                     }});
    // A 20-byte chunk is also treated as the long form: -2 × 15 gives -30.
    cases.push_back({"THRS of 20 bytes is the long form too", "JETP",
                     dynamics(IffWriter().chunk("THRS", [] {
                         Bytes b = thrsLong(-2);
                         b.push_back(1);
                         return b;
                     }())),
                     [](const HXEntity& e) { EXPECT_EQ(e.thrust_max_n, -30); }});
    // Two bytes give only the little-endian 16-bit value 0x0100 = 256. Parasite drag keeps its
    // default of 1.
    cases.push_back({"ATMO of 2 bytes: the value only", "JETP", dynamics(IffWriter().chunk("ATMO", Bytes{0x00, 0x01})),
                     [](const HXEntity& e) {
                         EXPECT_EQ(e.atmosphereValue, 256u);
                         EXPECT_EQ(e.parasite_drag, 1.0f);
                     }});
    // From four bytes, the first two give the value 0x0280. The whole four are also read as a 24.8
    // number: the integer part is 2 and the fraction byte 0x80 adds 128/255, which is the expected
    // 2 + 128/255.
    cases.push_back({"ATMO of 4 bytes: the same bytes again as 24.8", "JETP",
                     dynamics(IffWriter().chunk("ATMO", Bytes{0x80, 0x02, 0x00, 0x00})),
                     [](const HXEntity& e) {
                         EXPECT_EQ(e.atmosphereValue, 0x0280u);
                         EXPECT_FLOAT_EQ(e.parasite_drag, 2.0f + 128.0f / 255.0f);
                     }});
    // A DYNM chunk inside the DYNM form is read only when it is exactly 4 bytes. 0x000003E8 gives
    // mass 1000, and the later 5-byte chunk is skipped.
    cases.push_back({"DYNM chunk of exactly 4 bytes; 5 bytes change nothing", "GRND",
                     dynamics(IffWriter().chunk("DYNM", Bytes{0x00, 0xE8, 0x03, 0x00}).chunk("DYNM", Bytes{0, 1, 2, 3, 4})),
                     [](const HXEntity& e) { EXPECT_EQ(e.mass, 1000); }});
    // STBL's first raw value, 0x0380, gives 3 + 128/255. A GRAV chunk sets hasGravity even when
    // empty, and ORDY is accepted without output.
    cases.push_back({"STBL, an empty GRAV, ORDY ignored", "JETP",
                     dynamics(IffWriter().chunk("STBL", vertRaw({{0x0380, 0, 0}})).chunk("GRAV", Bytes{}).chunk("ORDY", "x")),
                     [](const HXEntity& e) {
                         EXPECT_FLOAT_EQ(e.stability_gain, 3.0f + 128.0f / 255.0f);
                         EXPECT_TRUE(e.hasGravity);
                     }});
    // One byte short of the 73-byte flight-model layout written field by field below, so no record
    // is made.
    cases.push_back({"JDYN of 72 bytes is not read", "JETP", dynamics(IffWriter().chunk("JDYN", Bytes(72, 1))),
                     [](const HXEntity& e) { EXPECT_EQ(e.jetDynamics, nullptr); }});
    // Under a weapon form, DYNM still sets mass and MISS fills the missile record. Missing
    // trailing fields read as 0 in that record. ATMO and GRAV are accepted but not read here, so
    // atmosphereValue stays 0 and hasGravity stays false, unlike under JETP.
    cases.push_back({"weapon dynamics: DYNM and MISS; ATMO, GRAV, AGRV ignored", "MISS",
                     dynamics(IffWriter()
                                  .chunk("DYNM", dynm(85))
                                  .chunk("MISS", missData(-900, 40))
                                  .chunk("ATMO", Bytes{1, 1, 1, 1})
                                  .chunk("GRAV", Bytes{})
                                  .chunk("AGRV", "x")),
                     [](const HXEntity& e) {
                         EXPECT_EQ(e.mass, 85);
                         ASSERT_NE(e.missileData, nullptr);
                         EXPECT_EQ(e.missileData->firstValue, -900);
                         EXPECT_EQ(e.missileData->secondValue, 40);
                         EXPECT_EQ(e.missileData->thirdValue, 0);
                         EXPECT_EQ(e.atmosphereValue, 0u);
                         EXPECT_FALSE(e.hasGravity);
                     }});
    // These rows expect no output at all, which is stricter than the "not handled" check above: no
    // short-read report either.
    for (const ChunkCase& c : cases) {
        SCOPED_TRACE(c.what);
        OutputCapture out;
        const auto e = parseSubForm(c.form, c.body);
        out.stop();
        c.check(*e);
        EXPECT_EQ(out.out(), "");
    }
}

TEST(HXEntityObject, FlightModelRecordFieldByField)
{
    // Written field by field, with each offset checked as it is reached.
    ByteWriter w;
    // Checks that the writer has reached the expected offset before the next field is written. The
    // comma runs the check first on each line, so a miscounted field fails at the point where it
    // goes wrong.
    auto at = [&](size_t offset) { EXPECT_EQ(w.size(), offset); };
    // 1000 × 256 + 128 is 1000.5 in 24.8 form. addedMass keeps only the integer 1000.
    at(0), w.i32le(1000 * 256 + 128);
    at(4);
    // Five 24.8 values from 1.5 to 5.5. As the expectations show, each is read back as its integer
    // part plus the fraction byte over 255, so 1.5 becomes 1 + 128/255.
    for (int i = 0; i < 5; ++i) w.i32le(fixed24_8(1.5 + i));
    at(24), w.i32le(fixed24_8(-30.0));
    at(28), w.i32le(fixed24_8(40.0));
    at(32), w.u8(15).u8(2).u8(5);
    at(35), w.i32le(fixed24_8(6.0)).i32le(fixed24_8(7.0));
    at(43), w.u8(43).u8(44).u8(45);
    at(46), w.i32le(fixed24_8(46.0));
    at(50), w.i32le(fixed24_8(0.5));
    at(54), w.i32le(fixed24_8(54.0));
    at(58), w.u8(58).u8(59).u8(60);
    at(61), w.i16le(600).i16le(-150).i16le(350);
    at(67), w.i32le(fixed24_8(15000.0));
    at(71), w.u8(71).u8(72);
    at(73), w.u8(0xEE);  // a longer chunk is read as well
    // The JDYN chunk must sit inside a DYNM form within JETP to be read.
    const auto e = parseSubForm("JETP", IffWriter().form("DYNM", IffWriter().chunk("JDYN", w.data())));
    ASSERT_NE(e->jetDynamics, nullptr);
    const JetDynamics& d = *e->jetDynamics;
    EXPECT_EQ(d.addedMass, 1000u) << "the fraction is dropped";
    EXPECT_FLOAT_EQ(d.fixedA[0], 1.0f + 128.0f / 255.0f);
    EXPECT_FLOAT_EQ(d.fixedA[4], 5.0f + 128.0f / 255.0f);
    EXPECT_FLOAT_EQ(d.rate_limit_dps, -30.0f);
    EXPECT_FLOAT_EQ(d.max_turn_rate_dps, 40.0f);
    EXPECT_EQ(d.stall_alpha_deg, 15);
    EXPECT_EQ(d.wing_incidence_deg, 2);
    EXPECT_EQ(d.flap_lift_increment_deg, 5);
    EXPECT_FLOAT_EQ(d.fixedB[0], 6.0f);
    EXPECT_FLOAT_EQ(d.fixedB[1], 7.0f);
    EXPECT_EQ(d.byte43, 43);
    EXPECT_EQ(d.pitch_rate_limit_dps, 44);
    EXPECT_EQ(d.byte45, 45);
    EXPECT_FLOAT_EQ(d.fixed46, 46.0f);
    EXPECT_FLOAT_EQ(d.induced_drag_k, 128.0f / 255.0f);
    EXPECT_FLOAT_EQ(d.lift_gain, 54.0f);
    EXPECT_EQ(d.pitch_stick_gain, 58);
    EXPECT_EQ(d.yaw_authority, 59);
    EXPECT_EQ(d.pitch_load_gain, 60);
    EXPECT_EQ(d.words[0], 600);
    EXPECT_EQ(d.words[1], -150);
    EXPECT_EQ(d.words[2], 350);
    EXPECT_FLOAT_EQ(d.fixed67, 15000.0f);
    EXPECT_EQ(d.tailBytes[0], 71);
    EXPECT_EQ(d.tailBytes[1], 72);
}

TEST(HXEntityObject, WeaponDataFieldByField)
{
    // Builds the 22-byte weapon record once; all four weapon forms must read it the same way.
    ByteWriter w;
    auto at = [&](size_t offset) { EXPECT_EQ(w.size(), offset); };
    at(0), w.i16le(-80);
    at(2), w.i16le(20);
    at(4), w.u8(3).u8(7).u8(2).u8(1).u8(4);
    at(9), w.i32le(9000);
    at(13), w.u8(13);
    at(14), w.i32le(-12000);
    // 512 at offset 18 comes back divided by 256, giving 2.0.
    at(18), w.i32le(512);
    at(22);
    for (const char* form : {"MISS", "BOMB", "TRCR", "PODR"}) {
        SCOPED_TRACE(form);
        const auto e = parseSubForm(form, IffWriter().chunk("WDAT", w.data()));
        ASSERT_NE(e->weaponData, nullptr);
        const WdatRecord& d = *e->weaponData;
        EXPECT_EQ(d.damage, -80);
        EXPECT_EQ(d.word2, 20);
        EXPECT_EQ(d.releaseClass, 3);
        EXPECT_EQ(d.weaponId, 7);
        EXPECT_EQ(d.decoyKind, 2);
        EXPECT_EQ(d.byte7, 1);
        EXPECT_EQ(d.seekerKind, 4);
        EXPECT_EQ(d.long9, 9000);
        EXPECT_EQ(d.byte13, 13);
        EXPECT_EQ(d.range, -12000);
        EXPECT_EQ(d.scaled18, 2.0f);
    }
    // No minimum: a short chunk still makes a record, with zeros where bytes lack.
    OutputCapture out;
    // Only three bytes: damage reads 5 from the first two. word2 needs bytes 2 and 3 but only the
    // 9 is there, so the whole field reads 0, not 9, and range past the end is 0 too.
    const auto e = parseSubForm("MISS", IffWriter().chunk("WDAT", Bytes{5, 0, 9}));
    out.stop();
    ASSERT_NE(e->weaponData, nullptr);
    EXPECT_EQ(e->weaponData->damage, 5);
    EXPECT_EQ(e->weaponData->word2, 0);
    EXPECT_EQ(e->weaponData->range, 0);
    EXPECT_NE(out.out().find("ByteStream"), std::string::npos);
}

TEST(HXEntityObject, BombDataHardpointsAndWeaponCounts)
{
    OutputCapture out;
    // The short chunk has its first byte, so bombDataByte is 9. It lacks the bytes of the value,
    // which reads as 0.
    const auto bomb = parseSubForm("BOMB", IffWriter().chunk("DATA", bombData(6, -300)));
    const auto shortBomb = parseSubForm("BOMB", IffWriter().chunk("DATA", Bytes{9, 1, 1}));
    out.stop();
    EXPECT_EQ(bomb->bombDataByte, 6);
    EXPECT_EQ(bomb->bombDataValue, -300);
    EXPECT_EQ(shortBomb->bombDataByte, 9);
    EXPECT_EQ(shortBomb->bombDataValue, 0);

    // An empty archive is mounted so the weapon named GUN cannot be found. Its record is still
    // kept, with a null entity.
    TempDir empty;
    mountObjectArchive(empty, TreWriter());
    // Twelve zero bytes trail the two whole hardpoint records. They are not a whole record and are
    // dropped, leaving two.
    Bytes points = hpts({{3, 10, 20, 30}, {4, -1, -2, -3}});
    points.resize(points.size() + 12, 0);  // not a whole record
    // WPNS holds one record: 0xFFFF read as a signed count of -1, then "GUN" in an 8-byte name
    // field. INFO and DCOY sit alongside in the WEAP form.
    const auto jet = parseSubForm("JETP", IffWriter().form("WEAP", IffWriter()
                                                                     .chunk("HPTS", points)
                                                                     .chunk("WPNS", ByteWriter().u16le(0xFFFF).fixed("GUN", 8).u8(1).take())
                                                                     .chunk("INFO", "x")
                                                                     .chunk("DCOY", "y")));
    ASSERT_EQ(jet->hardpoints.size(), 2u);
    EXPECT_EQ(jet->hardpoints[0]->id, 3);
    // Each offset is stored with its second and third values swapped: (10, 20, 30) becomes (10,
    // 30, 20), and the second hardpoint's offset[1] is its third written value, -3.
    EXPECT_EQ(std::vector<int32_t>(jet->hardpoints[0]->offset, jet->hardpoints[0]->offset + 3),
              (std::vector<int32_t>{10, 30, 20}));
    EXPECT_EQ(jet->hardpoints[1]->offset[1], -3);
    ASSERT_EQ(jet->weapons.size(), 1u);
    EXPECT_EQ(jet->weapons[0]->count, -1);
    EXPECT_EQ(jet->weapons[0]->name, "GUN");
    EXPECT_EQ(jet->weapons[0]->entity, nullptr);
}

// ---- Named objects ----------------------------------------------------------------

TEST(HXEntityObject, NamedObjectsAreLookedUpUpperCasedInTheObjectsFolder)
{
    // BOOM is found although the EXPL chunk names "boom": the lookup upper-cases the name. The
    // explosion record keeps the name as written, while the loaded entity's name is the full
    // upper-case path.
    MountedData files(TreWriter()
                          .file(objectPath("F-16"), plainObject(16))
                          .file(objectPath("BOOM"), plainObject(2))
                          .file(objectPath("WRECK"), plainObject(3)));
    OutputCapture out;
    const auto e = parseSubForm("GRND", IffWriter()
                                            .chunk("EXPL", expl("boom", -4, 9))
                                            .chunk("DEST", name8("F-16")));
    out.stop();
    EXPECT_EQ(out.out(), "");
    ASSERT_NE(e->explosion, nullptr);
    EXPECT_EQ(e->explosion->name, "boom") << "the record keeps the name as stored";
    EXPECT_EQ(e->explosion->valueA, -4);
    EXPECT_EQ(e->explosion->valueB, 9);
    ASSERT_NE(e->explosion->entity, nullptr);
    EXPECT_EQ(e->explosion->entity->name, objectPath("BOOM"));
    ASSERT_EQ(e->explosion->entity->vertices.size(), 1u);
    EXPECT_EQ(e->destroyedPath, "..\\..\\DATA\\OBJECTS\\F-16.IFF");
    ASSERT_NE(e->destroyed, nullptr);
    // The destroyed entity is the F-16 file, recognised by its vertex marker 16.
    EXPECT_EQ(e->destroyed->vertices[0].z, 16.0f);
}

TEST(HXEntityObject, MissingNamedObjectsAreSilent)
{
    // Only WRECK exists. The first DEST loads it, then a second DEST naming the absent GONE
    // replaces both the path and the entity. The outcome of an absent file differs by field: the
    // explosion gets an empty entity, while the destroyed state and the site weapon get null.
    MountedData files(TreWriter().file(objectPath("WRECK"), plainObject(3)));
    OutputCapture out;
    const auto e = parseSubForm("SWPN", IffWriter()
                                            .chunk("DEST", dest("WRECK"))
                                            .chunk("EXPL", expl("NOBOOM"))
                                            .chunk("DEST", dest("GONE"))
                                            .chunk("DATA", swpnData(12, "nosam")));
    out.stop();
    EXPECT_EQ(out.out(), "");
    ASSERT_NE(e->explosion, nullptr);
    ASSERT_NE(e->explosion->entity, nullptr) << "an empty entity stands for the missing file";
    EXPECT_TRUE(e->explosion->entity->vertices.empty());
    EXPECT_EQ(e->destroyedPath, objectPath("GONE")) << "a later DEST replaces both fields";
    EXPECT_EQ(e->destroyed, nullptr);
    ASSERT_NE(e->swpnData, nullptr);
    EXPECT_EQ(e->swpnData->path, objectPath("NOSAM"));
    EXPECT_EQ(e->swpnData->entity, nullptr);
}

TEST(HXEntityObject, ADestroyedStateNamingItsOwnFileIsNotRead)
{
    MountedData files(TreWriter().file(objectPath("SELF"), plainObject()));
    // A GRND whose DEST names the file itself. The file exists in the archive, so only the name
    // check stops it from loading.
    const Bytes self = realFile({}, IffWriter().form("GRND", IffWriter().chunk("DEST", dest("SELF"))).take());
    const auto e = parseFile(self, objectPath("SELF"));
    EXPECT_EQ(e->destroyedPath, objectPath("SELF"));
    EXPECT_EQ(e->destroyed, nullptr);
}

TEST(HXEntityObject, ChildrenOfWholeRecordsWhoseFilesExist)
{
    MountedData files(TreWriter().file(objectPath("PILOT"), plainObject(5)));
    // The first CHLD is cut to 31 bytes, which is not enough for one record, so it adds nothing.
    // The second holds two records: MISSING has no file and is dropped entirely rather than kept
    // empty. "pilot" is upper-cased to PILOT and loaded.
    const Bytes two = chld({{"MISSING", 1, 2, 3, 10}, {"pilot", 250, 500, 750, 20}});
    const auto e = parseSubForm("JETP", IffWriter()
                                            .chunk("CHLD", Bytes(two.begin(), two.begin() + 31))
                                            .chunk("CHLD", two));
    ASSERT_EQ(e->children.size(), 1u);
    const ChildObject& child = *e->children[0];
    EXPECT_EQ(child.path, objectPath("PILOT"));
    // Children swap the second and third offset values as hardpoints do: (250, 500, 750) becomes
    // (250, 750, 500).
    EXPECT_EQ(std::vector<int32_t>(child.offset, child.offset + 3), (std::vector<int32_t>{250, 750, 500}));
    EXPECT_EQ(child.extraBytes[0], 20);
    EXPECT_EQ(child.extraBytes[11], 31);
    ASSERT_NE(child.entity, nullptr);
    EXPECT_EQ(child.entity->vertices[0].z, 5.0f);
}

TEST(HXEntityObject, PodAndSiteWeaponsAreLoadedByName)
{
    MountedData files(TreWriter()
                          .file(objectPath("ROCKET"), realFile({}, missileObjt("NONE")))
                          .file(objectPath("SAM"), realFile({}, missileObjt("NONE"))));
    // Each DATA chunk appends one weapon, so there are two. "rocket" is upper-cased and loads a
    // missile file of kind 6. NONE names no file, so its entity is null.
    const auto pod = parseSubForm("PODR", IffWriter().chunk("DATA", podData("rocket", 19)).chunk("DATA", podData("NONE", 2)));
    ASSERT_EQ(pod->weapons.size(), 2u);
    EXPECT_EQ(pod->weapons[0]->name, "ROCKET");
    EXPECT_EQ(pod->weapons[0]->count, 19);
    ASSERT_NE(pod->weapons[0]->entity, nullptr);
    EXPECT_EQ(pod->weapons[0]->entity->kind, 6u);
    EXPECT_EQ(pod->weapons[1]->entity, nullptr);

    // A SWPN DATA chunk fills the site record and loads the upper-cased weapon file. The expected
    // numbers come from the swpnData helper, and the damage of 80 comes from the missile file
    // missileObjt builds.
    const auto site = parseSubForm("SWPN", IffWriter().chunk("DATA", swpnData(48, "sam")));
    ASSERT_NE(site->swpnData, nullptr);
    const SwpnData& d = *site->swpnData;
    EXPECT_EQ(d.rounds, 48);
    EXPECT_EQ(d.long4, 4000);
    EXPECT_EQ(d.long8, 8000);
    EXPECT_EQ(d.word12, 12);
    EXPECT_EQ(d.word14, 14);
    EXPECT_EQ(d.word16, -16);
    EXPECT_EQ(d.byte18, 18);
    EXPECT_EQ(d.word19, 19);
    EXPECT_EQ(d.long29, -29);
    EXPECT_EQ(d.path, objectPath("SAM"));
    ASSERT_NE(d.entity, nullptr);
    ASSERT_NE(d.entity->weaponData, nullptr);
    EXPECT_EQ(d.entity->weaponData->damage, 80);
}

TEST(HXEntityObject, FilesNamingEachOtherInACircleEnd)
{
    // A's explosion is B, whose explosion is A; A's child is A itself; C's weapon is C.
    const Bytes a = realFile(polyAppr(IffWriter().chunk("VERT", vert({{1, 0, 0}})).take()),
                             IffWriter().form("JETP", IffWriter().chunk("EXPL", expl("B")).chunk("CHLD", chld({{"A"}}))).take());
    const Bytes b = realFile(polyAppr(IffWriter().chunk("VERT", vert({{2, 0, 0}})).take()),
                             IffWriter().form("GRND", IffWriter().chunk("EXPL", expl("A")).chunk("DEST", dest("A"))).take());
    const Bytes c = realFile({}, IffWriter().form("JETP", IffWriter().form("WEAP", IffWriter().chunk("WPNS", wpns({{1, "C"}})))).take());
    MountedData files(TreWriter().file(objectPath("A"), a).file(objectPath("B"), b).file(objectPath("C"), c));

    const auto e = parseFile(a, objectPath("A"));
    ASSERT_NE(e->explosion, nullptr);
    const HXEntity& fromB = *e->explosion->entity;
    EXPECT_EQ(fromB.vertices.size(), 1u);
    ASSERT_NE(fromB.explosion, nullptr);
    // B's explosion points at A, which is still being parsed, so it gets an empty entity. B's DEST
    // of A is likewise not loaded, though its path is kept.
    EXPECT_TRUE(fromB.explosion->entity->vertices.empty()) << "A is being read: B's reference to it stays empty";
    EXPECT_EQ(fromB.destroyed, nullptr);
    EXPECT_EQ(fromB.destroyedPath, objectPath("A"));
    // A's child is A itself. It is not loaded and no child record remains.
    EXPECT_TRUE(e->children.empty());

    const auto weaponOfItself = parseFile(c, objectPath("C"));
    ASSERT_EQ(weaponOfItself->weapons.size(), 1u);
    EXPECT_EQ(weaponOfItself->weapons[0]->entity, nullptr);
}

TEST(HXEntityObject, ALongChainOfNamedFilesStopsAtTheDepthLimit)
{
    // L0 names L1, which names L2, ... up to L29: far deeper than is read.
    TreWriter tre;
    // Builds a chain of 30 files where each L file's DEST names the next one. The top file names
    // L0.
    for (int i = 0; i < 30; ++i) {
        const Bytes file = realFile({}, IffWriter().form("GRND", IffWriter().chunk("DEST", dest("L" + std::to_string(i + 1)))).take());
        tre.file(objectPath("L" + std::to_string(i)), file);
    }
    MountedData files(tre);
    const Bytes top = realFile({}, IffWriter().form("GRND", IffWriter().chunk("DEST", dest("L0"))).take());
    const auto e = parseFile(top, "TOP.IFF");
    size_t depth = 1;
    // Counts the top entity plus each destroyed link that was loaded. Loading stops once the chain
    // reaches kMaxNamedDepth entities.
    for (const HXEntity* at = e.get(); at->destroyed; at = at->destroyed.get()) ++depth;
    EXPECT_EQ(depth, HXEntity::kMaxNamedDepth);
}

// ---- Whole aircraft and loadouts --------------------------------------------------

namespace {

// "aim9" is lower-case to check the upper-casing of weapon names, and NOSUCH has no file, so its
// entity must stay null.
const std::vector<Weapon> kWeapons = {{2, "aim9"}, {4, "MK82"}, {1, "NOSUCH"}};

// Returns a new mounted archive, which the caller owns; both aircraft tests hold it in a
// unique_ptr for the whole test. The two explosion files are EXPL forms, so anything loading them
// gets kind 9.
MountedData* aircraftFiles()
{
    return new MountedData(TreWriter()
                               .file(objectPath("AIM9"), realFile({}, missileObjt("SMALLEXP")))
                               .file(objectPath("MK82"), realFile({}, IffWriter().form("BOMB", IffWriter().chunk("WDAT", wdat(300, 9, 0, 0)).chunk("DATA", bombData(1, 2))).take()))
                               .file(objectPath("SMALLEXP"), realFile({}, IffWriter().form("EXPL", IffWriter()).take()))
                               .file(objectPath("BIGEXP"), realFile({}, IffWriter().form("EXPL", IffWriter()).take()))
                               .file(objectPath("F16D"), plainObject(4))
                               .file(objectPath("CANOPY"), plainObject(6)));
}

} // namespace

TEST(HXEntityObject, ASyntheticAircraftLoadsWithEveryNamedObject)
{
    std::unique_ptr<MountedData> files(aircraftFiles());
    OutputCapture out;
    // "bigexp" is lower-case, yet the explosion loads BIGEXP. The numeric expectations below are
    // the values the aircraftObjt fixture writes into each chunk.
    const auto e = parseFile(realFile(polyAppr(planformPoly()), aircraftObjt("bigexp", "F16D", "CANOPY", kWeapons)),
                             objectPath("F16"));
    out.stop();
    EXPECT_EQ(out.out(), "");
    EXPECT_EQ(e->kind, 2u);
    ASSERT_NE(e->explosion, nullptr);
    EXPECT_EQ(e->explosion->entity->kind, 9u);
    EXPECT_EQ(e->explosion->entity->name, objectPath("BIGEXP"));
    ASSERT_NE(e->destroyed, nullptr);
    EXPECT_EQ(e->destroyed->vertices[0].z, 4.0f);
    ASSERT_EQ(e->children.size(), 1u);
    EXPECT_EQ(e->children[0]->entity->vertices[0].z, 6.0f);

    ASSERT_EQ(e->weapons.size(), 3u);
    EXPECT_EQ(e->weapons[0]->name, "AIM9");
    EXPECT_EQ(e->weapons[0]->count, 2);
    ASSERT_NE(e->weapons[0]->entity, nullptr);
    EXPECT_EQ(e->weapons[0]->entity->kind, 6u);
    EXPECT_EQ(e->weapons[0]->entity->weaponData->range, 12000);
    // AIM9's own explosion, SMALLEXP, is loaded as well, one level further down.
    EXPECT_EQ(e->weapons[0]->entity->explosion->entity->kind, 9u) << "named objects of named objects are read too";
    EXPECT_EQ(e->weapons[1]->entity->kind, 7u);
    EXPECT_EQ(e->weapons[1]->entity->bombDataValue, 2);
    EXPECT_EQ(e->weapons[2]->entity, nullptr);
    ASSERT_EQ(e->hardpoints.size(), 2u);
    EXPECT_EQ(e->hardpoints[1]->offset[0], -250);

    EXPECT_EQ(e->mass, 9000);
    EXPECT_EQ(e->thrust_max_n, 50000);
    EXPECT_EQ(e->thrustCurveLimit, 110);
    ASSERT_NE(e->jetDynamics, nullptr);
    EXPECT_EQ(e->jetDynamics->addedMass, 1001u);
    EXPECT_FLOAT_EQ(e->planformArea, 2.0f) << "the flight-model record brings the planform area";
    EXPECT_EQ(e->hitPoints, 40);
    EXPECT_EQ(e->systemDamage.at("FUSELAGE").at("ENGINE"), 30);
    EXPECT_EQ(e->damageTotal, 100);
    EXPECT_EQ(e->jetInfoByte, 3);
    EXPECT_EQ(e->targetByte, 1);
    EXPECT_EQ(e->signature->bytes[1], 2);
    EXPECT_EQ(e->takeoff[1], 160);
    EXPECT_EQ(e->landing.steps, 21);
    EXPECT_EQ(e->cockpitName, "F16CKPT");
}

TEST(HXEntityObject, ALoadoutReplacesWeaponsAndAppendsHardpoints)
{
    std::unique_ptr<MountedData> files(aircraftFiles());
    const auto e = parseFile(realFile(polyAppr(planformPoly()), aircraftObjt("BIGEXP", "F16D", "CANOPY", kWeapons)),
                             objectPath("F16"));
    // The bounding box and planform area are saved so that, after the loadout is read, the test
    // can show its VERT chunk changed neither.
    const BoundingBox box = e->boundingBox();
    const float area = e->planformArea;

    // A loadout file is a WEAP form plus a top-level VERT. Parsing the whole buffer as a JETP body
    // reads the WEAP and reports VERT as not handled.
    const Bytes loadout = IffWriter()
                              .form("WEAP", IffWriter()
                                                .chunk("WPNS", wpns({{6, "mk82"}}))
                                                .chunk("HPTS", hpts({{9, 1, 2, 3}}))
                                                .form("DAMG", damageTable({sysm(5, {{9, "GUN", "NOSE"}})})))
                              .chunk("VERT", vert({{100, 100, 100}}))
                              .take();
    // Kind and weapons are reset first, so the results after the call reflect only the loadout.
    // Kind must be set back to 2 by parseJetpForm, and the single weapon is the loadout's MK82.
    e->kind = 0;
    e->weapons.clear();
    OutputCapture out;
    e->parseJetpForm(IffChunk::whole(loadout.data(), loadout.size()));
    out.stop();
    EXPECT_EQ(out.out(), "VERT not handled\n") << "the file's top level is read with the aircraft's vocabulary";
    EXPECT_EQ(e->kind, 2u);
    ASSERT_EQ(e->weapons.size(), 1u);
    EXPECT_EQ(e->weapons[0]->name, "MK82");
    EXPECT_EQ(e->weapons[0]->count, 6);
    ASSERT_NE(e->weapons[0]->entity, nullptr);
    // Hardpoints are added to the aircraft's two rather than replacing them, giving three, with
    // the new one, id 9, last.
    ASSERT_EQ(e->hardpoints.size(), 3u);
    EXPECT_EQ(e->hardpoints[2]->id, 9);
    // The loadout's damage table merges into the existing map. NOSE/GUN is added and
    // FUSELAGE/ENGINE keeps its 30.
    EXPECT_EQ(e->systemDamage.at("NOSE").at("GUN"), 9);
    EXPECT_EQ(e->systemDamage.at("FUSELAGE").at("ENGINE"), 30);
    EXPECT_EQ(e->boundingBox().maxX, box.maxX);
    EXPECT_EQ(e->boundingBox().minZ, box.minZ);
    EXPECT_EQ(e->planformArea, area);
}

}  // namespace HXEntityObject_test
