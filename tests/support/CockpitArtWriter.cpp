#include "support/CockpitArtWriter.h"

#include "support/CockpitWriter.h"
#include "support/HudWriter.h"
#include "support/IffWriter.h"
#include "support/LetterFont.h"
#include "support/ObjectWriter.h"
#include "support/PakWriter.h"
#include "support/PlaqueWriter.h"
#include "support/RleWriter.h"
#include "support/ShapeChunkWriter.h"

#include <array>
#include <cmath>
#include <cstdlib>
#include <utility>

namespace vftest::cockpitart {

namespace {

using namespace shapechunk;

constexpr uint8_t kClear = 255;
constexpr double kPi = 3.14159265358979;

// ---- Drawing into pictures ----------------------------------------------------

void put(RleImage& image, int x, int y, uint8_t c)
{
    if (x >= 0 && y >= 0 && x < image.width && y < image.height) image.set(x, y, c);
}

void fill(RleImage& image, int x, int y, int width, int height, uint8_t c)
{
    for (int row = y; row < y + height; ++row)
        for (int column = x; column < x + width; ++column) put(image, column, row, c);
}

void outline(RleImage& image, int x, int y, int width, int height, uint8_t c)
{
    fill(image, x, y, width, 1, c);
    fill(image, x, y + height - 1, width, 1, c);
    fill(image, x, y, 1, height, c);
    fill(image, x + width - 1, y, 1, height, c);
}

void line(RleImage& image, int x0, int y0, int x1, int y1, uint8_t c)
{
    const int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
    const int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
    int error = dx + dy;
    for (;;) {
        put(image, x0, y0, c);
        if (x0 == x1 && y0 == y1) break;
        const int twice = 2 * error;
        if (twice >= dy) {
            error += dy;
            x0 += sx;
        }
        if (twice <= dx) {
            error += dx;
            y0 += sy;
        }
    }
}

// The points of a circle, or of the part of it from 12 o'clock clockwise
// through `turn` of a whole turn.
void arc(RleImage& image, double cx, double cy, double radius, uint8_t c, double turn = 1.0)
{
    const int steps = static_cast<int>(8 * radius * turn) + 8;
    for (int i = 0; i <= steps; ++i) {
        const double a = 2 * kPi * turn * i / steps;
        put(image, static_cast<int>(std::lround(cx + radius * std::sin(a))),
            static_cast<int>(std::lround(cy - radius * std::cos(a))), c);
    }
}

void disc(RleImage& image, double cx, double cy, double radius, uint8_t c)
{
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= radius * radius) image.set(x, y, c);
}

void text(RleImage& image, int x, int y, const std::string& words, uint8_t c)
{
    letterfont::write(image, x, y, words, c);
}

void centred(RleImage& image, int x, int y, int width, const std::string& words, uint8_t c)
{
    letterfont::write(image, x + (width - letterfont::width(words)) / 2, y, words, c);
}

RleImage clear(int width, int height)
{
    return RleImage::filled(width, height, kClear);
}

// ---- HUD ----------------------------------------------------------------------

RleImage hudLine(int width, int height)
{
    return RleImage::filled(width, height, kHudInk);
}

// The nav-point caret: a small triangle pointing down at the tape.
RleImage caret()
{
    RleImage image = clear(5, 3);
    fill(image, 0, 0, 5, 1, kHudInk);
    fill(image, 1, 1, 3, 1, kHudInk);
    put(image, 2, 2, kHudInk);
    return image;
}

RleImage ring(int radius, bool dot)
{
    RleImage image = clear(2 * radius + 1, 2 * radius + 1);
    arc(image, radius, radius, radius, kHudInk);
    if (dot) put(image, radius, radius, kHudInk);
    return image;
}

RleImage hollowBox(int size)
{
    RleImage image = clear(size, size);
    outline(image, 0, 0, size, size, kHudInk);
    return image;
}

RleImage cross(int size)
{
    RleImage image = clear(size, size);
    fill(image, 0, size / 2, size, 1, kHudInk);
    fill(image, size / 2, 0, 1, size, kHudInk);
    return image;
}

// The gun sight: shape 0 the pipper, shapes 1 to 12 the range marks, an arc
// round the pipper for every thousand feet (shape 9 the whole ring: twelve
// thousand feet and more, 10 to 12 nine to eleven).
Bytes gunSight()
{
    std::vector<RleImage> shapes = {ring(6, true)};
    const int thousands[12] = {1, 2, 3, 4, 5, 6, 7, 8, 12, 9, 10, 11};
    for (const int feet : thousands) {
        RleImage mark = clear(19, 19);
        arc(mark, 9, 9, 9, kHudInk, feet / 12.0);
        mark.originX = 9;
        shapes.push_back(mark);
    }
    return pak(shapes);
}

Bytes targetSymbols()
{
    return pak({hollowBox(5), hollowBox(11)});
}

Bytes shapeChunk(const RleImage& image)
{
    return headed(image, 8);
}

struct HudLook {
    std::array<int16_t, 2> centre;  // on the 320x200 frame
    int16_t tapeSpacing;            // pixels per 50 knots and per 500 feet
    int16_t headingSpacing;         // pixels per 10 degrees
    std::array<int16_t, 5> ladder;  // per 5 degrees, label gap, bar, end tick, centre gap
    int16_t circle;                 // the missile seeker's radius
};

// Where the texts sit, from the HUD's centre (the HUD's surface reaches 75
// to either side and 64 up and down; the front view's frame shows it from 56
// up), so that a pilot reads each at a
// glance: nothing of the pitch ladder's labels, at any attitude, comes
// near them, nor the heading tape's numbers. Over the heading tape, two
// rows: load, throttle, flaps and Mach number, then gear and air brake at
// the sides (the nav-point mark runs in the middle). Under the ladder's
// reach, beside and under the tapes: the stores and the nav point's
// distance, the sight's mode and the radar altitude, and in the middle the
// target's range, closure and in-range words, over the panel's lower middle
// (the front view's screens cover the sides lower down).
using Field = std::pair<std::string, std::array<int16_t, 3>>;
const std::vector<Field> kTextFields = {
    {"CLSR", {1, kTargetTextX, kTargetTextY + 9}},
    {"TARG", {1, kTargetTextX, kTargetTextY}},
    {"NUMW", {1, kStoresTextX, kStoresTextY}},
    {"HUDM", {1, -75, 34}},
    {"IRNG", {1, kTargetTextX, kTargetTextY + 18}},
    {"GFRC", {1, -75, -56}},
    {"MAXG", {0, 0, 0}},
    {"MACH", {1, 42, -56}},
    {"WAYP", {1, 34, 25}},
    {"RALT", {1, 34, 34}},
    {"LNDG", {1, -75, -48}},
    {"FLAP", {1, -8, -56}},
    {"SPDB", {1, 42, -48}},
    {"THRO", {1, -36, -56}},
    {"CALA", {0, 0, 0}},
};

Bytes hudSet(const HudLook& look, const std::string& label)
{
    using namespace hudfile;
    const Bytes tick = shapeChunk(hudLine(5, 1));
    const Bytes small = shapeChunk(hudLine(3, 1));
    // The tapes stand at the sides, clear of the ladder's labels, and end
    // above the texts under them; the heading tape's numbers stand between
    // the texts over it and the ladder's reach.
    const int16_t tapeTop = -25, tapeHeight = 40;
    IffWriter set;
    set.form("HINF", IffWriter().chunk("INFO", infoBlock(0, {look.centre[0], look.centre[1], -70, -60, 70, 60}, label)))
        .form("ASPD", element(wordsAt(22, {{0, -75}, {1, tapeTop}, {10, look.tapeSpacing}, {19, 28}, {21, tapeHeight}}),
                              tick))
        .form("ALTI", element(wordsAt(22, {{0, 42}, {1, tapeTop}, {10, look.tapeSpacing}, {19, 27}, {21, tapeHeight}}),
                              tick, small))
        .form("LADD", ladder({1, 0, 0}, shapeChunk(hudLine(1, 1)), look.ladder))
        .form("HEAD", element(wordsAt(19, {{0, 0}, {1, -43}, {10, look.headingSpacing}, {14, 16}, {18, 100}}),
                              shapeChunk(hudLine(1, 3)), shapeChunk(caret())))
        .form("COLL", element({0}, small))
        .form("STAL", element({0}, small))
        .form("FUEL", element({0}, small))
        .form("LCOS", element({0}, gunSight()))
        .form("TARG", element({0}, targetSymbols()))
        .form("MISD", element({0}, shapeChunk(ring(4, false))))
        .form("CIRC", IffWriter().chunk("INFO", words({look.circle, look.circle})))
        .form("CROS", element({0}, shapeChunk(cross(9))))
        .form("CCIP", element({0}, small))
        .form("CCRP", element({0}, small))
        .form("STRF", element({0}, shapeChunk(ring(4, true))))
        .form("TTAG", textLayout(kTextFields));
    return set.take();
}

// ---- The cockpit's art -------------------------------------------------------

constexpr int kMfdWidth = 115, kMfdHeight = 95;
constexpr int kMfdTop = 200 - kMfdHeight;
constexpr int kLeftMfdX = 0, kRightMfdX = 319 - kMfdWidth;
constexpr int kCentreLeft = kLeftMfdX + kMfdWidth + 1, kCentreRight = kRightMfdX - 1;
constexpr int kCentreTop = 122;

// A dark screen with the keys that bring up the pages it shows.
void screen(RleImage& image, int x, const std::vector<std::string>& hints)
{
    fill(image, x, kMfdTop - 2, kMfdWidth + 1, 200 - kMfdTop + 2, kPanel);
    fill(image, x + 4, kMfdTop + 4, kMfdWidth - 8, kMfdHeight - 8, kBlack);
    outline(image, x + 3, kMfdTop + 3, kMfdWidth - 6, kMfdHeight - 6, kBezel);
    int y = kMfdTop + 14;
    for (const std::string& hint : hints) {
        text(image, x + 12, y, hint, kAmber);
        y += 12;
    }
}

// The front view: the two MFD screens in the lower corners, between them
// the panel with the radar scope, the warning lamp and the two dials.
RleImage frontView()
{
    RleImage image = clear(320, 200);
    screen(image, kLeftMfdX, {"D  DAMAGE", "C  RADIO", "F9 TARGET CAM", "", "T  NEXT TARGET", "SPACE  FIRE"});
    screen(image, kRightMfdX, {"R  RADAR", "W  WEAPONS", "   (AGAIN: NEXT)", "", "[ ]  RANGE", "V  AIR/GROUND"});
    fill(image, kCentreLeft, kCentreTop, kCentreRight - kCentreLeft + 1, 200 - kCentreTop, kPanel);
    fill(image, kCentreLeft, kCentreTop, kCentreRight - kCentreLeft + 1, 1, kPanelLight);
    outline(image, kFrontScopeX - 2, kFrontScopeY - 2, kScopeWidth + 4, kScopeHeight + 4, kShadow);
    centred(image, kAirspeedX, kDialY + 30, 36, "KTS", kWhite);
    centred(image, kAltimeterX, kDialY + 30, 33, "ALT", kWhite);
    return image;
}

// A side or back view: the canopy's frame and the rail of the cockpit.
RleImage sideView(const std::string& name, bool left)
{
    RleImage image = clear(320, 200);
    fill(image, 0, 176, 320, 24, kPanel);
    fill(image, 0, 176, 320, 1, kPanelLight);
    for (int t = 0; t < 5; ++t)
        line(image, left ? 250 + t : 69 - t, 0, left ? 319 : 0, 120 + t, kShadow);
    centred(image, 0, 186, 320, name, kWhite);
    return image;
}

RleImage backView()
{
    RleImage image = clear(320, 200);
    fill(image, 110, 120, 100, 80, kPanel);
    fill(image, 130, 90, 60, 40, kPanelLight);
    outline(image, 130, 90, 60, 40, kShadow);
    centred(image, 110, 160, 100, "BACK", kWhite);
    return image;
}

// The large-HUD view: the panel lowered out of the way, its small scope.
RleImage largeHudView()
{
    RleImage image = clear(320, 200);
    fill(image, kCentreLeft, 156, kCentreRight - kCentreLeft + 1, 44, kPanel);
    fill(image, kCentreLeft, 156, kCentreRight - kCentreLeft + 1, 1, kPanelLight);
    text(image, kCentreLeft + 4, 160, "F1", kAmber);
    return image;
}

// The MFD frame: a bezel round the page, clear inside (the page's own
// background shows there).
RleImage mfdFrame()
{
    RleImage image = clear(kMfdWidth, kMfdHeight);
    outline(image, 0, 0, kMfdWidth, kMfdHeight, kBezel);
    outline(image, 1, 1, kMfdWidth - 2, kMfdHeight - 2, kShadow);
    return image;
}

RleImage symbol(int width, int height, uint8_t c, bool hollow = false)
{
    RleImage image = hollow ? clear(width, height) : RleImage::filled(width, height, c);
    if (hollow) outline(image, 0, 0, width, height, c);
    return image;
}

RleImage xMark(uint8_t c)
{
    RleImage image = clear(5, 5);
    line(image, 0, 0, 4, 4, c);
    line(image, 0, 4, 4, 0, c);
    return image;
}

// The radar page's background: range rings round the aircraft, which sits
// `centreX` pixels from its left edge, and the page's name.
RleImage radarBackground(int width, int height, int centreX, bool half)
{
    RleImage image = clear(width, height);
    const int cy = height / 2;
    for (const int radius : {20, 40}) arc(image, centreX, cy, radius, kShadow);
    fill(image, half ? 0 : 0, cy, half ? centreX : width, 1, kShadow);
    fill(image, centreX, 0, 1, height, kShadow);
    if (half)
        for (int y = 0; y < height; ++y)
            for (int x = centreX + 1; x < width; ++x) image.set(x, y, kClear);
    // The aircraft itself.
    fill(image, centreX - 2, cy, 5, 1, kWhite);
    fill(image, centreX, cy - 2, 1, 4, kWhite);
    return image;
}

Bytes airPage()
{
    std::vector<RleImage> shapes(11, symbol(1, 1, kClear));
    shapes[0] = symbol(5, 3, kRed);             // an aircraft of the other sides
    shapes[1] = symbol(5, 3, kAmber);
    shapes[2] = symbol(9, 5, kWhite, true);     // the shown target's box
    shapes[3] = radarBackground(100, 80, 50, false);
    shapes[4] = radarBackground(100, 80, 55, false);
    shapes[5] = xMark(kRed);                    // a destroyed enemy
    shapes[6] = symbol(5, 3, kAmber);
    shapes[7] = symbol(5, 3, kAmber);
    shapes[8] = xMark(kGreen);                  // a destroyed friend
    shapes[9] = symbol(5, 3, kGreen);           // a friend
    shapes[10] = symbol(5, 5, kAmber, true);    // the single target
    return pak(shapes);
}

Bytes groundPage()
{
    return pak({symbol(5, 3, kAmber), radarBackground(55, 80, 54, true), symbol(5, 3, kAmber), symbol(5, 3, kAmber)});
}

// The weapons page: the aircraft from above with room on its wings for the
// stores and over its body for the decoy counts; each store picture, the
// next one chosen (lit).
Bytes weaponsPage()
{
    RleImage plane = clear(84, 72);
    const int top = 12;
    line(plane, 42, top, 22, top + 26, kBezel);  // the nose
    line(plane, 42, top, 62, top + 26, kBezel);
    fill(plane, 22, top + 26, 1, 30, kBezel);     // the body
    fill(plane, 62, top + 26, 1, 30, kBezel);
    line(plane, 22, top + 32, 0, top + 40, kBezel);  // the wings
    line(plane, 62, top + 32, 83, top + 40, kBezel);
    fill(plane, 0, top + 40, 23, 1, kBezel);
    fill(plane, 62, top + 40, 22, 1, kBezel);
    line(plane, 22, top + 56, 12, top + 59, kBezel);  // the tail
    line(plane, 62, top + 56, 72, top + 59, kBezel);
    fill(plane, 12, top + 59, 61, 1, kBezel);
    std::vector<RleImage> shapes = {plane};
    for (int store = 1; store <= 16; ++store) {
        const bool chosen = store % 2 == 0;
        RleImage missile = RleImage::filled(3, 12, chosen ? kGreen : kWhite);
        put(missile, 0, 0, kClear);
        put(missile, 2, 0, kClear);
        shapes.push_back(missile);
    }
    return pak(shapes);
}

Bytes damagePage()
{
    RleImage outlineShape = clear(65, 72);
    line(outlineShape, 32, 0, 20, 20, kBezel);
    line(outlineShape, 32, 0, 44, 20, kBezel);
    fill(outlineShape, 20, 20, 1, 30, kBezel);
    fill(outlineShape, 44, 20, 1, 30, kBezel);
    fill(outlineShape, 0, 30, 65, 1, kBezel);
    fill(outlineShape, 10, 52, 45, 1, kBezel);
    centred(outlineShape, 0, 62, 65, "DAMAGE", kWhite);
    std::vector<RleImage> shapes = {outlineShape};
    // Overlays: one part of the diagram each, lit red.
    for (int part = 1; part <= 11; ++part) {
        RleImage overlay = clear(65, 72);
        fill(overlay, 2 + (part - 1) * 5, 31, 5, 4, kRed);
        shapes.push_back(overlay);
    }
    return pak(shapes);
}

Bytes cameraPage()
{
    RleImage mark = cross(7);
    for (int y = 0; y < mark.height; ++y)
        for (int x = 0; x < mark.width; ++x)
            if (mark.at(x, y) == kHudInk) mark.set(x, y, kWhite);
    return pak({mark});
}

Bytes mfdPages()
{
    IffWriter body;
    body.form("COMM", IffWriter().chunk("INFO", Bytes{0}));
    const std::pair<const char*, Bytes> pages[] = {
        {"AARD", airPage()}, {"AGRD", groundPage()}, {"GCAM", cameraPage()}, {"WEAP", weaponsPage()}, {"DAMG", damagePage()}};
    for (const auto& [tag, shapes] : pages)
        body.form(tag, IffWriter().chunk("INFO", Bytes{0}).chunk("SHAP", shapes));
    return body.take();
}

// A round scope: the bezel outside the circle, the rings inside clear (the
// game fills the box dark first and draws the contacts under the art).
RleImage scope(int width, int height, const std::string& name)
{
    RleImage image = RleImage::filled(width, height, kPanel);
    const double cx = width / 2.0 - 0.5, cy = height / 2.0 - 0.5;
    const double radius = std::min(width, height) / 2.0 - 1;
    disc(image, cx, cy, radius, kClear);
    arc(image, cx, cy, radius, kBezel);
    arc(image, cx, cy, radius / 2, kShadow);
    text(image, 1, 1, name, kWhite);
    return image;
}

Bytes contactSymbols()
{
    std::vector<RleImage> symbols;
    for (int i = 0; i < 30; ++i) symbols.push_back(symbol(2, 2, kAmber));
    return pak(symbols);
}

// A dial face with its marks.
RleImage dial(int width, int height)
{
    RleImage image = RleImage::filled(width, height, kPanel);
    const double cx = width / 2.0, cy = height / 2.0;
    disc(image, cx, cy, height / 2.0 - 1, kBlack);
    for (int mark = 0; mark < 10; ++mark) {
        const double a = 2 * kPi * mark / 10;
        for (const double r : {height / 2.0 - 3, height / 2.0 - 2})
            put(image, static_cast<int>(cx + r * std::sin(a)), static_cast<int>(cy - r * std::cos(a)), kWhite);
    }
    return image;
}

// The lamp that lights while a missile homes on the player: the large-HUD
// view's base and lamps (0 to 2), the front view's (3 to 5).
Bytes lamps()
{
    const auto lamp = [](uint8_t face, uint8_t ink) {
        RleImage image = RleImage::filled(19, 11, face);
        outline(image, 0, 0, 19, 11, kBezel);
        text(image, 1, 2, "MSL", ink);
        return image;
    };
    const RleImage dark = lamp(kShadow, kBezel), lit = lamp(kRed, kWhite), amber = lamp(kAmber, kBlack);
    return pak({dark, lit, amber, dark, lit, amber});
}

RleImage ejectionPicture(uint8_t sky, const std::string& words)
{
    RleImage image = RleImage::filled(320, 200, sky);
    centred(image, 0, 20, 320, words, kWhite);
    return image;
}

} // namespace

