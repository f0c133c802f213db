/*
 * Tests that CockpitDisplay::init builds its parts from data archives made in memory. It checks
 * which cockpit file the aircraft's object or named cockpit picks, the sizes of the surfaces init
 * makes, its fonts, palette and ejection art, what it leaves out when files are missing, and how
 * far it reads damaged ejection archives. Each test builds a TreWriter from CockpitFiles and
 * mounts it. It then loads fonts, binds a PlayerPlane's plane and calls init with output captured.
 * Mounting comes first so that font loading and init find the files just written.
 */
#include <gtest/gtest.h>

#include "data/FontManager.h"
#include "data/HXPalette.h"
#include "data/ShapeSet.h"
#include "display/IndexedSurface.h"
#include "cockpit/CockpitDisplay.h"
#include "flight/TKJetpPlane.h"
#include "formats/HXCockpit.h"
#include "formats/HXEntity.h"
#include "formats/HXHud.h"
#include "support/CockpitWriter.h"
#include "support/EjectArtWriter.h"
#include "support/FontWriter.h"
#include "support/HudWriter.h"
#include "support/MountedData.h"
#include "support/ObjectWriter.h"
#include "support/OutputCapture.h"
#include "support/PakWriter.h"
#include "support/PaletteWriter.h"
#include "support/PlaneRig.h"

#include <cstring>
#include <memory>
#include <string>

using namespace vftest;

namespace {

// The folder holding both the aircraft objects and the cockpit files, written with backslashes
// like every archive path here.
const std::string kObjects = "..\\..\\DATA\\OBJECTS\\";

std::vector<uint8_t> hudLayouts()
{
    // Both the large "LARG" and the small "SMAL" layout sets, so that init can fill hud->largeSet
    // and hud->smallSet.
    return hudfile::hudFile({{"LARG", hudfile::fullSet(1)}, {"SMAL", hudfile::fullSet(2)}});
}

// The files a flight's cockpit reads; each flag leaves one out.
struct CockpitFiles {
    bool palette = true;
    bool eject = true;
    bool hud = true;
    bool fonts = true;
    // By default only the F-16 cockpit is present; tests that choose cockpits clear this list and
    // push their own paths.
    std::vector<std::pair<std::string, std::vector<uint8_t>>> cockpits = {
        {kObjects + "F16-CKPT.IFF", ckptfile::fullCockpit("")}};

    // Builds a fresh archive on each call, so a test can change the flags or add entries to the
    // returned writer before mounting it.
    TreWriter tre() const
    {
        TreWriter t;
        if (palette) t.file(HXPalette::kGamePalettePath, PaletteWriter().palt(PaletteWriter::ramp6()).paltForm());
        // By the eject tests' expectations, the first five nested archives feed ejectArt1 and the
        // last three feed ejectArt2: two shapes each gives 10, one each gives 3.
        if (eject) t.file(CockpitDisplay::kEjectPath, ejectfile::ejectPak({2, 2, 2, 2, 2, 1, 1, 1}, 3));
        if (hud) t.file(CockpitDisplay::kHudPath, hudLayouts());
        if (fonts) {
            // The fonts flag writes both HUD fonts, small and normal, from the same font pak.
            t.file(CockpitDisplay::kSmallHudFontPath, writeFontPak(60));
            t.file(CockpitDisplay::kHudFontPath, writeFontPak(60));
        }
        for (const auto& [path, bytes] : cockpits) t.file(path, bytes);
        return t;
    }
};

// The player's plane, its object read from `objectPath`, with `cockpitName`
// as the name its data gives its cockpit.
struct PlayerPlane {
    PlaneRig rig{AircraftSpec{}};
    // The entity's name is the object path and cockpitName is the aircraft's own cockpit choice;
    // init reads both to choose a cockpit file.
    PlayerPlane(const std::string& objectPath, const std::string& cockpitName = "")
    {
        rig.entity->name = objectPath;
        rig.entity->cockpitName = cockpitName;
    }
};

// Mounts the files, loads fonts and runs init on a new display bound to the plane, which must
// outlive the display.
std::unique_ptr<CockpitDisplay> initCockpit(const CockpitFiles& files, PlayerPlane& plane)
{
    // Static so the data stays mounted after this function returns, while the test goes on using
    // the display; each call replaces the previous mount.
    static std::unique_ptr<MountedData> mounted;
    mounted = std::make_unique<MountedData>(files.tre());
    FontManager::instance()->loadFonts();
    auto cockpit = std::make_unique<CockpitDisplay>();
    // Must be set before init, which reads the plane's entity to choose the cockpit.
    cockpit->playerPlane = plane.rig.plane.get();
    // Captures what init prints for as long as quiet lives.
    OutputCapture quiet;
    cockpit->init();
    return cockpit;
}

} // namespace

