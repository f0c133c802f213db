/*
 * Checks that HXGameFlow turns an IFF buffer into missions, maps and career changes keyed by id,
 * plus load lists, one mission list and wings. Each test builds its bytes with GameFlowWriter from
 * a GameFlowSpec, or by hand with IffWriter and ByteWriter, parses them through the `parse`
 * helper, and reads the public fields back. The cases cover every record kind and the rules for
 * effect pairs. They also cover duplicate ids, mission-list entry sizes, map paths, change bodies,
 * misplaced items reported on output, and empty input.
 */
#include "formats/HXGameFlow.h"

#include "support/ByteWriter.h"
#include "support/GameFlowWriter.h"
#include "support/IffWriter.h"
#include "support/OutputCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

// Batched with the folder's other test files into one compiler run: this
// file's helpers and tests keep to a namespace of their own.
namespace HXGameFlow_test {

using namespace vftest;
using Bytes = std::vector<uint8_t>;
using Pairs = std::vector<std::pair<uint8_t, uint8_t>>;

namespace {

// Passes the vector's data pointer with its size. An empty vector may give a null pointer here,
// which the last test in the namespace also checks directly.
void parse(HXGameFlow& gameflow, const Bytes& file)
{
    gameflow.parse(file.data(), file.size());
}

// A null list and an empty one both give no pairs, so callers that must tell them apart also
// compare the pointer. The value is cast to uint8_t so it compares against the byte pairs the
// tests write.
Pairs pairsOf(const EffectList* list)
{
    Pairs out;
    if (!list) return out;
    for (const EFCT* e : *list) out.push_back({e->opcode, static_cast<uint8_t>(e->value)});
    return out;
}

// A file with one FORM MISS whose body is `body`.
Bytes oneMission(const IffWriter& body)
{
    // The body carries its own INFO or none. Without one the mission is stored under id 0, which
    // is why the tests read it back with id 0.
    return IffWriter().form("GAME", IffWriter().form("MISS", body)).take();
}

// One spec holding every record kind is written and read back field by field, so a field read into
// the wrong member fails here.
TEST(HXGameFlow, EveryRecordKindIsRead)
{
    GameFlowSpec spec;
    // The second mission has no effects and no scenes, so its effects pointer must come back null
    // and its scene list empty.
    spec.missions = {
        {0, 9, {{3, 1}, {38, 2}}, {{4, 1, {{5, 0, {{0, 7}}, {{1, 20}, {2, 21}}}, {6, 0, {}, {}}}}, {8, 2, {}}}},
        {1, 0, {}, {}},
    };
    // The second point's y of 65535 has the top bit set, so it shows whether the coordinate is
    // read unsigned.
    spec.maps = {{2, 5, {1, 2, 3}, std::vector<GameFlowSpec::Point>{{10, 20, "Base"}, {300, 65535, ""}}}};
    spec.loadLists = {{4, 5}, {6}};
    spec.missionFiles = {"TEMPLATE", "M01"};
    spec.prtlNames = {"PARTIAL01", "P2"};
    spec.wings = {{3, 1, {1, 4, 6}}, {4, 0, {2}}};
    // Cash -1000 and overhead 8388607 (0x7FFFFF, the largest positive 24-bit value) test both ends
    // of the signed amount. The weapon count -300 tests a negative count.
    spec.changes = {{7, 3, {{2, 4, 1, 9}}, GameFlowSpec::Amount{0, -1000}, GameFlowSpec::Amount{1, 8388607},
                     {{2, 8, -300}, {0, 0, 12}}}};

    HXGameFlow g;
    parse(g, GameFlowWriter::write(spec));

    ASSERT_EQ(g.missions.size(), 2u);
    const GameFlowMission* m = g.missions.at(0);
    EXPECT_EQ(m->id, 0);
    EXPECT_EQ(m->secondInfoByte, 9);
    EXPECT_EQ(pairsOf(m->effects), (Pairs{{3, 1}, {38, 2}}));
    ASSERT_EQ(m->scenes.size(), 2u);
    EXPECT_EQ(m->scenes[0]->id, 4);
    EXPECT_EQ(m->scenes[0]->secondInfoByte, 1);
    ASSERT_EQ(m->scenes[0]->sprites.size(), 2u);
    const GameFlowSprite* sprite = m->scenes[0]->sprites[0];
    EXPECT_EQ(sprite->id, 5);
    EXPECT_EQ(pairsOf(sprite->effects), (Pairs{{0, 7}}));
    EXPECT_EQ(pairsOf(sprite->requirements), (Pairs{{1, 20}, {2, 21}}));
    EXPECT_EQ(m->scenes[0]->sprites[1]->id, 6);
    EXPECT_EQ(m->scenes[0]->sprites[1]->effects, nullptr);
    EXPECT_EQ(m->scenes[0]->sprites[1]->requirements, nullptr);
    EXPECT_EQ(m->scenes[1]->id, 8);
    EXPECT_TRUE(m->scenes[1]->sprites.empty());
    EXPECT_EQ(g.missions.at(1)->effects, nullptr);
    EXPECT_TRUE(g.missions.at(1)->scenes.empty());

    ASSERT_EQ(g.maps.size(), 1u);
    const GameFlowMap* map = g.maps.at(2);
    EXPECT_EQ(map->secondInfoByte, 5);
    ASSERT_NE(map->speeds, nullptr);
    EXPECT_EQ(*map->speeds, (Bytes{1, 2, 3}));
    ASSERT_NE(map->path, nullptr);
    // The path keeps the raw DATA bytes as well as the decoded points, so they must match the
    // writer's own encoding.
    EXPECT_EQ(map->path->bytes, GameFlowWriter::mapPoints({{10, 20, "Base"}, {300, 65535, ""}}));
    ASSERT_EQ(map->path->points.size(), 2u);
    EXPECT_EQ(map->path->points[0]->x, 10u);
    EXPECT_EQ(map->path->points[0]->y, 20u);
    EXPECT_EQ(map->path->points[0]->label, "Base");
    EXPECT_EQ(map->path->points[1]->x, 300u);
    EXPECT_EQ(map->path->points[1]->y, 65535u) << "zero-extended, not sign-extended";
    EXPECT_EQ(map->path->points[1]->label, "");

    ASSERT_EQ(g.loadLists.size(), 2u);
    EXPECT_EQ(*g.loadLists[0], (Bytes{4, 5}));
    EXPECT_EQ(*g.loadLists[1], (Bytes{6}));

    ASSERT_NE(g.missionList, nullptr);
    EXPECT_EQ(g.missionList->missionFiles, (std::vector<std::string>{"TEMPLATE", "M01"}));
    EXPECT_EQ(g.missionList->prtlNames, (std::vector<std::string>{"PARTIAL01", "P2"}));

    ASSERT_EQ(g.wings.size(), 2u);
    EXPECT_EQ(g.wings[0]->id, 3);
    EXPECT_EQ(g.wings[0]->secondInfoByte, 1);
    EXPECT_EQ(g.wings[0]->pilots, (Bytes{1, 4, 6}));
    EXPECT_EQ(g.wings[1]->pilots, (Bytes{2}));

    ASSERT_EQ(g.changes.size(), 1u);
    const GameFlowChange* c = g.changes.at(7);
    EXPECT_EQ(c->secondInfoByte, 3);
    ASSERT_NE(c->pilots, nullptr);
    ASSERT_EQ(c->pilots->size(), 1u);
    const GameFlowPilotChange* p = (*c->pilots)[0];
    EXPECT_EQ(p->operation, 2);
    EXPECT_EQ(p->pilotId, 4);
    EXPECT_EQ(p->tallyKind, 1);
    EXPECT_EQ(p->value, 9);
    ASSERT_NE(c->cash, nullptr);
    EXPECT_EQ(c->cash->operation, 0);
    EXPECT_EQ(c->cash->amount, -1000);
    ASSERT_NE(c->overhead, nullptr);
    EXPECT_EQ(c->overhead->operation, 1);
    EXPECT_EQ(c->overhead->amount, 8388607);
    ASSERT_NE(c->weapons, nullptr);
    ASSERT_EQ(c->weapons->size(), 2u);
    EXPECT_EQ((*c->weapons)[0]->operation, 2);
    EXPECT_EQ((*c->weapons)[0]->weaponIndex, 8);
    EXPECT_EQ((*c->weapons)[0]->count, -300);
    EXPECT_EQ((*c->weapons)[1]->count, 12);
}

// Each row wraps its body in one mission and checks both whether the list exists and what pairs it
// holds.
TEST(HXGameFlow, EffectListsNeedACompletePair)
{
    struct Row {
        const char* what;
        IffWriter body;
        Pairs expected;
        bool present;
    };
    std::vector<Row> rows;
    rows.push_back({"no EFCT chunk", IffWriter().chunk("INFO", Bytes{0, 3}), {}, false});
    // One byte is no complete pair, so the list stays null rather than empty.
    rows.push_back({"a one-byte body", IffWriter().chunk("EFCT", Bytes{3}), {}, false});
    rows.push_back({"an empty body", IffWriter().chunk("EFCT", Bytes{}), {}, false});
    // Five bytes hold two whole pairs (5 / 2 = 2), and the trailing 5 is dropped.
    rows.push_back({"five bytes: two effects", IffWriter().chunk("EFCT", Bytes{1, 2, 3, 4, 5}), {{1, 2}, {3, 4}}, true});
    rows.push_back({"a second chunk replaces the first",
                    IffWriter().chunk("EFCT", Bytes{1, 2, 3, 4}).chunk("EFCT", Bytes{9, 255}), {{9, 255}}, true});
    // The second chunk holds no whole pair, so it is skipped and the first list stays.
    rows.push_back({"a second chunk too short to count keeps the first",
                    IffWriter().chunk("EFCT", Bytes{1, 2}).chunk("EFCT", Bytes{7}), {{1, 2}}, true});
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        HXGameFlow g;
        parse(g, oneMission(row.body));
        ASSERT_EQ(g.missions.count(0), 1u);
        // This catches a null list that pairsOf alone would report as empty.
        EXPECT_EQ(g.missions.at(0)->effects != nullptr, row.present);
        EXPECT_EQ(pairsOf(g.missions.at(0)->effects), row.expected);
    }

