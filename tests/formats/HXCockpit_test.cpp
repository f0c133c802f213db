/*
 * Checks how HXCockpit parses a cockpit file. Each test assembles IFF chunks and forms with writer
 * helpers, wraps them with cockpitFile and parses. It then checks the instrument records, shape
 * sets, 3D entity and plaques that parsing fills. Embedded art is PAK archives of RLE shapes, some
 * LZ-packed behind a header, and shapeShows checks a decoded shape's size and colour. Tests that
 * need the cockpit object or the plaques file first mount a TRE holding it with MountedData.
 * Errors are checked through captured output.
 */
#include <gtest/gtest.h>

#include "data/AssetManager.h"
#include "formats/HXCockpit.h"
#include "support/CockpitWriter.h"
#include "support/IffWriter.h"
#include "support/MountedData.h"
#include "support/ObjectWriter.h"
#include "support/OutputCapture.h"
#include "support/PakWriter.h"
#include "support/PlaqueWriter.h"
#include "support/ShapeChunkWriter.h"
#include "support/ShapeCheck.h"

#include <memory>
#include <string>
#include <vector>

using namespace vftest;
using namespace vftest::ckptfile;
using namespace vftest::shapechunk;

namespace {

// The path that object name "f16ckpt" resolves to; object tests mount their TRE file under it.
const std::string kObjectPath = "..\\..\\DATA\\OBJECTS\\F16CKPT.IFF";

std::unique_ptr<HXCockpit> parseCockpit(const Bytes& file)
{
    auto cockpit = std::make_unique<HXCockpit>();
    cockpit->parse(file.data(), file.size());
    return cockpit;
}

std::unique_ptr<HXCockpit> parseBody(const IffWriter& body)
{
    // cockpitFile wraps the body bytes into a whole cockpit file before parsing.
    return parseCockpit(cockpitFile(body.data()));
}

std::string outputOf(const Bytes& file)
{
    // Only the printed text is returned; the parsed cockpit is discarded.
    OutputCapture capture;
    parseCockpit(file);
    capture.stop();
    return capture.out();
}

} // namespace

TEST(HXCockpit, InstrumentPositionsComeFromTheirInfoWords)
{
    // Six distinct words let each field be matched to its position: the radar takes them as
    // extra1, extra2, x2, y2, x, y.
    const Bytes raws = radarInfo(1, 2, 3, 4, 5, 6);
    auto cockpit = parseBody(IffWriter().form(
        "INST", instBody(radarForm(raws, {}, {}, {}), panelForm(panelInfo(7, 8), {}), panelForm(panelInfo(9, 10), {}),
                         panelForm(warningsInfo(11, 12, 13, 14), {}))));
    const CockpitInstruments& inst = cockpit->monitor.instruments;
    EXPECT_EQ(inst.radar.info, raws);
    EXPECT_EQ(inst.radar.extra1, 1);
    EXPECT_EQ(inst.radar.extra2, 2);
    EXPECT_EQ(inst.radar.x2, 3);
    EXPECT_EQ(inst.radar.y2, 4);
    EXPECT_EQ(inst.radar.x, 5);
    EXPECT_EQ(inst.radar.y, 6);

    struct Row {
        const char* name;
        const CockpitPanel& panel;
        uint16_t x, y, x2, y2;
    };
    // Altimeter and airspeed info hold only x and y, leaving x2 and y2 at 0. The warnings info
    // gives x2 and y2 first, x and y last.
    const Row rows[] = {
        {"altimeter", inst.altimeter, 7, 8, 0, 0},
        {"airspeed", inst.airspeed, 9, 10, 0, 0},
        {"warnings", inst.warnings, 13, 14, 11, 12},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.panel.x, row.x);
        EXPECT_EQ(row.panel.y, row.y);
        EXPECT_EQ(row.panel.x2, row.x2);
        EXPECT_EQ(row.panel.y2, row.y2);
    }
    // The warnings' info bytes are kept whole, all 12 of them.
    EXPECT_EQ(inst.warnings.info.size(), 12u);
}

