/*
 * Loads the shape fonts named in fontPaths from the mounted TRE archives and hands them out by
 * path. ownedFonts owns one ShapeFont for each path loaded so far, and fonts maps each path to the
 * raw pointer that getFont returns. A reload refills the owned object rather than replacing it.
 * loadFonts finds entries only through getEntryByName, so the archives must already be mounted in
 * the asset manager.
 */
#include "data/FontManager.h"

#include "data/ServiceHolder.h"
#include "data/AssetManager.h"
#include "data/PakArchive.h"
#include "data/ShapeFont.h"

#include <memory>

const std::array<const char*, FontManager::FontCount> FontManager::fontPaths = {
    "..\\..\\DATA\\FONTS\\CALCFONT.SHP", "..\\..\\DATA\\FONTS\\CAMROPT.SHP",  "..\\..\\DATA\\FONTS\\CHKEXIT.SHP",
    "..\\..\\DATA\\FONTS\\COCKOPT.SHP",  "..\\..\\DATA\\FONTS\\CONVFONT.SHP", "..\\..\\DATA\\FONTS\\DETLOPT.SHP",
    "..\\..\\DATA\\FONTS\\FLITOPT.SHP",  "..\\..\\DATA\\FONTS\\FORMFONT.SHP", "..\\..\\DATA\\FONTS\\GAMEOPT.SHP",
    "..\\..\\DATA\\FONTS\\GRAVFONT.SHP", "..\\..\\DATA\\FONTS\\HUDFONT.SHP",  "..\\..\\DATA\\FONTS\\JOYCALIB.SHP",
    "..\\..\\DATA\\FONTS\\LEDGFONT.SHP", "..\\..\\DATA\\FONTS\\MAINOPT.SHP",  "..\\..\\DATA\\FONTS\\MAPFONT.SHP",
    "..\\..\\DATA\\FONTS\\MENBGRND.SHP", "..\\..\\DATA\\FONTS\\MENFONT.SHP",  "..\\..\\DATA\\FONTS\\MTYPEBUT.SHP",
    "..\\..\\DATA\\FONTS\\OPTFONT.SHP",  "..\\..\\DATA\\FONTS\\OVBKGRND.SHP", "..\\..\\DATA\\FONTS\\OVBUTUD.SHP",
    "..\\..\\DATA\\FONTS\\OVPLAT.SHP",   "..\\..\\DATA\\FONTS\\RESTART.SHP",  "..\\..\\DATA\\FONTS\\SHUDFONT.SHP",
    "..\\..\\DATA\\FONTS\\SM-FONT.SHP",  "..\\..\\DATA\\FONTS\\TR1PLAT.SHP",  "..\\..\\DATA\\FONTS\\TR2BUTUD.SHP",
    "..\\..\\DATA\\FONTS\\TR2PLAT.SHP",  "..\\..\\DATA\\FONTS\\3DSTUFON.SHP", "..\\..\\DATA\\FONTS\\AUDIOPT.SHP",
    "..\\..\\DATA\\FONTS\\BOARDFNT.SHP",
};

FontManager* FontManager::instance()
{
    return ServiceHolder<FontManager>::get();
}

void FontManager::destroyInstance()
{
    ServiceHolder<FontManager>::destroy();
}

FontManager::FontManager()
{
    // Keeps at most one element per bucket on average, with at least 8 buckets from the start.
    fonts.max_load_factor(1.0f);
    fonts.rehash(8);
}

FontManager::~FontManager() = default;

void FontManager::loadFonts()
{
    AssetManager* assets = AssetManager::instance();
    for (const char* path : fontPaths) {
        const TreEntry* entry = assets->getEntryByName(path);
        // A path the archives lack leaves any font loaded earlier for it as it was.
        if (entry == nullptr) continue;
        PakArchive pak;
        pak.parse(path, entry->data, entry->size);
        // The owned font is created only on the first load of a path. Later loads clear and refill
        // the same object, so pointers from getFont stay valid.
        std::unique_ptr<ShapeFont>& font = ownedFonts[path];
        if (!font) font = std::make_unique<ShapeFont>();
        font->clear();
        font->initFromPak(pak);
        fonts[path] = font.get();
    }
}

ShapeFont* FontManager::getFont(const char* path)
{
    // operator[] adds the path with no font when it is not there.
    return fonts[path ? path : ""];
}
