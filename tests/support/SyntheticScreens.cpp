#include "support/SyntheticScreens.h"

#include "support/AnimWriter.h"
#include "support/CockpitArtWriter.h"
#include "support/LetterFont.h"
#include "support/MainMenuWriter.h"
#include "support/ObjViewWriter.h"
#include "support/PakWriter.h"
#include "support/PaletteWriter.h"
#include "support/RleWriter.h"
#include "support/ShapeListWriter.h"

#include <array>

namespace vftest {

namespace {

using letterfont::write;
using letterfont::writeCentred;

const char* const kFontsFolder = "..\\..\\DATA\\FONTS\\";
// The option archives' entries these screens read.
constexpr size_t kRegisterBoardEntry = 160;
constexpr size_t kRegisterRangeEntry = 30;
constexpr size_t kKillBoardEntry = 123;

void fill(RleImage& image, int x, int y, int width, int height, uint8_t colour)
{
    for (int row = y; row < y + height; ++row)
        for (int column = x; column < x + width; ++column)
            if (row >= 0 && row < image.height && column >= 0 && column < image.width) image.set(column, row, colour);
}

// A frame of one pixel round the box.
void outline(RleImage& image, int x, int y, int width, int height, uint8_t colour)
{
    fill(image, x, y, width, 1, colour);
    fill(image, x, y + height - 1, width, 1, colour);
    fill(image, x, y, 1, height, colour);
    fill(image, x + width - 1, y, 1, height, colour);
}

std::vector<uint8_t> triples(const std::vector<SyntheticRgb>& colours)
{
    std::vector<uint8_t> bytes;
    for (const SyntheticRgb& c : colours)
        bytes.insert(bytes.end(), {static_cast<uint8_t>(c.red), static_cast<uint8_t>(c.green), static_cast<uint8_t>(c.blue)});
    return bytes;
}

// The registration's colours 0 to 6: ink, board, field, words, frame,
// title, and the call sign's field.
const std::array<SyntheticRgb, 7> kRegisterColours = {
    {{4, 4, 16}, {34, 38, 44}, {60, 60, 54}, {63, 58, 30}, {12, 14, 20}, {63, 63, 63}, {50, 58, 63}}};

// The registration board: a title, the three fields with a light box each
// and their names, and how to go on.
std::vector<uint8_t> registerBoard()
{
    RleImage board = RleImage::filled(320, 200, kSyntheticRegisterBoardColour);
    outline(board, 8, 8, 304, 184, 4);
    writeCentred(board, 0, 30, 320, 10, "PILOT REGISTRATION", 5);
    writeCentred(board, 0, 50, 320, 10, "TYPE YOUR NAMES, TAB TO THE NEXT FIELD", kSyntheticRegisterWordColour);
    // Each field's box holds its 5-pixel letters (the small font), which
    // stand on the line the screen writes at (y 104 for the names, 110 for
    // the call sign): rows 99 to 103 and 105 to 109, with a row of the field
    // under each line and at least one above it. The call sign's box, in a
    // light colour of its own, lies under the names' boxes, which cover its
    // top row where they meet it: the one row between the two lines.
    fill(board, 119, 104, 66, 8, kSyntheticRegisterCallFieldColour);
    fill(board, 85, 97, 66, 8, kSyntheticRegisterFieldColour);
    fill(board, 169, 97, 66, 8, kSyntheticRegisterFieldColour);
    writeCentred(board, 85, 84, 66, 9, "FIRST NAME", kSyntheticRegisterWordColour);
    writeCentred(board, 169, 84, 66, 9, "LAST NAME", kSyntheticRegisterWordColour);
    writeCentred(board, 119, 117, 66, 9, "CALL SIGN", kSyntheticRegisterWordColour);
    writeCentred(board, 0, 150, 320, 10, "RETURN TO JOIN THE WING", kSyntheticRegisterWordColour);
    return mainmenu::nestedShape(encodeRleShape(board));
}

// The kill board: a sheet of paper in a dark frame, its title and the
// pilots' column (the screen writes the other two headings, the lines and
// how to leave); its own palette.
std::vector<uint8_t> killBoard()
{
    RleImage board = RleImage::filled(320, 200, kSyntheticKillBoardFrameColour);
    fill(board, 50, 30, 230, 160, kSyntheticKillBoardPaperColour);
    writeCentred(board, 0, 12, 320, 10, "KILL BOARD", 3);
    write(board, 80, 53, "PILOT", kSyntheticKillBoardInkColour);
    std::vector<uint8_t> colours = PaletteWriter::ramp6();
    const std::vector<uint8_t> own = triples({{2, 2, 2}, {58, 56, 46}, {18, 12, 6}, {63, 52, 12}});
    std::copy(own.begin(), own.end(), colours.begin());
    return ShapeListWriter().shape(encodeRleShape(board)).palette(PaletteWriter().palt(colours).paltForm()).build();
}

// The training menu's colours 0 to 15 (15 keeps the cursor's colour).
std::vector<uint8_t> trainingRange()
{
    std::vector<SyntheticRgb> colours = {{0, 0, 0},    {8, 14, 30},  {36, 38, 44}, {30, 34, 44},
                                         {50, 45, 20}, {63, 63, 63}, {63, 54, 18}, {2, 2, 6}};
    for (int index = static_cast<int>(colours.size()); index < 16; ++index)
        colours.push_back(syntheticGamePaletteColour(index));
    return paletteRange(0, triples(colours));
}

struct TrainingButton {
    int x, y, width, height;
    const char* label;
};
constexpr TrainingButton kTrainingButtons[] = {
    {22, 159, 130, 15, "START TRAINING"}, {161, 159, 130, 15, "UNAVAILABLE"}, {161, 173, 60, 15, "EXIT"}};

// TM.SHP: the strip behind the buttons (at 6, 150), then each button's
// normal and pressed image (placed at the button's corner).
std::vector<uint8_t> trainingStrip()
{
    PakWriter pak;
    pak.plain(encodeRleShape(RleImage::filled(308, 45, 2)));
    for (const TrainingButton& button : kTrainingButtons) {
        if (std::string(button.label) == "UNAVAILABLE") {
            // The button that never acts looks it (dark, dim words), and
            // stops two rows short: the exit button below it starts on its
            // last row, and a row of the strip keeps the two apart.
            for (int image = 0; image < 2; ++image)
                pak.plain(syntheticLabelledButton(0, 0, button.width, button.height - 2, 1, 3, button.label));
            continue;
        }
        pak.plain(syntheticLabelledButton(0, 0, button.width, button.height, kSyntheticTrainingButtonColour, 5,
                                          button.label));
        pak.plain(syntheticLabelledButton(0, 0, button.width, button.height, 4, 7, button.label));
    }
    return pak.build();
}

// A button of the object viewer with what it does on its face: the words
// of the next and exit buttons, an arrow for each turn (the way the object
// turns) and a plus and a minus for the zoom.
std::vector<uint8_t> viewerButton(const objview::ButtonPlace& place, uint8_t face)
{
    constexpr uint8_t ink = kSyntheticLabelColour;
    RleImage image = RleImage::filled(place.width, place.height, face);
    const int cx = place.width / 2, cy = place.height / 2;
    const auto arrow = [&](int dx, int dy) {
        // A triangle pointing along (dx, dy), four pixels deep.
        for (int depth = 0; depth < 5; ++depth)
            for (int side = -depth; side <= depth; ++side) {
                const int along = 2 - depth;
                const int x = cx + dx * along + dy * side, y = cy + dy * along + dx * side;
                if (x >= 0 && y >= 0 && x < image.width && y < image.height) image.set(x, y, ink);
            }
    };
    switch (place.normalEntry) {
    case 0: writeCentred(image, 0, 0, place.width, place.height, "NEXT", ink); break;
    case 14: writeCentred(image, 0, 0, place.width, place.height, "EXIT", ink); break;
    case 2: writeCentred(image, 0, 0, place.width, place.height, "+", ink); break;
    case 4: writeCentred(image, 0, 0, place.width, place.height, "-", ink); break;
    case 6: arrow(0, -1); break;
    case 8: arrow(0, 1); break;
    case 10: arrow(-1, 0); break;
    case 12: arrow(1, 0); break;
    default: break;
    }
    return encodeRleShape(image);
}

// The object viewer's art archive, which the training menu shares: entry 0
// the viewer's frame, 1 the training title (drawn at 4, 0), 4 the viewer's
// buttons, 6 the training backdrop, 7 the training palette range, 8 the
// viewer's background.
std::vector<uint8_t> viewerArt(uint8_t background, uint8_t frameColour, uint8_t buttonColour, uint8_t hoverColour)
{
    RleImage frame = RleImage::filled(320, 200, 255);
    fill(frame, 0, 0, 320, 20, frameColour);
    fill(frame, 0, 150, 320, 50, frameColour);
    std::vector<std::vector<uint8_t>> buttons(15);
    for (const objview::ButtonPlace& place : objview::kButtons) {
        buttons[static_cast<size_t>(place.normalEntry)] = viewerButton(place, buttonColour);
        if (place.normalEntry != 14)
            buttons[static_cast<size_t>(place.normalEntry + 1)] = viewerButton(place, hoverColour);
    }
    RleImage title = RleImage::filled(312, 20, 255);
    writeCentred(title, 0, 4, 312, 12, "TRAINING", 6);
    RleImage backdrop = RleImage::filled(320, 200, kSyntheticTrainingBackdropColour);
    writeCentred(backdrop, 0, 60, 320, 10, "FLY THE TRAINING MISSION", 5);
    writeCentred(backdrop, 0, 80, 320, 10, "ONE AIRCRAFT, ONE TANK, NO CAREER", 6);
    const std::vector<uint8_t> dot = encodeRleShape(RleImage::filled(1, 1, 0));
    PakWriter pak;
    pak.plain(PakWriter::of({encodeRleShape(frame)}))
        .plain(PakWriter::of({encodeRleShape(title)}))
        .plain(PakWriter::of({dot}))
        .plain(PakWriter::of({dot}))
        .plain(PakWriter::of(buttons))
        .plain(PakWriter::of({dot}))
        .plain(PakWriter::of({encodeRleShape(backdrop)}))
        .plain(trainingRange())
        .plain(PakWriter::of({encodeRleShape(RleImage::filled(320, 200, background))}));
    return pak.build();
}

// The save/load dialog's art: three sets of 21 shapes, each the panel, the
// load title, the buttons (save, load, cancel and a third that does
// nothing; normal then pressed), the scroll buttons and fillers. The
// panel names the field and frames the list; the dialog writes the typed
// name and the files in colour 49.
std::vector<uint8_t> dialogArt()
{
    PakWriter pak;
    for (int set = 0; set < 3; ++set) {
        const int width = set == 1 ? 180 : 182;
        const int height = set == 1 ? 129 : 131;
        RleImage panel = RleImage::filled(width, height, kSyntheticDialogPanelColour);
        outline(panel, 0, 0, width, height, kSyntheticLabelColour);
        writeCentred(panel, 35, 7, 107, 12, "SAVE CAREER", kSyntheticLabelColour);
        write(panel, 6, 28, "NAME", kSyntheticLabelColour);
        fill(panel, 32, 26, 120, 11, kSyntheticDialogFieldColour);
        fill(panel, 31, 40, 122, 49, kSyntheticDialogFieldColour);
        outline(panel, 31, 40, 122, 49, kSyntheticLabelColour);
        pak.plain(encodeRleShape(panel));
        RleImage title = RleImage::filled(107, 12, kSyntheticDialogPanelColour);
        writeCentred(title, 0, 0, 107, 12, "LOAD CAREER", kSyntheticLabelColour);
        pak.plain(encodeRleShape(title));
        // The third button never acts, and says so.
        for (const char* label : {"SAVE", "LOAD", "CANCEL", "NOT USED"}) {
            pak.plain(syntheticLabelledButton(0, 0, 75, 12, kSyntheticDialogButtonColour, kSyntheticLightInkColour, label));
            pak.plain(syntheticLabelledButton(0, 0, 75, 12, kSyntheticDialogFieldColour, kSyntheticLabelColour, label));
        }
        for (const char* label : {"UP", "DN"}) {
            pak.plain(syntheticLabelledButton(0, 0, 20, 11, kSyntheticDialogButtonColour, kSyntheticLightInkColour, label));
            pak.plain(syntheticLabelledButton(0, 0, 20, 11, kSyntheticDialogFieldColour, kSyntheticLabelColour, label));
        }
        for (int filler = 14; filler < 21; ++filler) pak.plain(encodeRleShape(RleImage::filled(2, 2, 255)));
    }
    return pak.build();
}

} // namespace

SyntheticRgb syntheticGamePaletteColour(int index)
{
    // The cockpit's greys, words and lamps take a range of their own.
    SyntheticRgb cockpit;
    if (cockpitart::colour(index, cockpit.red, cockpit.green, cockpit.blue)) return cockpit;
    // The wingman's violet at full strength, its hue kept: the ambient share
    // that lights its shaded side leaves it violet rather than next to black.
    if (index == kSyntheticWingmanJetColour) return {63, 0, 61};
    const int i = index % 64;
    return {i, (2 * index) % 64, 63 - i};
}

std::vector<uint8_t> syntheticGamePalette()
{
    std::vector<uint8_t> colours;
    for (int index = 0; index < 256; ++index) {
        const SyntheticRgb c = syntheticGamePaletteColour(index);
        colours.insert(colours.end(), {static_cast<uint8_t>(c.red), static_cast<uint8_t>(c.green), static_cast<uint8_t>(c.blue)});
    }
    return colours;
}

SyntheticRgb syntheticRegisterColour(int index)
{
    if (index >= 0 && index < static_cast<int>(kRegisterColours.size())) return kRegisterColours[static_cast<size_t>(index)];
    return syntheticGamePaletteColour(index);
}

SyntheticRgb syntheticDialogColour(int index)
{
    switch (index) {
    case kSyntheticDialogPanelColour: return {40, 42, 46};
    case kSyntheticDialogFieldColour: return {60, 60, 56};
    case kSyntheticDialogButtonColour: return {18, 22, 34};
    case 47: return {30, 30, 30};
    case kSyntheticLightInkColour: return {63, 63, 63};
    case kSyntheticLabelColour: return {2, 2, 6};
    default: return syntheticGamePaletteColour(index);
    }
}

std::vector<uint8_t> syntheticDialogRange(int last, const std::map<int, SyntheticRgb>& own)
{
    std::vector<SyntheticRgb> colours;
    for (int index = kSyntheticDialogPanelColour; index <= last; ++index) {
        const auto found = own.find(index);
        colours.push_back(found != own.end() ? found->second : syntheticDialogColour(index));
    }
    return paletteRange(kSyntheticDialogPanelColour, triples(colours));
}

std::vector<uint8_t> syntheticLabelledButton(int x, int y, int width, int height, uint8_t face, uint8_t ink,
                                             const std::string& label)
{
    RleImage image = RleImage::filled(width, height, face, -x, -y);
    writeCentred(image, 0, 0, width, height, label, ink);
    return encodeRleShape(image);
}

std::vector<std::vector<uint8_t>> syntheticMenuButtons(uint8_t normalColour, uint8_t pressedColour)
{
    std::vector<std::vector<uint8_t>> buttons;
    for (const uint8_t face : {normalColour, pressedColour})
        for (const char* label : kSyntheticMenuLabels)
            buttons.push_back(syntheticLabelledButton(0, 0, 211, 15, face, kSyntheticLabelColour, label));
    return buttons;
}

SparsePakWriter syntheticScreenShapes()
{
    SparsePakWriter entries;
    entries.entry(kRegisterBoardEntry, registerBoard()).entry(kKillBoardEntry, killBoard());
    return entries;
}

SparsePakWriter syntheticScreenPalettes()
{
    SparsePakWriter entries;
    entries.entry(kRegisterRangeEntry,
                  paletteRange(0, triples(std::vector<SyntheticRgb>(kRegisterColours.begin(), kRegisterColours.end()))));
    return entries;
}

std::vector<SyntheticFile> syntheticScreenFiles(uint8_t viewerBackground, uint8_t viewerFrame, uint8_t viewerButton,
                                                uint8_t viewerHover)
{
    const std::string fonts = kFontsFolder;
    return {
        // The registration writes its names six rows apart: its font is the
        // small one. The ledger writes its lines five rows apart: its font is
        // the tiny one, so that a row of paper stays between two lines.
        {fonts + "SM-FONT.SHP", letterfont::smallFontPak()},
        // The catalogue writes its sums seven rows apart in colour 1 added to
        // the glyphs' value: the small font, whose ink then shows in the
        // labels' colour.
        {fonts + "CALCFONT.SHP", letterfont::smallFontPak(kSyntheticLabelColour - 1)},
        {fonts + "LEDGFONT.SHP", letterfont::tinyFontPak(kSyntheticLabelColour)},
        {fonts + "OPTFONT.SHP", letterfont::fontPak()},
        // The kill board writes its GROUND heading 58 pixels left of the
        // column under it: its letters are the wide ones.
        {fonts + "BOARDFNT.SHP", letterfont::wideFontPak()},
        {"..\\..\\DATA\\GAMEFLOW\\SAVELOAD.SHP", dialogArt()},
        {"..\\..\\DATA\\GAMEFLOW\\TM.SHP", trainingStrip()},
        {"..\\..\\DATA\\GAMEFLOW\\OBJVIEW.PAK", viewerArt(viewerBackground, viewerFrame, viewerButton, viewerHover)},
    };
}

} // namespace vftest
