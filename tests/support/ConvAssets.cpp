/*
 * Builds conversation assets in memory, packs them into a TRE archive in a folder, and mounts it
 * in the AssetManager singleton. The helpers build PAKs of shapes and palettes in distinct
 * colours, and defaultConvData builds a data file of backgrounds, a face, figures and palettes.
 * The constructor writes the archive, sets the base folder and loads it, and only then points the
 * manager's conversation paths at the packed entries.
 */
#include "support/ConvAssets.h"

#include "data/AssetManager.h"
#include "support/AnimWriter.h"
#include "support/AnimationAssets.h"
#include "support/ConvWriter.h"
#include "support/FontWriter.h"
#include "support/OutputCapture.h"
#include "support/PakWriter.h"
#include "support/PaletteWriter.h"
#include "support/RleWriter.h"
#include "support/ShapeListWriter.h"
#include "support/TreWriter.h"

namespace vftest {

namespace {

std::vector<uint8_t> filledBox(int width, int height, uint8_t colour)
{
    return encodeRleShape(RleImage::filled(width, height, colour));
}

std::vector<uint8_t> nestedPak(const std::vector<uint8_t>& shape)
{
    return PakWriter().plain(shape).build();
}

// A 320 x 100 shape transparent but for one block.
std::vector<uint8_t> block(int x0, int x1, int y0, int y1, uint8_t colour)
{
    RleImage image = RleImage::filled(320, 100, 255);
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) image.set(x, y, colour);
    return encodeRleShape(image);
}

std::vector<uint8_t> faceList()
{
    ShapeListWriter list;
    // There are 54 shapes, each 320x100 and clear but for one block. Shape 1 is a wide block of
    // colour 41, shapes 3 to 12 share a spot at rows 70 to 79, and shape 54 sits at the top left.
    // The rest use colour 40 + k, so shape 20 is colour 60.
    for (int k = 1; k <= 54; ++k) {
        if (k == 1)
            list.shape(block(100, 219, 0, 99, 41));
        else if (k == 2)
            list.shape(block(150, 159, 10, 19, 42));
        else if (k == 35)
            list.shape(block(170, 179, 10, 19, 75));
        else if (k >= 3 && k <= 12)
            list.shape(block(150, 169, 70, 79, static_cast<uint8_t>(40 + k)));
        else if (k == 54)
            list.shape(block(0, 39, 0, 9, 94));
        else
            list.shape(block(120, 129, 40, 49, static_cast<uint8_t>(40 + k)));
    }
    return list.build();
}

std::vector<uint8_t> triples(int count, uint8_t r, uint8_t g, uint8_t b)
{
    std::vector<uint8_t> out;
    for (int i = 0; i < count; ++i) out.insert(out.end(), {r, g, b});
    return out;
}

} // namespace

std::vector<uint8_t> ConvAssets::convShapesPak()
{
    // The entries are two nested full-width boxes (colours 30 and 31), the face list, a PAK of two
    // boxes, and a shape list with its own palette.
    return PakWriter()
        .plain(nestedPak(filledBox(320, 120, 30)))
        .plain(nestedPak(filledBox(320, 200, 31)))
        .plain(faceList())
        .plain(PakWriter().plain(filledBox(20, 40, 60)).plain(filledBox(10, 10, 61)).build())
        .plain(ShapeListWriter()
                   .shape(filledBox(16, 16, 62))
                   .palette(PaletteWriter().palt(PaletteWriter::uniform(10, 10, 10)).paltForm())
                   .build())
        .build();
}