bool colour(int index, int& red, int& green, int& blue)
{
    static const std::array<std::array<int, 3>, kLastColour - kFirstColour + 1> colours = {{
        {2, 2, 3},    // black
        {9, 9, 11},   // shadow
        {16, 17, 19}, // panel
        {24, 25, 28}, // panel edge
        {36, 37, 40}, // bezel
        {60, 60, 58}, // white
        {63, 46, 8},  // amber
        {60, 10, 6},  // red
        {12, 58, 16}, // green
        {20, 52, 60}, // cyan
    }};
    if (index < kFirstColour || index > kLastColour) return false;
    const auto& c = colours[static_cast<size_t>(index - kFirstColour)];
    red = c[0];
    green = c[1];
    blue = c[2];
    return true;
}

Bytes hudFile()
{
    // The ladder's box (its labels print only for bar ends inside it) is
    // kept small enough that its labels, turned with the aircraft's roll,
    // stay clear of every text and tape number.
    const HudLook small{{kSmallHudX, kSmallHudY}, 14, 20, {7, 2, 10, 3, 14}, 28};
    const HudLook large{{160, 70}, 18, 24, {7, 2, 10, 3, 14}, 34};
    return hudfile::hudFile({{"SMAL", hudSet(small, "SMALL")}, {"LARG", hudSet(large, "LARGE")}});
}