// An unrecognised object loads no cockpit even when F16-CKPT.IFF is present, yet keeps f16Layout.
// A recognised F-22 object whose file is missing does not fall back to the F-16 file. A named
// cockpit that exists wins for any object and keeps the F-16 layout.
TEST(CockpitDisplayInit, CockpitChosenByTheAircraftsObject)
{
    struct Case {
        std::string object;
        std::string cockpitName;
        std::vector<std::string> cockpitFiles;
        bool hasCockpit;
        bool f16;
    } const cases[] = {
        {kObjects + "F-16DES.IFF", "", {"F16-CKPT.IFF"}, true, true},
        {kObjects + "F-22.IFF", "", {"F22-CKPT.IFF"}, true, false},
        {kObjects + "F-22B.IFF", "", {"F22-CKPT.IFF"}, true, false},
        {kObjects + "f-22.IFF", "", {"F22-CKPT.IFF"}, false, true},      // exact case only
        {kObjects + "F-22.IFF", "", {"F16-CKPT.IFF"}, false, false},     // the file it names is missing
        {kObjects + "MIG-29.IFF", "", {"F16-CKPT.IFF", "F22-CKPT.IFF"}, false, true},
        // A cockpit named by the aircraft comes first and keeps the layout.
        {kObjects + "F-22.IFF", "OWNPIT", {"OWNPIT.IFF"}, true, true},
        {kObjects + "MIG-29.IFF", "OWNPIT", {"OWNPIT.IFF"}, true, true},
        // A named cockpit that is missing: the object decides.
        {kObjects + "F-22.IFF", "GONE", {"F22-CKPT.IFF"}, true, false},
    };
    for (const Case& c : cases) {
        CockpitFiles files;
        // Only the case's cockpit files exist, each with the same full cockpit content.
        files.cockpits.clear();
        for (const std::string& name : c.cockpitFiles) files.cockpits.push_back({kObjects + name, ckptfile::fullCockpit("")});
        PlayerPlane plane(c.object, c.cockpitName);
        auto cockpit = initCockpit(files, plane);
        EXPECT_EQ(cockpit->cockpit != nullptr, c.hasCockpit) << c.object << " " << c.cockpitName;
        EXPECT_EQ(cockpit->f16Layout, c.f16) << c.object << " " << c.cockpitName;
        // The debug surface is made whether or not a cockpit was found.
        ASSERT_NE(cockpit->debugSurface, nullptr);
        if (c.hasCockpit) {
            // The full cockpit written by ckptfile carries five art shapes.
            EXPECT_EQ(cockpit->cockpit->art.count(), 5u);
        } else {
            // With no cockpit, no HUD and no HUD surface are made, even though the HUD file and
            // fonts are present.
            EXPECT_EQ(cockpit->hud, nullptr);
            EXPECT_EQ(cockpit->hudSurface, nullptr);
        }
    }
}

// Runs init with every file present and checks each part it builds.
TEST(CockpitDisplayInit, SurfacesFontsPaletteAndEjectionArt)
{
    CockpitFiles files;
    PlayerPlane plane(kObjects + "F-16DES.IFF");
    auto cockpit = initCockpit(files, plane);
    ASSERT_NE(cockpit->cockpit, nullptr);
    ASSERT_NE(cockpit->hud, nullptr);
    EXPECT_NE(cockpit->hud->smallSet, nullptr);
    EXPECT_NE(cockpit->hud->largeSet, nullptr);

    // Each surface's expected width and height. The HUD surface is 150x128, whose centre (75, 64)
    // is the centre the HUD tests draw around.
    const std::pair<IndexedSurface*, std::pair<int, int>> sizes[] = {
        {cockpit->hudSurface.get(), {150, 128}},     {cockpit->leftMfdSurface.get(), {115, 95}},
        {cockpit->rightMfdSurface.get(), {115, 95}}, {cockpit->overlaySurface.get(), {320, 200}},
        {cockpit->altimeterSurface.get(), {33, 29}}, {cockpit->airspeedSurface.get(), {36, 29}},
        {cockpit->messageSurface.get(), {320, 13}},  {cockpit->debugSurface.get(), {320, 200}},
    };
    for (const auto& [surface, size] : sizes) {
        ASSERT_NE(surface, nullptr);
        EXPECT_EQ(surface->width(), size.first);
        EXPECT_EQ(surface->height(), size.second);
    }
    // The radar scope surface takes its size from the cockpit's radar zoom shape, not from a fixed
    // number.
    ASSERT_NE(cockpit->scopeSurface, nullptr);
    const RLEShape& scope = cockpit->cockpit->monitor.instruments.radar.zoomShape;
    EXPECT_EQ(cockpit->scopeSurface->width(), scope.width());
    EXPECT_EQ(cockpit->scopeSurface->height(), scope.height());

    EXPECT_NE(cockpit->shudFont, nullptr);
    EXPECT_NE(cockpit->hudFont, nullptr);

    HXPalette expected;
    const std::vector<uint8_t> paletteFile = PaletteWriter().palt(PaletteWriter::ramp6()).paltForm();
    // The expected palette comes from the same file parsed by HXPalette, so the display's palette
    // must match it byte for byte.
    expected.parse(paletteFile.data(), paletteFile.size(), -4);
    EXPECT_EQ(std::memcmp(cockpit->palette, expected.colors(), sizeof(cockpit->palette)), 0);

    // Ten from five nested archives with two shapes each, and three from three archives with one
    // each.
    EXPECT_EQ(cockpit->ejectArt1->count(), 10u);
    EXPECT_EQ(cockpit->ejectArt2->count(), 3u);
    EXPECT_GE(cockpit->ejectArt3->count(), 3u);
}

