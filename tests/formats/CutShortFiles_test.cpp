// Files that claim far more than they hold: every reader's time and memory
// follow the bytes a file holds, whatever sizes its FORMs claim, whether one
// FORM claims, many side by side do, or every FORM of a nesting does.
#include <gtest/gtest.h>

#include "data/IffSaxLexer.h"
#include "formats/HXEntity.h"
#include "formats/HXGameFlow.h"
#include "formats/HXMission.h"
#include "formats/HXObjViewer.h"
#include "formats/HXWorld.h"
#include "support/ByteWriter.h"
#include "support/IffWriter.h"
#include "support/ObjectWriter.h"
#include "support/OutputCapture.h"
#include "support/ThreadCpuTime.h"
#include "support/WorldWriter.h"

#include <chrono>
#include <functional>
#include <string>
#include <vector>

using namespace vftest;
using Bytes = std::vector<uint8_t>;
using Claim = IffWriter::Claim;

namespace {

// Every FORM that claims asks for the most the lexer pads a file to.
constexpr uint32_t kClaimed = static_cast<uint32_t>(IffSaxLexer::kMaxPaddedForm - 8);
constexpr int kRepeats = 256;

// Reads a file with one reader; gives how many records of the list under
// test it read.
using ReadFile = std::function<size_t(const Bytes&)>;

struct ReaderCase {
    const char* name;
    std::vector<std::string> types;  // FORM types from the top down; the last holds `leaf`
    Bytes leaf;
    ReadFile read;
    // What the file holds: the records read for one claiming FORM, and for
    // the repeated ones together.
    size_t once;
    size_t repeated;
};

size_t countOf(const std::string& text, const std::string& part)
{
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

ReadFile entity(std::function<size_t(const HXEntity&)> count)
{
    return [count](const Bytes& file) {
        OutputCapture quiet;
        HXEntity e;
        e.parse(file.data(), file.size(), "..\\..\\DATA\\OBJECTS\\CLAIMS.IFF");
        return count(e);
    };
}

ReadFile mission(std::function<size_t(const HXMission&)> count)
{
    return [count](const Bytes& file) {
        OutputCapture quiet;
        HXMission m;
        m.parse(file.data(), file.size());
        return count(m);
    };
}

ReadFile world(std::function<size_t(const HXWorld&)> count)
{
    return [count](const Bytes& file) {
        OutputCapture quiet;
        HXWorld w;
        w.parse(file.data(), file.size());
        return count(w);
    };
}

// A weapon record: a count, then an 8-byte name the archive does not hold.
Bytes weaponRecord()
{
    return ByteWriter().u16le(1).fixed("NOWEAPON", 8).take();
}

// A PAK whose size word gives the claimed SHAP body, and whose first entry
// starts far away: a directory of millions of entries when read over the
// padding, of one over the bytes held.
Bytes spriteArchive()
{
    return ByteWriter().u32le(kClaimed - 4).u32le(0x00FFFFF0).take();
}

std::vector<ReaderCase> readerCases()
{
    const std::vector<std::string> weap{"REAL", "OBJT", "JETP", "WEAP"};
    const std::vector<std::string> poly{"REAL", "APPR", "POLY"};
    const auto under = [](std::vector<std::string> path, std::vector<std::string> more) {
        path.insert(path.end(), more.begin(), more.end());
        return path;
    };
    const size_t r = kRepeats;
    CameraFields camera = CameraFields::named("C", "S");
    camera.parameters = {2560, -256};
    const Bytes program = compBody(CompHeader::named("P"), ByteWriter().u8(3).u8(16).take());
    Bytes scene(24, 0);
    scene.insert(scene.end(), {1, 0, 2, 0});

    return {
        {"weapons", under(weap, {"WPNS"}), weaponRecord(), entity([](const HXEntity& e) { return e.weapons.size(); }), 1, r},
        // Leaves of an odd length would be followed by a pad byte of the
        // file, the first byte of one more record: these are even.
        {"hardpoints", under(weap, {"HPTS"}), Bytes(26, 1), entity([](const HXEntity& e) { return e.hardpoints.size(); }), 2, 2 * r},
        // Children whose object is missing are not kept: the time is what counts.
        {"children", {"REAL", "OBJT", "JETP", "CHLD"}, Bytes(32, 0), entity([](const HXEntity& e) { return e.children.size(); }), 0, 0},
        {"systems", under(weap, {"DAMG", "SYSM"}), ByteWriter().u16le(7).u16le(3).fixed("GUN", 8).fixed("NOSE", 8).take(),
         entity([](const HXEntity& e) { return e.systemDamage.size(); }), 1, 1},
        {"vertices", under(poly, {"VERT"}), Bytes(12, 1), entity([](const HXEntity& e) { return e.vertices.size(); }), 1, r},
        // Attributes are kept per face id, and every record names face 5.
        {"attributes", under(poly, {"ATTR"}), Bytes{5, 0, 'T', 0, 0, 0, 0, 0, 0, 5, 0, 'T', 0, 0, 0, 0, 0, 0},
         entity([](const HXEntity& e) { return e.faceAttributes.size(); }), 1, 1},
        {"triangle faces", under(poly, {"TRIS", "FACE"}), Bytes(8, 1), entity([](const HXEntity& e) { return e.triangles.size(); }), 1, r},
        {"triangles", under(poly, {"TRIS", "VTRI"}), Bytes(8, 1), entity([](const HXEntity& e) { return e.triangles.size(); }), 1, r},
        {"uv records", under(poly, {"TRIS", "UVXY"}), Bytes(8, 1), entity([](const HXEntity& e) { return e.uvMaps.size(); }), 1, r},
        {"triangle maps", under(poly, {"TRIS", "MAPS"}), Bytes(16, 1), entity([](const HXEntity& e) { return e.uvMaps.size(); }), 1, r},
        {"quad faces", under(poly, {"QUAD", "FACE"}), Bytes(10, 1), entity([](const HXEntity& e) { return e.quads.size(); }), 1, r},
        {"quad maps", under(poly, {"QUAD", "MAPS"}), Bytes(20, 1), entity([](const HXEntity& e) { return e.quadUvMaps.size(); }), 1, r},
        {"detail levels", under(poly, {"DETA", "LVL0"}), ByteWriter().u32le(100).u16le(1).u16le(2).u16le(3).take(),
         entity([](const HXEntity& e) {
             size_t faces = 0;
             for (const DetailLevel& level : e.detailLevels) faces += level.faceCount;
             return faces;
         }),
         3, 3 * r},
        // Packed pixel streams: the padding is not decoded as more of them.
        {"still texture", under(poly, {"TXMS", "TXMP"}), objfile::txmpLz("TEX", 8, 8, objfile::patternPixels(8, 8, 1)),
         entity([](const HXEntity& e) { return e.textures.size(); }), 1, r},
        {"animated texture", under(poly, {"TXMS", "TXMA"}), objfile::txmaLz("TEX", 8, 4, 2, objfile::patternPixels(8, 8, 1)),
         entity([](const HXEntity& e) { return e.textures.size(); }), 1, r},
        // Only the archive whose size word matches the bytes handed over is
        // one: the first, padded; the others are cut to what they hold.
        {"sprite frames", {"REAL", "APPR", "ANIM", "SHAP"}, spriteArchive(),
         entity([](const HXEntity& e) { return e.animationFrames.size(); }), 1, 1},
        {"viewer list", {"VIEW", "OBJS"}, ByteWriter().fixed("NOPE", 33).fixed("NONE", 33).take(),
         [](const Bytes& file) {
             OutputCapture capture;
             HXObjViewer list;
             list.parse(file.data(), file.size());
             capture.stop();
             return countOf(capture.out(), "not found in TRE");
         },
         2, 2 * r},
        {"mission information", {"MISN", "INFO"}, Bytes{'a', 'b', 'c', 'd'}, mission([](const HXMission& m) { return m.infoText.size(); }), 4, 4},
        {"mission name", {"MISN", "NAME"}, Bytes{'a', 'b', 'c', 'd'}, mission([](const HXMission& m) { return m.name.size(); }), 4, 4 * r},
        {"mission parts", {"MISN", "PART"}, Bytes(62, 1), mission([](const HXMission& m) { return m.parts.size(); }), 1, r},
        {"mission scene parts", {"MISN", "PLAY", "SCNE"}, scene,
         mission([](const HXMission& m) {
             size_t parts = 0;
             for (const auto& s : m.scenes) parts += s->partList.size();
             return parts;
         }),
         2, 2 * r},
        {"world cameras", {"WRLD", "CAMR", "CHAS"}, cameraBody(camera, true),
         world([](const HXWorld& w) {
             size_t parameters = 0;
             for (const CameraRecord& c : w.cameras) parameters += c.parameters.size();
             return parameters;
         }),
         2, 2 * r},
        {"world programs", {"WRLD", "CAMR", "COMP"}, program,
         world([](const HXWorld& w) {
             size_t instructions = 0;
             for (const CompProgram& p : w.programs) instructions += p.instructions.size();
             return instructions;
         }),
         2, 2 * r},
        // Every mission has id 0, so the last one read stands.
        {"gameflow effects", {"GAME", "MISS", "EFCT"}, Bytes{6, 1, 10, 5},
         [](const Bytes& file) {
             OutputCapture quiet;
             HXGameFlow g;
             g.parse(file.data(), file.size());
             const auto it = g.missions.find(0);
             return it != g.missions.end() && it->second->effects ? it->second->effects->size() : 0;
         },
         2, 2},
    };
}

const char* shapeName(Claim how)
{
    return how == Claim::One ? "one FORM" : how == Claim::Repeated ? "256 FORMs" : "nested";
}

} // namespace

// A file of a few kilobytes, claiming 64 MB in one FORM, in each of
// 256 FORMs side by side or in every FORM of a nesting: the reader reads the
// records the file holds, and takes well under a second (it took seconds to
// minutes, or ran out of memory, when the padding was read as records).
TEST(CutShortFiles, ReadersCostWhatTheFileHolds)
{
    for (const ReaderCase& c : readerCases()) {
        for (const Claim how : {Claim::One, Claim::Repeated, Claim::Nested}) {
            SCOPED_TRACE(std::string(c.name) + ", " + shapeName(how));
            const Bytes file = IffWriter::claimingForms(c.types, c.leaf, how, kClaimed, kRepeats);
            ASSERT_LT(file.size(), 32u * 1024u);

            const double start = vftest::threadCpuSeconds();
            const size_t read = c.read(file);
            const double seconds = vftest::threadCpuSeconds() - start;

            EXPECT_EQ(read, how == Claim::Repeated ? c.repeated : c.once);
            EXPECT_LT(seconds, 2.0);
        }
    }
}