Bytes hudFont()
{
    return letterfont::fontPak(kHudInk);
}

Bytes cockpitFile(const std::string& modelName)
{
    using namespace ckptfile;
    const std::vector<RleImage> views = {frontView(), sideView("LEFT", true), sideView("RIGHT", false), backView(),
                                         largeHudView()};
    const Bytes inst = instBody(
        radarForm(radarInfo(0, 0, 128, 160, kFrontScopeX, kFrontScopeY), contactSymbols(),
                  encodeRleShape(scope(kScopeWidth, kScopeHeight, "")), pak({scope(kScopeWidth, kScopeHeight, "")})),
        panelForm(panelInfo(kAltimeterX, kDialY), pak({dial(33, 29)})),
        panelForm(panelInfo(kAirspeedX, kDialY), pak({dial(36, 29)})),
        panelForm(warningsInfo(203, 199, kLampX, kLampY), lamps()));

    IffWriter body;
    body.chunk("INFO", Bytes{0})
        .chunk("ARTP", artp(views))
        .chunk("VTMP", encodeRleShape(RleImage::filled(2, 2, kPanel)))
        .chunk("EJEC", headedPak({ejectionPicture(kShadow, ""), ejectionPicture(kCyan, "YOUR PARACHUTE IS OPEN"),
                                  ejectionPicture(kPanel, "EJECTED")}))
        .chunk("GUNF", pak({RleImage::filled(3, 3, kAmber), RleImage::filled(5, 5, kWhite)}))
        .chunk("GHUD", pak({RleImage::filled(3, 3, kAmber), RleImage::filled(5, 5, kWhite)}));
    if (!modelName.empty()) body.form("REAL", IffWriter().chunk("INFO", Bytes{0}).chunk("OBJS", modelName));
    body.form("CHUD", IffWriter().chunk("FILE", "HUD.IFF"))
        .form("MONI", moniBody({0}, {0}, headed(mfdFrame(), 20), encodeRleShape(RleImage::filled(2, 2, kRed)),
                               mfdPages(), inst));
    return ckptfile::cockpitFile(body.data());
}