    // Sprite click effects and requirements follow the same rules.
    HXGameFlow g;
    // The sprite's INFO gives id 4. Its one-byte EFCT yields no list, and its three-byte REQU
    // yields one pair with the third byte dropped.
    const IffWriter sprite = IffWriter().chunk("INFO", Bytes{4}).chunk("EFCT", Bytes{6}).chunk("REQU", Bytes{0, 1, 2});
    parse(g, oneMission(IffWriter().form("SCEN", IffWriter().form("SPRT", sprite))));
    const GameFlowSprite* s = g.missions.at(0)->scenes.at(0)->sprites.at(0);
    EXPECT_EQ(s->effects, nullptr);
    EXPECT_EQ(pairsOf(s->requirements), (Pairs{{0, 1}}));
}

// Missions, maps and changes that share an id keep only the record read last.
TEST(HXGameFlow, IdsAndDuplicates)
{
    GameFlowSpec spec;
    spec.missions = {{5, 0, {{1, 1}}, {}}, {5, 0, {{2, 2}}, {}}};
    spec.maps = {{1, 0, {9}, {}}, {1, 0, {8}, {}}};
    spec.changes = {{3, 0, {}, GameFlowSpec::Amount{0, 1}, {}, {}}, {3, 0, {}, GameFlowSpec::Amount{0, 2}, {}, {}}};
    Bytes file = GameFlowWriter::write(spec);
    // A mission without INFO, and one whose INFO has a single byte.
    const Bytes extra = IffWriter()
                            .form("GAME", IffWriter()
                                              .form("MISS", IffWriter().chunk("EFCT", Bytes{7, 7}))
                                              .form("MISS", IffWriter().chunk("INFO", Bytes{9})))
                            .take();
    // A second GAME form is appended after the first, so the parser must go on reading top-level
    // forms after the first one.
    file.insert(file.end(), extra.begin(), extra.end());

    HXGameFlow g;
    parse(g, file);
    EXPECT_EQ(pairsOf(g.missions.at(5)->effects), (Pairs{{2, 2}})) << "the later mission with an id wins";
    EXPECT_EQ(*g.maps.at(1)->speeds, Bytes{8});
    EXPECT_EQ(g.changes.at(3)->cash->amount, 2);
    EXPECT_EQ(pairsOf(g.missions.at(0)->effects), (Pairs{{7, 7}})) << "no INFO: stored under id 0";
    // The one-byte INFO supplies id 9, and the missing second byte reads as 0.
    EXPECT_EQ(g.missions.at(9)->secondInfoByte, 0);
    // Three ids remain, 5, 0 and 9; the duplicate 5 does not add an entry.
    EXPECT_EQ(g.missions.size(), 3u);
}

// DATA entries take 8 bytes each and PRTL entries 9. A partial tail still gives a name, but a body
// under one entry gives none.
TEST(HXGameFlow, MissionListEntries)
{
    struct Row {
        const char* what;
        IffWriter body;
        std::vector<std::string> files;
        std::vector<std::string> prtl;
    };
    std::vector<Row> rows;
    // 20 bytes split as 8 + 8 + 4. "TWOTWOTW" fills its 8 bytes with no NUL and is still read
    // whole.
    rows.push_back({"20 bytes give three names, the last one cut short",
                    IffWriter().chunk("DATA", ByteWriter().fixed("ONE", 8).fixed("TWOTWOTW", 8).str("ABCD").take()),
                    {"ONE", "TWOTWOTW", "ABCD"}, {}});
    // The mission list is still created even though no name is read, as the check after the loop
    // shows.
    rows.push_back({"a body under one entry is ignored", IffWriter().chunk("DATA", std::string("SHORT")), {}, {}});
    // "BC" after the first NUL is inside the same 8-byte entry, so it never becomes a name.
    rows.push_back({"a name stops at its first NUL",
                    IffWriter().chunk("DATA", Bytes{'A', 0, 'B', 'C', 0, 0, 0, 0}), {"A"}, {}});
    rows.push_back({"PRTL: three letters and six NULs",
                    IffWriter().chunk("PRTL", ByteWriter().str("ABC").fill(6).take()), {}, {"ABC"}});
    rows.push_back({"PRTL: a body under nine bytes is ignored", IffWriter().chunk("PRTL", std::string("ABCDEFGH")), {},
                    {}});
    // Ten bytes split as 9 + 1, giving "ABCDEFGHI" and "J".
    rows.push_back({"PRTL: ten bytes give two names",
                    IffWriter().chunk("PRTL", std::string("ABCDEFGHIJ")), {}, {"ABCDEFGHI", "J"}});
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        HXGameFlow g;
        parse(g, IffWriter().form("MLST", row.body).take());
        ASSERT_NE(g.missionList, nullptr);
        EXPECT_EQ(g.missionList->missionFiles, row.files);
        EXPECT_EQ(g.missionList->prtlNames, row.prtl);
    }