// Leaves out the HUD, palette, ejection art and fonts files and checks what init builds without
// them.
TEST(CockpitDisplayInit, MissingFilesLeaveTheirPartsOut)
{
    CockpitFiles files;
    files.hud = false;
    files.palette = false;
    files.eject = false;
    files.fonts = false;
    PlayerPlane plane(kObjects + "F-16DES.IFF");
    auto cockpit = initCockpit(files, plane);
    ASSERT_NE(cockpit->cockpit, nullptr);
    EXPECT_EQ(cockpit->hud, nullptr);
    EXPECT_EQ(cockpit->hudSurface, nullptr);
    // The message surface is not made with these files missing.
    EXPECT_EQ(cockpit->messageSurface, nullptr);
    EXPECT_EQ(cockpit->shudFont, nullptr);
    ASSERT_NE(cockpit->debugSurface, nullptr);
    // With no game palette file the palette stays all zero.
    for (uint8_t byte : cockpit->palette) ASSERT_EQ(byte, 0);
    // The ejection art containers exist even when their file is missing; they are only empty.
    EXPECT_EQ(cockpit->ejectArt1->count(), 0u);
    EXPECT_EQ(cockpit->ejectArt3->count(), 0u);
    // A frame without a HUD still draws the art, and the 3D cockpit's HUD is nothing.
    cockpit->composeFrame(0);
    // Both calls must simply return without a HUD; the test passes if they do not fault.
    cockpit->renderHudSurface();
}

// Each case replaces the ejection file with damaged bytes: too few entries, empty nested archives,
// bytes that are not an archive, and an empty file.
TEST(CockpitDisplayInit, DamagedEjectionArtIsReadAsFarAsItGoes)
{
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    const Case cases[] = {
        {"three entries", ejectfile::ejectPak({2, 2, 2}, 0)},
        {"empty nested archives", ejectfile::ejectPak({0, 0, 0, 0, 0, 0, 0, 0}, 0)},
        {"not an archive", {1, 2, 3}},
        {"nothing", {}},
    };
    for (const Case& c : cases) {
        CockpitFiles files;
        files.eject = false;
        // The default ejection file is left out, so the case's bytes are the only entry at
        // kEjectPath.
        TreWriter tre = files.tre();
        tre.file(CockpitDisplay::kEjectPath, c.bytes);
        // Kept static, as in initCockpit, so each case's mount replaces the one before.
        static std::unique_ptr<MountedData> mounted;
        mounted = std::make_unique<MountedData>(tre);
        PlayerPlane plane(kObjects + "F-16DES.IFF");
        CockpitDisplay cockpit;
        cockpit.playerPlane = plane.rig.plane.get();
        OutputCapture quiet;
        cockpit.init();
        // Whatever is damaged, ejectArt1 never gets more than the ten shapes a whole file gives,
        // and ejectArt2 stays empty because none of these cases reaches the last three nested
        // archives with any shapes.
        EXPECT_LE(cockpit.ejectArt1->count(), 10u) << c.what;
        EXPECT_EQ(cockpit.ejectArt2->count(), 0u) << c.what;
    }
}

TEST(CockpitDisplayInit, NestedArchiveNamingMoreBytesThanItsEntryHolds)
{
    // The first nested archive claims 1 MB; it is read up to its entry's end.
    std::vector<uint8_t> nested = ejectfile::nestedArt(2, 10);
    nested[0] = 0x00;
    nested[1] = 0x00;
    nested[2] = 0x10;
    nested[3] = 0x00;
    // Eight entries: the damaged one, then seven holding one shape each. The first five feed
    // ejectArt1 and the last three feed ejectArt2, hence 4 and 3.
    PakWriter pak;
    pak.plain(nested);
    for (int i = 1; i < 8; ++i) pak.plain(ejectfile::nestedArt(1, 50));
    CockpitFiles files;
    files.eject = false;
    TreWriter tre = files.tre();
    tre.file(CockpitDisplay::kEjectPath, pak.build());
    // A local mount is enough here, because the display is made and dropped inside this test.
    MountedData mounted(tre);
    PlayerPlane plane(kObjects + "F-16DES.IFF");
    CockpitDisplay cockpit;
    cockpit.playerPlane = plane.rig.plane.get();
    OutputCapture quiet;
    cockpit.init();
    EXPECT_EQ(cockpit.ejectArt1->count(), 4u) << "the damaged archive gives nothing, the four others one each";
    EXPECT_EQ(cockpit.ejectArt2->count(), 3u);
}