Bytes plaquesFile()
{
    // Shape 2 is the radio box along the foot of the frame.
    RleImage box = RleImage::filled(320, 12, kBlack);
    outline(box, 0, 0, 320, 12, kBezel);
    const Bytes font = letterfont::fontPak(kAmber);
    return plaquefile::plaqueFile({plaquefile::fontBody({"WIDE"}, font), plaquefile::fontBody({"TINY"}, font)},
                                  {RleImage::filled(30, 8, kPanel), RleImage::filled(20, 6, kPanel), box});
}

Bytes cockpitModel()
{
    // Model axes: x forward, y up, z across; the model stands eye height
    // (3) below the eye, so the panels' places read 3 higher here.
    const uint8_t panel = kPanel, edge = kPanelLight, frame = kShadow;
    return objfile::realFile(objfile::polyAppr(objfile::blocksPoly({
        // The panel reaches just above the scope, no wider than the screens,
        // so that most of the view is the world ahead.
        {6.7, 0.05, 0, 0.3, 1.65, 3.4, panel},    // the instrument panel, behind the screens and dials
        {6.1, 1.75, 0, 0.7, 0.08, 3.4, edge},     // the glare shield over it
        {3.0, -0.8, -4.4, 3.5, 1.0, 0.5, panel},  // the side consoles
        {3.0, -0.8, 4.4, 3.5, 1.0, 0.5, panel},
        {5.9, 3.6, -1.32, 0.05, 1.4, 0.05, frame},  // the HUD's posts
        {5.9, 3.6, 1.45, 0.05, 1.4, 0.05, frame},
        {5.0, 5.0, -4.2, 0.1, 3.0, 0.1, frame},   // the canopy's bow
        {5.0, 5.0, 4.2, 0.1, 3.0, 0.1, frame},
        {5.0, 8.0, 0, 0.1, 0.1, 4.3, frame},
    })));
}

Bytes navMapFont()
{
    // The map sets its lines one glyph height apart: each glyph carries
    // kNavMapLeading clear rows above its letter, so that the lines of the
    // map's lists stand apart instead of touching.
    const int height = letterfont::kGlyphHeight + kNavMapLeading;
    PakWriter pak;
    for (int code = 0; code < 128; ++code) {
        RleImage glyph = RleImage::filled(letterfont::kGlyphWidth, height, 255, 0, height - 1);
        letterfont::write(glyph, 0, kNavMapLeading, std::string(1, static_cast<char>(code)), kWhite);
        pak.plain(encodeRleShape(glyph));
    }
    return pak.build();
}

} // namespace vftest::cockpitart