TEST(HXCockpit, ArtIsOpenedOverTheSizeItsArchiveGives)
{
    std::vector<RleImage> views;
    // Each view differs in width and colour, so a misread entry shows.
    for (int v = 0; v < 5; ++v) views.push_back(picture(10 + v, 6, static_cast<uint8_t>(20 + v)));
    // One byte more than the archive counts: opened over the chunk, the
    // archive's size word would not match and nothing would be read.
    const Bytes chunk = artp(views, 1);
    auto cockpit = parseBody(IffWriter().chunk("ARTP", chunk));
    ASSERT_EQ(cockpit->art.count(), 5u);
    for (int v = 0; v < 5; ++v) EXPECT_TRUE(shapeShows(cockpit->art.shapes[v], 10 + v, 6, 20 + v));

    // A size word beyond the chunk is cut to the chunk, which then is no archive.
    Bytes overlong = artp(views);
    // Raises the first byte of the size word by 4, so the claimed size runs past the chunk's end.
    overlong[0] += 4;
    EXPECT_NE(outputOf(cockpitFile(IffWriter().chunk("ARTP", overlong).take())).find("'ARTP' is not a PAK archive !."),
              std::string::npos);
}

TEST(HXCockpit, MonitorShapeStartsTwentyBytesInOrEightAfterLz)
{
    auto plain = parseBody(IffWriter().form("MONI", moniBody({}, {}, headed(picture(12, 8, 50), 20), {}, {}, {})));
    EXPECT_TRUE(shapeShows(&plain->monitor.shape, 12, 8, 50));

    auto packed = parseBody(IffWriter().form("MONI", moniBody({}, {}, lzHeaded(picture(7, 9, 51), 8), {}, {}, {})));
    EXPECT_TRUE(shapeShows(&packed->monitor.shape, 7, 9, 51));
}

TEST(HXCockpit, InstrumentsAtBothLevelsFillTheSameRecords)
{
    const Bytes first = instBody({}, panelForm(panelInfo(1, 2), pak({picture(2, 2, 1)})), {}, {});
    const Bytes second = instBody({}, panelForm(panelInfo(3, 4), pak({picture(3, 3, 2), picture(4, 4, 3)})), {}, {});
    // The MONI form's nested instruments are read first, then the top-level INST form. The later
    // position overwrites the earlier one, while shapes are appended: 1 from the first archive,
    // then 2 from the second.
    auto cockpit = parseBody(IffWriter().form("MONI", moniBody({}, {}, {}, {}, {}, first)).form("INST", second));
    const CockpitPanel& altimeter = cockpit->monitor.instruments.altimeter;
    EXPECT_EQ(altimeter.x, 3);
    EXPECT_EQ(altimeter.y, 4);
    ASSERT_EQ(altimeter.shapes.count(), 3u);
    EXPECT_TRUE(shapeShows(altimeter.shapes.shapes[0], 2, 2, 1));
    // Index 2 is the second INST shape, so the MONI shape stays at index 0.
    EXPECT_TRUE(shapeShows(altimeter.shapes.shapes[2], 4, 4, 3));
}

