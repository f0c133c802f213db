/*
 * Checks how HXObjViewer reads a VIEW list of OBJS records into entries that hold a file name, a
 * label, a distance and a loaded entity. Each test mounts a TRE with mesh objects for the chosen
 * names, parses the list while capturing stdout, and then compares the entries with the printed
 * text. The cases cover name and label cleanup and the fixed-point distance. They also cover a
 * referenced object that is missing from the TRE, a record cut short, chunks in the wrong place,
 * and empty or damaged files.
 */
#include "formats/HXObjViewer.h"

#include "formats/HXEntity.h"
#include "support/GameRun.h"
#include "support/IffWriter.h"
#include "support/MountedData.h"
#include "support/ObjViewWriter.h"
#include "support/ObjectWriter.h"
#include "support/OutputCapture.h"
#include "support/TreWriter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace vftest;

namespace {

// A small mesh object, 4 triangles on one level.
Bytes meshObject()
{
    return objfile::realFile(objfile::polyAppr(objfile::meshPoly(4, 1)));
}

// The list read over data with these objects mounted; what it printed.
struct ReadList {
    HXObjViewer list;
    std::string out;
};

// The MountedData is created before parse and lives until the function returns, so object
// references resolve during parsing; capture stops before the output is read back.
void read(ReadList& result, const std::vector<std::string>& objects, const Bytes& file)
{
    TreWriter tre;
    for (const std::string& name : objects) tre.file(objfile::objectPath(name), meshObject());
    MountedData data(tre);
    OutputCapture capture;
    result.list.parse(file.data(), file.size());
    capture.stop();
    result.out = capture.out();
}

TEST(HXObjViewer, RecordsGiveUpperCasedNamesLabelsAndDistances)
{
    struct Case {
        std::string storedName;
        std::string fileName;
        std::string storedLabel;
        std::string label;
        uint32_t rawDistance;
        float distance;
    };
    // The distance is the high 24 bits plus the low byte over 255: 0x00019680 gives 0x196 = 406
    // and 0x80 = 128/255, 0x00000100 gives 1, and 0xFFFFFFFF gives 16777215 + 255/255.
    const std::vector<Case> cases = {
        // Two lower-case letters and seven NULs.
        {std::string("ab\0\0\0\0\0\0\0", 9), "AB", "F-16", "F-16", 0x00019680u, 406.0f + 128.0f / 255.0f},
        // NULs anywhere are dropped; nine letters fill the field.
        {std::string("m\0ig2\09", 7), "MIG29", std::string("A\0B", 3), "AB", 0x00000100u, 1.0f},
        {"longname9", "LONGNAME9", "a label of twenty ch", "a label of twenty ch", 0xFFFFFFFFu,
         16777215.0f + 1.0f},
        {"Su27", "SU27", "", "", 0x000000FFu, 1.0f},
    };
    std::vector<Bytes> records;
    std::vector<std::string> objects;
    for (const Case& c : cases) {
        records.push_back(objview::record(c.storedName, c.storedLabel, c.rawDistance));
        objects.push_back(c.fileName);
    }
    ReadList r;
    read(r, objects, objview::listFile(records));
    ASSERT_EQ(r.list.entries.size(), cases.size()) << r.out;
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        const ObjViewEntry& e = r.list.entries[i];
        EXPECT_EQ(e.fileName, cases[i].fileName);
        EXPECT_EQ(e.label, cases[i].label);
        EXPECT_FLOAT_EQ(e.distance, cases[i].distance);
        ASSERT_NE(e.entity, nullptr);
        // The entity's name is the object path built from the upper-cased, NUL-free name, which
        // shows the lookup used the cleaned name.
        EXPECT_EQ(e.entity->name, objfile::objectPath(cases[i].fileName));
        EXPECT_FALSE(e.entity->vertices.empty()) << "the object was read from its file";
    }
    EXPECT_EQ(r.out.find("not found"), std::string::npos) << r.out;
}

TEST(HXObjViewer, AMissingObjectIsReportedOnceAndSkippedWithoutShiftingTheOthers)
{
    ReadList r;
    // GONE has no object in the TRE, so its record is skipped and THIRD keeps its own label; the
    // 1/255 tolerance matches the step of the stored distance.
    read(r, {"FIRST", "THIRD"},
         objview::listFile({objview::record("first", "one", objview::rawDistance(10)),
                            objview::record("gone", "two", objview::rawDistance(20)),
                            objview::record("third", "three", objview::rawDistance(30.5))}));
    ASSERT_EQ(r.list.entries.size(), 2u);
    EXPECT_EQ(r.list.entries[0].label, "one");
    EXPECT_EQ(r.list.entries[1].fileName, "THIRD");
    EXPECT_EQ(r.list.entries[1].label, "three");
    EXPECT_NEAR(r.list.entries[1].distance, 30.5f, 1.0f / 255.0f);
    const std::string message = "Object reference '..\\..\\DATA\\OBJECTS\\GONE.IFF' not found in TRE.\n";
    EXPECT_EQ(countOf(r.out, message), 1u) << r.out;
}

TEST(HXObjViewer, APartialRecordAndOtherChunksAreLeftOut)
{
    // 33 + 32 bytes: the second record is cut short.
    Bytes cut = objview::record("second", "x", 1);
    // Removing the last byte leaves the second record one byte short, so only the first list
    // record becomes an entry.
    cut.pop_back();
    ReadList r;
    read(r, {"FIRST", "SECOND"}, objview::listFile({objview::record("first", "kept", 5)}, cut));
    ASSERT_EQ(r.list.entries.size(), 1u);
    EXPECT_EQ(r.list.entries[0].label, "kept");

    // OBJS outside VIEW, and other chunks inside it, are not read.
    IffWriter view;
    view.chunk("NAME", std::string("x")).chunk("OBJS", objview::record("first", "in view", 5));
    const Bytes file = IffWriter().chunk("OBJS", objview::record("second", "outside", 5)).form("VIEW", view).take();
    ReadList other;
    read(other, {"FIRST", "SECOND"}, file);
    ASSERT_EQ(other.list.entries.size(), 1u);
    EXPECT_EQ(other.list.entries[0].label, "in view");
    // Chunks inside VIEW that are not OBJS are printed as "<tag> not handled" and otherwise
    // skipped.
    EXPECT_NE(other.out.find("NAME not handled"), std::string::npos) << other.out;
}

TEST(HXObjViewer, EmptyAndDamagedListsGiveNoObjects)
{
    // An empty buffer, a list with no records, a FORM header that claims 0xFFFFFFFF bytes but
    // holds only a few, and a single OBJS of 32 bytes, one short of a record.
    const std::vector<Bytes> files = {
        {},
        objview::listFile({}),
        Bytes{'F', 'O', 'R', 'M', 0xFF, 0xFF, 0xFF, 0xFF, 'V', 'I', 'E', 'W', 'O', 'B', 'J', 'S'},
        IffWriter().form("VIEW", IffWriter().chunk("OBJS", Bytes(32, 'a'))).take(),
    };
    for (size_t i = 0; i < files.size(); ++i) {
        SCOPED_TRACE(i);
        ReadList r;
        read(r, {"AAAA"}, files[i]);
        EXPECT_TRUE(r.list.entries.empty());
    }
}

} // namespace
