#include "game/EssentialFiles.h"

#include "data/AssetManager.h"
#include "data/HXPalette.h"
#include "data/PakArchive.h"
#include "data/TreArchive.h"
#include "engine/NoticeScreen.h"

#include <algorithm>

namespace {

const char* const kArchives[] = {"BIGTRE.TRE", "LILTRE.TRE", "VOCLIST.TRE"};

// An archive counts as read when it was mounted with at least one entry.
bool archiveRead(const AssetManager& assets, const std::string& name)
{
    const auto& archives = assets.getArchives();
    return std::any_of(archives.begin(), archives.end(), [&name](const auto& archive) {
        return archive && archive->name == name && !archive->entries.empty();
    });
}

// The game palette read gives every one of its entries from the file: a
// palette chunk was there and was read whole. One cut short reads its
// missing entries as black, which leaves the cockpit and most pictures dark.
bool paletteRead(AssetManager& assets)
{
    HXPalette palette;
    if (!palette.loadGamePalette(assets)) return false;
    return palette.entriesRead == HXPalette::EntryCount;
}

bool pakRead(AssetManager& assets, const std::string& path)
{
    const TreEntry* entry = assets.getEntryByName(path);
    if (!entry) return false;
    PakArchive pak;
    pak.parse("", entry->data, entry->size);
    return pak.isValid() && pak.getNumEntries() > 0;
}

// The file name after the last folder separator of an archive path.
std::string fileName(const std::string& path)
{
    const size_t slash = path.find_last_of("\\/");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace

std::vector<std::string> EssentialFiles::check(AssetManager& assets)
{
    std::vector<std::string> lines;
    for (const char* name : kArchives) {
        if (archiveRead(assets, name)) continue;
        lines.push_back(std::string(name) + " is missing or damaged: the game's data in it cannot be used.");
    }
    // Without any archive the files inside them are not worth naming one by one.
    if (!assets.getArchives().empty()) {
        if (!paletteRead(assets))
            lines.push_back(fileName(HXPalette::kGamePalettePath) +
                            " is missing or damaged: the game has no colours and stays dark.");
        for (const std::string* path : {&assets.optShapesPakPath, &assets.optPalettesPakPath}) {
            if (pakRead(assets, *path)) continue;
            lines.push_back(fileName(*path) + " is missing or damaged: the menus cannot be drawn.");
            }
    }
    if (!lines.empty()) lines.push_back(NoticeScreen::kCopyTheFiles);
    return lines;
}
