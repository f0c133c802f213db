/*
 * Turns flight readings into tape marks, ladder rows and HUD texts, without drawing anything. The
 * altitude and speed tapes share verticalMarks, which walks values a fixed step apart and keeps
 * those whose row lands in the window. The heading tape walks its own marks from right to left.
 * Each tape first refuses a spacing of 0 or less, a negative window and any reading that readable
 * rejects, so no loop runs over a non-finite or huge range. Turn, ladderRow, navMarkColumn and
 * fixed are independent pure functions.
 */
#include "cockpit/HudScale.h"
#include "cockpit/CockpitUnits.h"

#include <algorithm>
#include <cmath>
#include <iomanip>
#include <sstream>

namespace {

using CockpitUnits::kPi;
// Values read off the flight beyond this are no instrument reading; a tape
// fed one shows nothing rather than counting marks without end.
constexpr float kLargestReading = 1.0e8f;

// Both tests are needed: a NaN fails isfinite, and a huge finite value would put the first and
// last marks millions of steps apart.
bool readable(float value)
{
    return std::isfinite(value) && std::fabs(value) < kLargestReading;
}

// The marks of a vertical tape: values `step` apart from `first` to `last`,
// the value `reading` at the window's middle row, `spacing` pixels per step.
std::vector<HudScale::Mark> verticalMarks(float reading, int64_t first, int64_t last, int step, int top,
                                          int height, int spacing)
{
    std::vector<HudScale::Mark> marks;
    const int bottom = top + height;
    const int mid = top + height / 2;
    for (int64_t v = first; v <= last; v += step) {
        // Larger values sit higher. With reading 1200, step 500 and spacing 10, the 1000 mark
        // lands 200 / 500 * 10 = 4 rows below the middle.
        const int m = static_cast<int>(static_cast<float>(mid) -
                                       (static_cast<float>(v) - reading) / static_cast<float>(step) *
                                           static_cast<float>(spacing));
        // A mark up to one spacing below the window is still returned, with labelled false, so a
        // mark entering from below has its pixel before its label. Anything above top is dropped.
        if (m < top || m > bottom + spacing) continue;
        marks.push_back({v, m, m <= bottom});
    }
    return marks;
}

} // namespace

std::vector<HudScale::Mark> HudScale::altitudeMarks(float feet, int top, int height, int spacing)
{
    if (spacing <= 0 || height < 0 || !readable(feet)) return {};
    // half is the value covered by half the window. A 100-pixel window with 10-pixel spacing gives
    // 50 * 50 = 2500 feet, so at 1200 feet first is floor(-1300 / 500) * 500 = -1500 and last is
    // 3700 + 500 = 4200.
    const float half = static_cast<float>(height) * 0.5f * (500.0f / static_cast<float>(spacing));
    // floor keeps first on a 500 multiple at or below the window even for negative values, where
    // truncation would round toward zero.
    const auto first = static_cast<int64_t>(std::floor((feet - half) / 500.0f)) * 500;
    const int64_t last = static_cast<int64_t>(feet + half) + 500;
    return verticalMarks(feet, first, last, 500, top, height, spacing);
}

std::vector<HudScale::Mark> HudScale::speedMarks(float knots, int top, int height, int spacing)
{
    if (spacing <= 0 || height < 0 || !readable(knots)) return {};
    const float half = static_cast<float>(height) * 0.5f * (50.0f / static_cast<float>(spacing));
    // The clamp to 0 keeps the speed tape free of negative marks, unlike the altitude tape.
    const int64_t first = std::max<int64_t>(0, static_cast<int64_t>(std::floor((knots - half) / 50.0f)) * 50);
    const int64_t last = static_cast<int64_t>(knots + half) + 50;
    return verticalMarks(knots, first, last, 50, top, height, spacing);
}

std::vector<HudScale::Mark> HudScale::headingMarks(float heading, int left, int width, int spacing)
{
    std::vector<Mark> marks;
    if (spacing <= 0 || width < 0 || !readable(heading)) return marks;
    const int right = left + width;
    const int mid = left + width / 2;
    const float half = static_cast<float>(width) * 0.5f * (10.0f / static_cast<float>(spacing));
    // The walk starts at the 10-degree mark at or beyond the window's right edge and counts down
    // past the left edge. Values outside 0..359 are kept as they are; only headingLabel wraps
    // them.
    const int64_t first = static_cast<int64_t>(std::ceil((heading + half) / 10.0f)) * 10;
    const int64_t last = static_cast<int64_t>(heading - half) - 10;
    for (int64_t t = first; t >= last; t -= 10) {
        const int x = static_cast<int>((static_cast<float>(t) - heading) / 10.0f * static_cast<float>(spacing) +
                                       static_cast<float>(mid));
        // As on the vertical tapes, a mark up to one spacing right of the window is returned
        // unlabelled.
        if (x < left || x > right + spacing) continue;
        marks.push_back({t, x, x <= right});
    }
    return marks;
}

int HudScale::headingLabel(int64_t degrees)
{
    // Floor division keeps the remainder non-negative for negative degrees, where % would leave
    // -10 for -10.
    const int64_t wrapped = degrees - static_cast<int64_t>(std::floor(static_cast<double>(degrees) / 360.0)) * 360;
    return static_cast<int>(wrapped / 10);
}

int HudScale::navMarkColumn(float bearing, float heading, int left, int width, int spacing)
{
    const int right = left + width;
    const int mid = left + width / 2;
    // Adding 540 before fmod and then subtracting 180 maps the offset into -180..180 for offsets
    // above -540. Bearing 30 at heading 350 gives fmod(220, 360) - 180 = 40, so the mark sits 4
    // spacings right of the middle.
    const float r = std::fmod(bearing - heading + 540.0f, 360.0f) - 180.0f;
    const float column = r / 10.0f * static_cast<float>(spacing) + static_cast<float>(mid);
    // A reading that is no number puts the mark at the left end.
    if (!(column > static_cast<float>(left))) return left;
    return column >= static_cast<float>(right) ? right : std::min(static_cast<int>(column), right);
}

HudScale::Turn::Turn(float rollDegrees)
    : c(std::cos(rollDegrees * kPi / 180.0f)), n(std::sin(rollDegrees * kPi / 180.0f))
{
}

int HudScale::Turn::x(float u, float v, int centreX) const
{
    // A plain rotation by the roll angle; the result is truncated toward zero after the centre is
    // added.
    return static_cast<int>(u * c - v * n + static_cast<float>(centreX));
}

int HudScale::Turn::y(float u, float v, int centreY) const
{
    return static_cast<int>(u * n + v * c + static_cast<float>(centreY));
}

int HudScale::ladderRow(float pitch, int angle, int pixelsPerFive)
{
    const float s = static_cast<float>(pixelsPerFive) / 5.0f;
    // Pitch 10, a 5-degree line and 20 pixels per five degrees give row (10 - 5) * 4 = 20: the
    // line sits 20 pixels below the centre, since y runs down.
    const float row = (pitch - static_cast<float>(angle)) * s;
    // A pitch that is no number, or one far off the scale, leaves the line
    // far outside any surface instead of at an undefined place.
    if (!(std::fabs(row) < 1.0e6f)) return row < 0.0f ? -1000000 : 1000000;
    return static_cast<int>(row);
}

std::string HudScale::fixed(double value, int decimals, int width, char fill)
{
    std::ostringstream text;
    // fixed(2.5, 1, 5, '0') gives "002.5". The width is only a minimum, so a longer number is
    // never cut.
    text << std::fixed << std::setprecision(decimals) << std::setfill(fill) << std::setw(width) << value;
    return text.str();
}