    HXGameFlow none;
    // A file with only a LOAD form must leave the mission list null.
    parse(none, IffWriter().form("LOAD", IffWriter().chunk("LOAD", Bytes{})).take());
    EXPECT_EQ(none.missionList, nullptr);
    EXPECT_TRUE(none.loadLists.empty()) << "an empty LOAD body is ignored";

    HXGameFlow two;
    parse(two, IffWriter()
                   .form("MLST", IffWriter().chunk("DATA", std::string("FIRST\0\0\0", 8)))
                   .form("MLST", IffWriter().chunk("DATA", std::string("SECOND\0\0", 8)))
                   .take());
    // The later MLST replaces the earlier list instead of adding to it.
    EXPECT_EQ(two.missionList->missionFiles, std::vector<std::string>{"SECOND"}) << "the last list read is the one";
}

// DATA holds a one-byte point count followed by points, each with 16-bit little-endian x and y and
// a NUL-ended label. The helper wraps one MAPS body inside WRLD.
TEST(HXGameFlow, MapPaths)
{
    const auto mapWith = [](const IffWriter& body) {
        return IffWriter().form("WRLD", IffWriter().form("MAPS", body)).take();
    };
    {
        HXGameFlow g;
        // INFO {1} stores the map under id 1. A count of 0 still creates a path object.
        parse(g, mapWith(IffWriter().chunk("INFO", Bytes{1}).chunk("DATA", Bytes{0}).chunk("SPED", Bytes{})));
        ASSERT_NE(g.maps.at(1)->path, nullptr);
        EXPECT_TRUE(g.maps.at(1)->path->points.empty()) << "a count of 0 gives a path without points";
        EXPECT_EQ(g.maps.at(1)->speeds, nullptr) << "an empty SPED is ignored";
    }
    {
        HXGameFlow g;
        // Without INFO the map is stored under id 0.
        parse(g, mapWith(IffWriter().chunk("DATA", Bytes{})));
        EXPECT_EQ(g.maps.at(0)->path, nullptr) << "an empty DATA is ignored";
    }
    {
        // A label of 128 characters has no room for its NUL: the byte after
        // it is taken in its place, and the next point starts after that.
        const Bytes body =
            ByteWriter().u8(2).u16le(1).u16le(2).str(std::string(128, 'L')).u8('X').u16le(3).u16le(4).strz("B").take();
        HXGameFlow g;
        parse(g, mapWith(IffWriter().chunk("DATA", body)));
        const std::vector<GameFlowMapPoint*>& points = g.maps.at(0)->path->points;
        ASSERT_EQ(points.size(), 2u);
        EXPECT_EQ(points[0]->label, std::string(128, 'L'));
        EXPECT_EQ(points[1]->x, 3u);
        EXPECT_EQ(points[1]->y, 4u);
        EXPECT_EQ(points[1]->label, "B");
    }
    {
        // A count that promises more than the body holds: the short reads
        // are reported and give zeros, and the points are still there.
        const Bytes body = ByteWriter().u8(3).u16le(7).u16le(8).strz("A").u8(9).take();
        HXGameFlow g;
        OutputCapture capture;
        parse(g, mapWith(IffWriter().chunk("DATA", body)));
        capture.stop();
        const std::vector<GameFlowMapPoint*>& points = g.maps.at(0)->path->points;
        ASSERT_EQ(points.size(), 3u);
        EXPECT_EQ(points[0]->label, "A");
        EXPECT_EQ(points[1]->x, 0u) << "one byte is not a ushort";
        EXPECT_EQ(points[2]->y, 0u);
        EXPECT_EQ(points[2]->label, "");
        EXPECT_NE(capture.out().find("ByteStream: Attempt to read ushort past end of stream"), std::string::npos);
        // The raw bytes are the whole DATA body, including the part the count did not use.
        EXPECT_EQ(g.maps.at(0)->path->bytes, body);
    }
}

