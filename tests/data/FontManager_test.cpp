/*
 * Checks the font manager against TRE archives built on the fly. MountedFonts writes font PAKs at
 * five of the fixed paths, plus one path outside the table, into a temporary TRE and mounts it
 * through the process-wide asset manager. The tests then call loadFonts and look fonts up by path.
 * They pin the fixed table of thirty-one paths, show that every missed lookup inserts a null
 * entry, show that reloading keeps the same ShapeFont pointers, and show that a file which is not
 * a PAK still yields an empty font.
 */
#include <gtest/gtest.h>

#include "data/AssetManager.h"
#include "data/FontManager.h"
#include "data/RLEShape.h"
#include "data/ShapeFont.h"
#include "support/FontWriter.h"
#include "support/OutputCapture.h"
#include "support/TempDir.h"
#include "support/TreWriter.h"

#include <string>
#include <vector>

using namespace vftest;
using Bytes = std::vector<uint8_t>;

namespace {

// Paths are matched as exact byte strings, backslashes included; a lookup that differs only in
// case or slash direction misses.
const std::string hud = "..\\..\\DATA\\FONTS\\HUDFONT.SHP";
const std::string shud = "..\\..\\DATA\\FONTS\\SHUDFONT.SHP";
const std::string conv = "..\\..\\DATA\\FONTS\\CONVFONT.SHP";
const std::string calc = "..\\..\\DATA\\FONTS\\CALCFONT.SHP";
const std::string board = "..\\..\\DATA\\FONTS\\BOARDFNT.SHP";
// Sits at index 24 of the table but is never put in the archive, so it exercises the missing-file
// path.
const std::string smallFont = "..\\..\\DATA\\FONTS\\SM-FONT.SHP";

// Mounts a TRE holding font files at some of the fixed paths (SM-FONT.SHP
// absent) through the process-wide asset manager.
struct MountedFonts {
    TempDir dir;
    MountedFonts()
    {
        TreWriter tre;
        // Each font has its own glyph count and each packing variant appears once. A wrong decoder
        // for one packing therefore shows up as a wrong glyph count on that one path.
        tre.file(calc, writeFontPak(10));
        tre.file(conv, writeFontPak(128, FontPacking::LzPak));
        tre.file(hud, writeFontPak(96, FontPacking::LzShapes));
        tre.file(shud, writeFontPak(64, FontPacking::LzwEntries));
        tre.file(board, writeFontPak(5));
        // In the archive but not in the table: loadFonts must not pick it up, which the table size
        // of 5 confirms.
        tre.file("..\\..\\DATA\\FONTS\\NOTAFONT.SHP", writeFontPak(3));
        dir.write("BIGTRE.TRE", tre.build());
        AssetManager::instance()->setBaseFolder(dir.path().string());
        // Swallows whatever the archive loader prints while mounting.
        OutputCapture cap;
        AssetManager::instance()->loadTreArchives({"BIGTRE.TRE"});
    }
};

} // namespace

TEST(FontManager, TheTableHasThirtyOneFontFilesInLoadOrder)
{
    // The fixed indices pin the load order as well as the membership of the table.
    ASSERT_EQ(FontManager::fontPaths.size(), 31u);
    EXPECT_EQ(std::string(FontManager::fontPaths[0]), calc);
    EXPECT_EQ(std::string(FontManager::fontPaths[10]), hud);
    EXPECT_EQ(std::string(FontManager::fontPaths[23]), shud);
    EXPECT_EQ(std::string(FontManager::fontPaths[24]), smallFont);
    EXPECT_EQ(std::string(FontManager::fontPaths[28]), "..\\..\\DATA\\FONTS\\3DSTUFON.SHP");
    EXPECT_EQ(std::string(FontManager::fontPaths[30]), board);
    for (const char* p : FontManager::fontPaths) {
        const std::string path = p;
        // rfind with position 0 returns 0 only when the path starts with the prefix.
        EXPECT_EQ(path.rfind("..\\..\\DATA\\FONTS\\", 0), 0u) << path;
        EXPECT_EQ(path.substr(path.size() - 4), ".SHP") << path;
    }
}

TEST(FontManager, StartsEmptyWithEightBuckets)
{
    FontManager fonts;
    EXPECT_TRUE(fonts.table().empty());
    // Greater-or-equal, because the standard lets an unordered_map round its bucket count up.
    EXPECT_GE(fonts.table().bucket_count(), 8u);
    EXPECT_EQ(fonts.table().max_load_factor(), 1.0f);
}

TEST(FontManager, BeforeLoadingEveryLookupIsNullAndAdded)
{
    FontManager fonts;
    // getFont inserts the key even on a miss, so thirty-one distinct misses leave thirty-one null
    // entries.
    for (const char* p : FontManager::fontPaths) EXPECT_EQ(fonts.getFont(p), nullptr) << p;
    EXPECT_EQ(fonts.table().size(), 31u);
}