std::vector<uint8_t> ConvAssets::convPalettesPak()
{
    std::vector<uint8_t> face;
    // There are 55 entries for colours 40 to 94, with red as c % 64: 40 to 63 keep their value and
    // 94 gives 30.
    for (int c = 40; c <= 94; ++c) face.insert(face.end(), {static_cast<uint8_t>(c % 64), 20, 40});
    // Colours 30 to 200: the location's two, then the text colour at the end.
    std::vector<uint8_t> location = triples(171, 0, 0, 0);
    location[0] = 10, location[1] = 20, location[2] = 30;
    location[3] = 5, location[4] = 5, location[5] = 5;
    location[(200 - 30) * 3] = 63, location[(200 - 30) * 3 + 1] = 63, location[(200 - 30) * 3 + 2] = 0;
    return PakWriter()
        .plain(paletteRange(30, location))
        .plain(paletteRange(40, face))
        .plain(paletteRange(60, triples(3, 63, 0, 0)))
        .plain(paletteRange(60, triples(3, 0, 0, 63)))
        .build();
}

std::vector<uint8_t> ConvAssets::optShapesPak()
{
    return PakWriter().plain(nestedPak(filledBox(320, 40, 33))).build();
}

std::vector<uint8_t> ConvAssets::optPalettesPak()
{
    return PakWriter().plain(paletteRange(33, {40, 40, 40})).build();
}

std::vector<uint8_t> ConvAssets::defaultConvData()
{
    ConvDataWriter data;
    data.background({"room", {{0, 0, 0}, {1, 0, 0}}})
        .background({"s_wing", {{0, 1, 0}}})
        .face("pilot", 2)
        .figure("red1", 3)
        .figure("guard", 3)
        .figurePalette("guard", 3)
        .figurePalette("red1", 2)
        .facePalette("normal", 1);
    for (const char* name : {"wblade", "wfrost", "wember", "wtalon", "wdrift"}) data.figure(name, 4);
    return data.build();
}

ConvAssets::ConvAssets(const std::vector<std::vector<uint8_t>>& conversations, const std::vector<uint8_t>& convData)
{
    PakWriter conv;
    for (const auto& entry : conversations) conv.plain(entry);
    std::vector<uint8_t> tone(11025);
    // 11025 samples of a square wave with period 20: ten at 0x40, then ten at 0xC0.
    for (size_t i = 0; i < tone.size(); ++i) tone[i] = i % 20 < 10 ? 0x40 : 0xC0;

    const char* folder = "..\\..\\DATA\\GAMEFLOW\\";
    TreWriter tre;
    tre.file(std::string(folder) + "CONVSHPS.PAK", convShapesPak())
        .file(std::string(folder) + "CONVPALS.PAK", convPalettesPak())
        .file(std::string(folder) + "OPTSHPS.PAK", optShapesPak())
        .file(std::string(folder) + "OPTPALS.PAK", optPalettesPak())
        .file(std::string(folder) + "CONVDATA.IFF", convData)
        .file(std::string(folder) + "CONV.PAK", conv.build())
        .file("..\\..\\DATA\\FONTS\\CONVFONT.SHP", writeFontPak(128))
        .file("..\\..\\DATA\\FONTS\\OPTFONT.SHP", writeFontPak(128))
        .file("F:HELLO.VOC", vocClip(tone));
    // The asset manager keeps files by name for the whole run: a new name for every mount.
    static int mounts = 0;
    // The first mount is CONV1.TRE, the next CONV2.TRE.
    const std::string name = "CONV" + std::to_string(++mounts) + ".TRE";
    dir.write(name, tre.build());

    AssetManager* assets = AssetManager::instance();
    assets->setBaseFolder(dir.path().string());
    OutputCapture quiet;
    assets->loadTreArchives({name});
    // Paths are set after loading and use the folder-prefixed names the archive entries were
    // written under.
    assets->convShapesPakPath = std::string(folder) + "CONVSHPS.PAK";
    assets->convPalettesPakPath = std::string(folder) + "CONVPALS.PAK";
    assets->optShapesPakPath = std::string(folder) + "OPTSHPS.PAK";
    assets->optPalettesPakPath = std::string(folder) + "OPTPALS.PAK";
    assets->convDataIffPath = std::string(folder) + "CONVDATA.IFF";
    assets->convPakPath = std::string(folder) + "CONV.PAK";
}

} // namespace vftest