// Body layouts shown by these cases: CASH and OVER are an operation byte then a signed 24-bit
// little-endian amount, WEAP entries take 4 bytes and PILT entries 5.
TEST(HXGameFlow, CareerChangeBodies)
{
    const auto changeWith = [](const IffWriter& body) {
        // Every change gets INFO {2}, so it is found under id 2, and the body chunks are appended
        // raw after it.
        return IffWriter().form("STAT", IffWriter().form("CHNG", IffWriter().chunk("INFO", Bytes{2}).raw(body.data())))
            .take();
    };
    {
        HXGameFlow g;
        // CASH is operation 2 with amount bytes 18 FC FF, which is 0xFFFC18, and as a signed
        // 24-bit value that is -1000.
        parse(g, changeWith(IffWriter().chunk("CASH", Bytes{0x02, 0x18, 0xFC, 0xFF}).chunk("OVER", Bytes{1, 2, 3})));
        const GameFlowChange* c = g.changes.at(2);
        ASSERT_NE(c->cash, nullptr);
        EXPECT_EQ(c->cash->operation, 2);
        EXPECT_EQ(c->cash->amount, -1000);
        EXPECT_EQ(c->overhead, nullptr) << "three bytes are too few";
        EXPECT_EQ(c->pilots, nullptr);
        EXPECT_EQ(c->weapons, nullptr);
    }
    {
        HXGameFlow g;
        parse(g, changeWith(IffWriter()
                                .chunk("WEAP", Bytes{1, 3, 0xFE, 0xFF, 9, 9, 9})
                                .chunk("PILT", Bytes{0, 1, 2, 3})
                                .chunk("OVER", Bytes{0, 0x10, 0, 0, 0xAA})));
        const GameFlowChange* c = g.changes.at(2);
        ASSERT_NE(c->weapons, nullptr);
        ASSERT_EQ(c->weapons->size(), 1u) << "seven bytes hold one entry";
        EXPECT_EQ((*c->weapons)[0]->operation, 1);
        EXPECT_EQ((*c->weapons)[0]->weaponIndex, 3);
        EXPECT_EQ((*c->weapons)[0]->count, -2);
        EXPECT_EQ(c->pilots, nullptr) << "four bytes are too few";
        ASSERT_NE(c->overhead, nullptr);
        EXPECT_EQ(c->overhead->amount, 16);
        EXPECT_EQ(c->cash, nullptr);
    }
    {
        HXGameFlow g;
        // Eleven bytes make two five-byte entries plus a leftover 7. The second entry reads
        // operation 2, pilot 6, tally 1, value 255, and 255 must come back as 255, not -1.
        parse(g, changeWith(IffWriter().chunk("PILT", Bytes{0, 1, 0, 5, 0xEE, 2, 6, 1, 255, 0xEE, 7})));
        const GameFlowChange* c = g.changes.at(2);
        ASSERT_EQ(c->pilots->size(), 2u);
        EXPECT_EQ((*c->pilots)[1]->operation, 2);
        EXPECT_EQ((*c->pilots)[1]->pilotId, 6);
        EXPECT_EQ((*c->pilots)[1]->tallyKind, 1);
        EXPECT_EQ((*c->pilots)[1]->value, 255);
    }
    {
        HXGameFlow g;
        // CHNG given as an empty chunk rather than a form stores nothing.
        parse(g, IffWriter().form("STAT", IffWriter().chunk("CHNG", Bytes{})).take());
        EXPECT_TRUE(g.changes.empty()) << "an empty change is not stored";
    }
}

