#include "support/SyntheticDataSet.h"

#include "support/PakWriter.h"
#include "support/PaletteWriter.h"
#include "support/RleWriter.h"
#include "support/TreWriter.h"

#include <fstream>
#include <stdexcept>

namespace vftest {

namespace {

std::vector<uint8_t> shape(int width, int height, uint8_t colour)
{
    return encodeRleShape(RleImage::filled(width, height, colour));
}

// An arrow of `colour` with a darker rim, `size` pixels tall.
std::vector<uint8_t> arrow(int size, uint8_t colour, uint8_t rim)
{
    RleImage image = RleImage::filled(size, size, 255);
    for (int row = 0; row < size; ++row)
        for (int column = 0; column <= row && column < size; ++column)
            image.set(column, row, column == 0 || column == row || row == size - 1 ? rim : colour);
    return encodeRleShape(image);
}

// A font of 128 glyphs: printable characters are a filled block, the rest blank.
std::vector<uint8_t> font(int width, int height, uint8_t colour)
{
    PakWriter pak;
    for (int c = 0; c < 128; ++c) pak.plain(shape(width, height, c > 32 ? colour : 255));
    return pak.build();
}

std::vector<uint8_t> mainMenu()
{
    PakWriter buttons;
    for (int i = 0; i < 10; ++i)
        buttons.plain(shape(211, 15, static_cast<uint8_t>(i < 5 ? kSyntheticButtonColour : kSyntheticPressedColour)));
    PakWriter board;
    board.plain(shape(232, 100, kSyntheticBoardColour));
    // A palette range: first index, count, then 6-bit triples.
    std::vector<uint8_t> range = {kSyntheticBoardColour, 0, 1, 0, 63, 40, 0};
    PakWriter menu;
    menu.plain(buttons.build()).plain(board.build()).plain(range);
    return menu.build();
}

void writeFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + path.string());
}

} // namespace

SyntheticDataSet writeSyntheticDataSet(const std::filesystem::path& folder)
{
    std::filesystem::create_directories(folder);
    SyntheticDataSet result;

    PakWriter mouse;
    mouse.plain(arrow(11, kSyntheticCursorColour, 0))   // over a click zone
        .plain(arrow(9, kSyntheticCursorColour, 0))     // the normal cursor
        .plain(arrow(7, kSyntheticCursorColour, 0))
        .plain(arrow(7, kSyntheticCursorColour, 0));

    TreWriter big;
    big.file("..\\..\\DATA\\PALETTE\\PALETTE.IFF", PaletteWriter().palt(PaletteWriter::ramp6(), 0).paltForm())
        .file("..\\..\\DATA\\MOUSE.SHP", mouse.build())
        .file("..\\..\\DATA\\FONTS\\CONVFONT.SHP", font(6, 8, 20))
        .file("..\\..\\DATA\\FONTS\\MAINOPT.SHP", font(5, 7, 21))
        .file("..\\..\\DATA\\GAMEFLOW\\MAINMENU.PAK", mainMenu());
    writeFile(folder / "BIGTRE.TRE", big.build());
    result.archives.push_back({"BIGTRE.TRE", big.entryCount()});

    TreWriter lil;
    lil.file("..\\..\\DATA\\GAMEFLOW\\README.TXT", std::string("synthetic data set\n"));
    writeFile(folder / "LILTRE.TRE", lil.build());
    result.archives.push_back({"LILTRE.TRE", lil.entryCount()});

    TreWriter voc;
    voc.file("..\\..\\DATA\\SOUND\\SILENCE.VOC", std::vector<uint8_t>(16, 0x80))
        .file("..\\..\\DATA\\SOUND\\CLICK.VOC", std::vector<uint8_t>(16, 0x7F));
    writeFile(folder / "VOCLIST.TRE", voc.build());
    result.archives.push_back({"VOCLIST.TRE", voc.entryCount()});
    return result;
}

} // namespace vftest