TEST(FontManager, LoadsThePresentFontsAndSkipsTheMissingOnes)
{
    MountedFonts mounted;
    FontManager* fonts = FontManager::instance();
    // instance() hands back the same object on every call.
    EXPECT_EQ(FontManager::instance(), fonts);
    OutputCapture cap;
    fonts->loadFonts();
    cap.stop();
    // The absent SM-FONT.SHP is skipped without printing anything.
    EXPECT_EQ(cap.out(), "");

    // Only the fixed paths are loaded.
    EXPECT_EQ(fonts->table().size(), 5u);
    struct Expect {
        const std::string& path;
        size_t glyphs;
    };
    // Glyph 65 is used for fonts with more than 65 glyphs and glyph 1 otherwise, keeping the index
    // in range for the 5-, 10- and 64-glyph fonts.
    for (const Expect& e : {Expect{calc, 10}, Expect{conv, 128}, Expect{hud, 96}, Expect{shud, 64}, Expect{board, 5}}) {
        ShapeFont* font = fonts->getFont(e.path.c_str());
        ASSERT_NE(font, nullptr) << e.path;
        ASSERT_EQ(font->glyphs.size(), e.glyphs) << e.path;
        const RLEShape* a = font->getGlyph(e.glyphs > 65 ? 65 : 1);
        ASSERT_NE(a, nullptr);
        // Glyphs come back already expanded, ready for their width to be read.
        EXPECT_TRUE(a->isExpanded());
        EXPECT_EQ(a->width(), glyphImage(e.glyphs > 65 ? 65 : 1).width);
        // A second lookup finds the existing entry and returns the same pointer.
        EXPECT_EQ(fonts->getFont(e.path.c_str()), font);
    }
    EXPECT_EQ(fonts->getFont(smallFont.c_str()), nullptr);
    EXPECT_EQ(fonts->getFont("..\\..\\DATA\\FONTS\\NOTAFONT.SHP"), nullptr);
}

TEST(FontManager, LookupsAreExactAndAddNullEntries)
{
    MountedFonts mounted;
    FontManager fonts;
    fonts.loadFonts();
    ASSERT_NE(fonts.getFont(hud.c_str()), nullptr);
    const size_t before = fonts.table().size();
    // A lowercase path and a forward-slash path both miss, and each miss adds its own null entry.
    // Repeating a missed key then finds that entry, so the size stays at before + 2.
    EXPECT_EQ(fonts.getFont("..\\..\\data\\fonts\\hudfont.shp"), nullptr);
    EXPECT_EQ(fonts.getFont("../../DATA/FONTS/HUDFONT.SHP"), nullptr);
    EXPECT_EQ(fonts.table().size(), before + 2);
    EXPECT_EQ(fonts.getFont("..\\..\\data\\fonts\\hudfont.shp"), nullptr);
    EXPECT_EQ(fonts.table().size(), before + 2);
}

TEST(FontManager, LoadingAgainReloadsTheFontsInPlace)
{
    MountedFonts mounted;
    FontManager fonts;
    // This lookup inserts a null entry for the path before loading; loadFonts must then fill that
    // same entry rather than leave it null.
    EXPECT_EQ(fonts.getFont(hud.c_str()), nullptr);
    fonts.loadFonts();
    ShapeFont* first = fonts.getFont(hud.c_str());
    ASSERT_NE(first, nullptr);
    fonts.loadFonts();
    // The same font, read again: pointers handed out stay valid, and the
    // glyphs are replaced, not appended to.
    ShapeFont* second = fonts.getFont(hud.c_str());
    EXPECT_EQ(second, first);
    EXPECT_EQ(second->glyphs.size(), 96u);
}

TEST(FontManager, AFontFileThatIsNotAPakGivesAnEmptyFont)
{
    TempDir dir;
    TreWriter tre;
    // Eight bytes that do not form a PAK archive.
    tre.file(hud, Bytes{1, 2, 3, 4, 5, 6, 7, 8});
    dir.write("BIGTRE.TRE", tre.build());
    AssetManager::instance()->setBaseFolder(dir.path().string());
    {
        OutputCapture cap;
        AssetManager::instance()->loadTreArchives({"BIGTRE.TRE"});
    }
    FontManager fonts;
    OutputCapture cap;
    fonts.loadFonts();
    // The message quotes the path exactly as the table holds it.
    EXPECT_EQ(cap.out(), "'" + hud + "' is not a PAK archive !.\n");
    ShapeFont* font = fonts.getFont(hud.c_str());
    ASSERT_NE(font, nullptr);
    // The entry is created even though parsing failed, and getGlyph on an empty font returns null.
    EXPECT_TRUE(font->glyphs.empty());
    EXPECT_EQ(font->getGlyph('A'), nullptr);
}