// Items in the wrong place are reported on output as "<tag> not handled" in file order, and none
// of them adds a record.
TEST(HXGameFlow, ItemsOutOfPlaceAreReportedAndSkipped)
{
    GameFlowSpec spec;
    spec.missions = {{1, 0, {{1, 1}}, {}}};
    const IffWriter misplacedScene = GameFlowWriter::scene({3, 0, {}});
    // A top-level SCEN and MISS are misplaced. Inside the second GAME an INFO chunk and a WING
    // form are misplaced. ZZZZ is an unknown tag.
    const Bytes file = IffWriter()
                           .form("SCEN", misplacedScene)
                           .form("MISS", GameFlowWriter::mission({2, 0, {}, {}}))
                           .raw(GameFlowWriter::write(spec))
                           .form("GAME", IffWriter().chunk("INFO", Bytes{4}).form("WING", IffWriter()))
                           .chunk("ZZZZ", Bytes{1})
                           .take();
    HXGameFlow g;
    OutputCapture capture;
    parse(g, file);
    capture.stop();
    EXPECT_EQ(capture.out(), "SCEN not handled\nMISS not handled\nINFO not handled\nWING not handled\nZZZZ not handled\n");
    ASSERT_EQ(g.missions.size(), 1u);
    // Only the well-formed mission 1 survives; the top-level MISS with id 2 is dropped.
    EXPECT_EQ(g.missions.count(1), 1u);
}

