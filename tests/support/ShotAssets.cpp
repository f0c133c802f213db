/*
 * Builds the option archives in memory, packs them into a TRE and mounts it for the process-wide
 * asset manager. shapeEntry() supplies each default shape entry, and the Layout can override
 * entries, truncate them or add a font and music. optionShot() builds option-screen shots that
 * refer to those entries by index.
 */
#include "support/ShotAssets.h"

#include "data/AssetManager.h"
#include "data/FontManager.h"
#include "support/AnimWriter.h"
#include "support/FontWriter.h"
#include "support/MenuMusic.h"
#include "support/MountedData.h"
#include "support/OutputCapture.h"
#include "support/PakWriter.h"
#include "support/PaletteWriter.h"
#include "support/RleWriter.h"
#include "support/ShapeListWriter.h"
#include "support/TreWriter.h"

namespace vftest {

namespace {

// A w x h box of one colour with its top-left corner at (x, y) of a picture
// that starts at the frame's top left.
std::vector<uint8_t> placedBox(int x, int y, int w, int h, uint8_t colour)
{
    // The picture is filled with 255 and only the box is painted, so it reaches from the frame's
    // top left to the box's far corner. For (50, 30, 10, 10) the picture is 60x40, and its first
    // 50 columns and 30 rows are 255.
    RleImage image = RleImage::filled(x + w, y + h, 255);
    for (int row = y; row < y + h; ++row)
        for (int column = x; column < x + w; ++column) image.set(column, row, colour);
    return encodeRleShape(image);
}

std::vector<uint8_t> shapeEntry(size_t entry)
{
    switch (entry) {
    case 0:
        return PakWriter::of({placedBox(50, 30, 10, 10, 10), placedBox(50, 30, 10, 10, 11),
                              placedBox(50, 30, 10, 10, 12), placedBox(50, 30, 10, 10, 13)});
    case 1:
        return PakWriter::of({placedBox(100, 60, 20, 20, 20)});
    case 2:
        return ShapeListWriter()
            .shape(placedBox(200, 60, 10, 10, 21))
            .palette(PaletteWriter().palt(PaletteWriter::ramp6()).paltForm())
            .build();
    case 3:
        return PakWriter::of({placedBox(250, 100, 10, 10, 30), placedBox(250, 100, 10, 10, 31),
                              placedBox(250, 100, 10, 10, 32)});
    case 4:
        // Entry 4 is a single picture covering the whole 320x200 frame.
        return PakWriter::of({placedBox(0, 0, 320, 200, 40)});
    case 141:
        return PakWriter::of({placedBox(0, 0, 320, 40, 50)});
    case 142: {
        std::vector<std::vector<uint8_t>> marks;
        // Tally mark i is colour 70 + i, so the seven marks use colours 70 to 76.
        for (int i = 0; i < 7; ++i) marks.push_back(placedBox(0, 0, 8, 8, static_cast<uint8_t>(70 + i)));
        return PakWriter::of(marks);
    }
    case 143:
        return PakWriter::of({placedBox(50, 100, 10, 10, 80), placedBox(0, 0, 320, 200, 81),
                              placedBox(50, 100, 10, 10, 82)});
    default:
        break;
    }
    // Map pieces 128 to 134 use colours 60 to 66; piece 133 (colour 65) is larger so it can be
    // told apart by size.
    if (entry >= 128 && entry <= 134) {
        const uint8_t colour = static_cast<uint8_t>(60 + entry - 128);
        return PakWriter::of({entry == 133 ? placedBox(0, 0, 100, 60, colour) : placedBox(0, 0, 20, 20, colour)});
    }
    // Every other entry is an empty byte vector, which is still written as a PAK entry so later
    // indices keep their positions.
    return {};
}

} // namespace

// Each layer entry becomes a kind-1 layer whose first byte is the shapes archive index. Each
// palette entry is paired with 0.
OptionsSpec::Shot optionShot(uint8_t id, const std::vector<uint8_t>& layerEntries,
                             const std::vector<uint8_t>& paletteEntries)
{
    OptionsSpec::Shot shot;
    shot.id = id;
    for (const uint8_t entry : layerEntries) {
        OptionsSpec::Layer layer;
        layer.kind = 1;
        layer.bytes[0] = entry;
        shot.layers.push_back(layer);
    }
    for (const uint8_t entry : paletteEntries) shot.palettes.push_back({entry, 0});
    return shot;
}

// The options-only constructor delegates to the Layout one, so every other setting keeps its
// default.
ShotAssets::ShotAssets(const OptionsSpec& options) : ShotAssets([&] {
    Layout layout;
    layout.options = options;
    return layout;
}())
{
}

ShotAssets::ShotAssets(const Layout& layout)
{
    PakWriter shapes;
    // An override replaces the default entry, and indices at or past shapeEntries are never
    // written.
    for (size_t i = 0; i < layout.shapeEntries; ++i) {
        const auto found = layout.shapeOverrides.find(i);
        shapes.plain(found != layout.shapeOverrides.end() ? found->second : shapeEntry(i));
    }
    PakWriter palettes;
    for (size_t i = 0; i < layout.paletteEntries; ++i) {
        const auto found = layout.paletteOverrides.find(i);
        palettes.plain(found != layout.paletteOverrides.end()
                           ? found->second
                           : paletteRange(paletteColour(i), {63, static_cast<uint8_t>(i), 0}));
    }

    TreWriter tre;
    tre.file(optionsPath, OptionsWriter::write(layout.options))
        .file(shapesPath, shapes.build())
        .file(palettesPath, palettes.build());
    if (layout.withFont) tre.file(fontPath, writeFontPak(128));
    if (layout.musicTunes > 0) writeMenuBankMusic(tre, layout.musicTunes);

    // The capture lasts to the end of the constructor, so it silences mounting and font loading
    // alike.
    OutputCapture quiet;
    mountArchive(dir, tre, "SHOTS");
    AssetManager* assets = AssetManager::instance();
    // The asset manager's option paths are pointed at the files just mounted, and fonts are loaded
    // only after the archive is in place.
    assets->optionsIffPath = optionsPath;
    assets->optShapesPakPath = shapesPath;
    assets->optPalettesPakPath = palettesPath;
    FontManager::instance()->loadFonts();
}

} // namespace vftest