TEST(HXCockpit, RadarShapes)
{
    struct Case {
        const char* what;
        Bytes zoom;
        Bytes norm;
        int zoomWidth;
        int normWidth;  // 1: the blank shape
    };
    // The zoom shape is given bare or LZ-headed. The normal shape is given as entry 0 of a PAK
    // archive or LZ-headed, and an archive with no entries yields a 1 by 1 blank.
    const Case cases[] = {
        {"plain zoom, normal shape 0 of an archive", encodeRleShape(picture(5, 5, 9)),
         pak({picture(6, 6, 9), picture(2, 2, 9)}), 5, 6},
        {"packed zoom and normal shapes", lzHeaded(picture(4, 4, 9)), lzHeaded(picture(3, 3, 9)), 4, 3},
        {"an empty normal archive gives the blank shape", encodeRleShape(picture(5, 5, 9)), PakWriter().build(), 5, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto cockpit =
            parseBody(IffWriter().form("INST", instBody(radarForm({}, pak({picture(1, 2, 3)}), c.zoom, c.norm), {},
                                                        {}, {})));
        const CockpitRadar& radar = cockpit->monitor.instruments.radar;
        EXPECT_TRUE(shapeShows(&radar.zoomShape, c.zoomWidth, c.zoomWidth, 9));
        if (c.normWidth == 1) {
            EXPECT_EQ(radar.normalShape.width(), 1);
            EXPECT_EQ(radar.normalShape.height(), 1);
        } else {
            EXPECT_TRUE(shapeShows(&radar.normalShape, c.normWidth, c.normWidth, 9));
        }
        // The symbols archive, a single 1 by 2 shape, is read the same in every case.
        ASSERT_EQ(radar.symbols.count(), 1u);
        EXPECT_TRUE(shapeShows(radar.symbols.shapes[0], 1, 2, 3));
    }
}

TEST(HXCockpit, TheObjectIsLookedUpUpperCasedInTheObjectsFolder)
{
    const Bytes object = objfile::realFile(objfile::polyAppr(objfile::meshPoly(4, 1)));
    MountedData data(TreWriter().file(kObjectPath, object));
    // The OBJS chunk names the object in lower case. The parser builds the path from the objects
    // folder, the upper-cased name and .IFF, which matches kObjectPath.
    auto cockpit = parseBody(IffWriter().form("REAL", IffWriter().chunk("INFO", Bytes{1}).chunk("OBJS", "f16ckpt")));
    ASSERT_NE(cockpit->entity, nullptr);
    EXPECT_EQ(cockpit->entity->name, kObjectPath);
    EXPECT_FALSE(cockpit->entity->vertices.empty());
    EXPECT_EQ(cockpit->entity->triangles.size(), 4u);
    // The REAL form's INFO chunk is kept as realInfo.
    EXPECT_EQ(cockpit->realInfo, (Bytes{1}));
}

TEST(HXCockpit, AMissingObjectGivesAnEmptyEntity)
{
    MountedData data(TreWriter().file("..\\..\\DATA\\OBJECTS\\OTHER.IFF", Bytes{1, 2, 3}));
    // F22CKPT is not in the mounted data. The entity still exists and carries the path it was
    // looked up under.
    auto missing = parseBody(IffWriter().form("REAL", IffWriter().chunk("OBJS", "F22CKPT")));
    ASSERT_NE(missing->entity, nullptr);
    EXPECT_EQ(missing->entity->name, "..\\..\\DATA\\OBJECTS\\F22CKPT.IFF");
    EXPECT_TRUE(missing->entity->vertices.empty());
    EXPECT_TRUE(missing->entity->detailLevels.empty());

    // With no REAL form at all the entity is still created, empty.
    auto none = parseBody(IffWriter().chunk("INFO", Bytes{1}));
    ASSERT_NE(none->entity, nullptr);
    EXPECT_TRUE(none->entity->vertices.empty());
}

TEST(HXCockpit, ArchivesThatAreNotArchivesAreNamedAndLeaveTheirSetsEmpty)
{
    const char* tags[] = {"EJEC", "GUNF", "GHUD", "ARTP"};
    for (const char* tag : tags) {
        SCOPED_TRACE(tag);
        // Eight bytes that are not a PAK archive, under each archive tag in turn.
        const Bytes file = cockpitFile(IffWriter().chunk(tag, Bytes{1, 2, 3, 4, 5, 6, 7, 8}).take());
        OutputCapture capture;
        auto cockpit = parseCockpit(file);
        capture.stop();
        EXPECT_NE(capture.out().find("'" + std::string(tag) + "' is not a PAK archive !."), std::string::npos)
            << capture.out();
        // The sum is 0 only if all four sets stayed empty.
        EXPECT_EQ(cockpit->ejectionArt.count() + cockpit->gunArt.count() + cockpit->hudArt.count() +
                      cockpit->art.count(),
                  0u);
    }
    // The MFD pages' archives are named by their page.
    IffWriter mfds;
    mfds.form("GCAM", IffWriter().chunk("SHAP", Bytes{1, 2, 3}));
    const Bytes file = cockpitFile(IffWriter().form("MONI", moniBody({}, {}, {}, {}, mfds.data(), {})).take());
    EXPECT_NE(outputOf(file).find("'GCAM' is not a PAK archive !."), std::string::npos);
}

TEST(HXCockpit, EjectionArtKeepsOnlyShapesThatExpand)
{
    PakWriter ejec;
    // The middle entry is three bytes that do not expand to a shape.
    ejec.plain(headed(picture(8, 8, 31), 8)).plain(Bytes{1, 2, 3}).plain(headed(picture(6, 6, 32), 8));
    auto cockpit = parseBody(IffWriter().chunk("EJEC", ejec.build()).chunk("GUNF", ejec.build()));
    // Dropping that entry moves the third shape to index 1.
    ASSERT_EQ(cockpit->ejectionArt.count(), 2u);
    EXPECT_TRUE(shapeShows(cockpit->ejectionArt.shapes[1], 6, 6, 32));
    // Gun art is read whole, one shape per entry.
    EXPECT_EQ(cockpit->gunArt.count(), 3u);
}

TEST(HXCockpit, PlaquesAreReadWhenTheDataHoldsThem)
{
    const Bytes plaques = plaquefile::plaqueFile({plaquefile::fontBody({"WIDE"}, plaquefile::glyphPak(4))},
                                                 {picture(2, 2, 1), picture(3, 3, 2), picture(20, 8, 3)});
    {
        // The braces end this MountedData before the next one is made, so the second parse runs
        // over data without the plaques file.
        MountedData data(TreWriter().file(HXCockpit::kPlaquesPath, plaques));
        auto cockpit = parseBody(IffWriter().chunk("INFO", Bytes{1}));
        EXPECT_EQ(cockpit->plaques.fonts.size(), 1u);
        EXPECT_EQ(cockpit->plaques.shapes.count(), 3u);
    }
    MountedData empty(TreWriter().file("OTHER", Bytes{1}));
    OutputCapture capture;
    auto cockpit = parseBody(IffWriter().chunk("INFO", Bytes{1}));
    capture.stop();
    EXPECT_TRUE(cockpit->plaques.fonts.empty());
    EXPECT_EQ(cockpit->plaques.shapes.count(), 0u);
    // A missing plaques file prints nothing.
    EXPECT_EQ(capture.out(), "");
}

TEST(HXCockpit, AFullCockpitFillsEveryRecord)
{
    const Bytes object = objfile::realFile(objfile::polyAppr(objfile::meshPoly(3, 1)));
    MountedData data(TreWriter().file(kObjectPath, object));
    auto cockpit = parseCockpit(fullCockpit("F16CKPT"));

    EXPECT_EQ(cockpit->info, (Bytes{9, 8, 7}));
    EXPECT_EQ(cockpit->hudFileName, "HUD.IFF");
    EXPECT_EQ(cockpit->fade, (Bytes{0, 16, 32, 48}));
    EXPECT_TRUE(shapeShows(&cockpit->vtmpShape, 3, 2, 30));
    EXPECT_EQ(cockpit->art.count(), 5u);
    ASSERT_EQ(cockpit->ejectionArt.count(), 3u);
    EXPECT_TRUE(shapeShows(cockpit->ejectionArt.shapes[1], 6, 6, 32));
    EXPECT_EQ(cockpit->gunArt.count(), 1u);
    EXPECT_EQ(cockpit->hudArt.count(), 2u);
    EXPECT_EQ(cockpit->realInfo, (Bytes{4, 5}));
    EXPECT_EQ(cockpit->entity->triangles.size(), 3u);

    const CockpitMonitor& monitor = cockpit->monitor;
    EXPECT_EQ(monitor.info, (Bytes{1, 1}));
    EXPECT_EQ(monitor.spot, (Bytes{2, 2, 2}));
    EXPECT_TRUE(shapeShows(&monitor.shape, 12, 8, 50));
    EXPECT_TRUE(shapeShows(&monitor.damageShape, 4, 4, 51));
    // The Comm page has info but no shapes.
    EXPECT_EQ(monitor.pages[CockpitMonitor::Comm].info, (Bytes{1, 2, 3}));
    EXPECT_EQ(monitor.pages[CockpitMonitor::Comm].shapes.count(), 0u);
    // From AirRadar on, page p has the single info byte p - 1, and its shape 1 is (1 + p) by 2 in
    // colour 39 + p.
    for (size_t p = CockpitMonitor::AirRadar; p < CockpitMonitor::kPageCount; ++p) {
        SCOPED_TRACE(CockpitMonitor::kPageTags[p]);
        EXPECT_EQ(monitor.pages[p].info, (Bytes{static_cast<uint8_t>(p - 1)}));
        ASSERT_EQ(monitor.pages[p].shapes.count(), 2u);
        EXPECT_TRUE(shapeShows(monitor.pages[p].shapes.shapes[1], static_cast<int>(1 + p), 2, 39 + p));
    }
    const CockpitInstruments& inst = monitor.instruments;
    EXPECT_EQ(inst.radar.x, 5);
    EXPECT_EQ(inst.radar.symbols.count(), 2u);
    EXPECT_TRUE(shapeShows(&inst.radar.zoomShape, 9, 9, 62));
    EXPECT_TRUE(shapeShows(&inst.radar.normalShape, 7, 7, 63));
    EXPECT_EQ(inst.altimeter.x, 100);
    EXPECT_EQ(inst.airspeed.y, 130);
    EXPECT_EQ(inst.warnings.x2, 140);
    EXPECT_EQ(inst.warnings.shapes.count(), 2u);
}