TEST(HXGameFlow, AGroupGivenAsAChunkReadsLikeAForm)
{
    // GAME and MISS are written as plain chunks whose bodies hold nested chunks, and mission 6
    // must still be found.
    const Bytes file = IffWriter()
                           .chunk("GAME", IffWriter().chunk("MISS", IffWriter().chunk("INFO", Bytes{6}).data()).data())
                           .take();
    HXGameFlow g;
    parse(g, file);
    EXPECT_EQ(g.missions.count(6), 1u);
}

TEST(HXGameFlow, AnEmptyOrMissingFileGivesNothing)
{
    HXGameFlow g;
    // A null pointer with size 0 and then an empty vector are both given to the same object, and
    // all fields must stay empty.
    g.parse(nullptr, 0);
    parse(g, Bytes{});
    EXPECT_TRUE(g.missions.empty());
    EXPECT_TRUE(g.maps.empty());
    EXPECT_TRUE(g.loadLists.empty());
    EXPECT_EQ(g.missionList, nullptr);
    EXPECT_TRUE(g.wings.empty());
    EXPECT_TRUE(g.changes.empty());
}

} // namespace

// A file cut short inside its FORM is padded with zeros up to the size it
// claims; an effect list that claims megabytes ends with the pairs the file
// holds instead of millions of "play conversation 0" entries.
TEST(HXGameFlow, CutShortFileListsOnlyTheEffectsItHolds)
{
    // 16 << 20 = 16,777,216 bytes claimed for an EFCT body that really holds 4.
    const uint32_t claimed = 16u << 20;
    const auto sized = [](uint32_t size) { return IffWriter::Options::sized(size); };
    const Bytes mission = IffWriter().chunk("INFO", Bytes{0, 0}).chunk("EFCT", Bytes{6, 1, 10, 5}, sized(claimed)).take();
    // Each enclosing form claims a size large enough to hold the inflated chunk inside it, so the
    // claimed sizes nest.
    const Bytes game = IffWriter().form("MISS", mission, sized(claimed + 32)).take();
    const Bytes file = IffWriter().form("GAME", game, sized(claimed + 64)).take();
    HXGameFlow g;
    parse(g, file);
    ASSERT_EQ(g.missions.count(0), 1u);
    // Only the two pairs actually present, {6,1} and {10,5}, come back.
    EXPECT_EQ(pairsOf(g.missions.at(0)->effects), (Pairs{{6, 1}, {10, 5}}));
}

}  // namespace HXGameFlow_test
