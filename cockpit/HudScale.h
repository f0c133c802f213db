#pragma once
#include <cstdint>
#include <string>
#include <vector>

// The arithmetic of the head-up display's moving scales, apart from any
// drawing: which marks of the altitude, speed and heading tapes fall inside
// their windows and where, the labels they carry, the pitch ladder's turn by
// the roll, and the fixed-point texts of the HUD fields. The cockpit display
// draws what these return.
class HudScale {
public:
    // One mark of a tape: its value, its pixel (row for the vertical tapes,
    // column for the heading tape) and whether its label is printed.
    struct Mark {
        int64_t value = 0;
        int pixel = 0;
        bool labelled = false;
        bool operator==(const Mark&) const = default;
    };

    // The altitude tape: 500-foot marks around `feet` in a window from `top`,
    // `height` pixels tall, `spacing` pixels apart. Negative altitudes near
    // the ground are marks too. Nothing for a spacing of 0 or less, a
    // height below 0 or an altitude that is no number.
    static std::vector<Mark> altitudeMarks(float feet, int top, int height, int spacing);
    // The speed tape: 50-knot marks, never below 0.
    static std::vector<Mark> speedMarks(float knots, int top, int height, int spacing);
    // The heading tape: 10-degree marks from right to left around `heading`
    // in a window from `left`, `width` pixels wide, `spacing` pixels per 10
    // degrees.
    static std::vector<Mark> headingMarks(float heading, int left, int width, int spacing);
    // The label of a heading mark: the mark's degrees brought into 0..359,
    // in tens (370 reads 1, -10 reads 35).
    static int headingLabel(int64_t degrees);
    // Where the nav-point mark sits on the heading tape: the bearing's offset
    // from the heading turned into -180..180, pinned to the tape's ends.
    static int navMarkColumn(float bearing, float heading, int left, int width, int spacing);

    // A point (u, v) from the ladder's centre turned by `roll` degrees.
    struct Turn {
        float c = 1.0f;
        float n = 0.0f;
        explicit Turn(float rollDegrees);
        int x(float u, float v, int centreX) const;
        int y(float u, float v, int centreY) const;
    };
    // The row (relative to the centre) of the ladder line of `angle`
    // degrees at `pitch`, with `pixelsPerFive` pixels per 5 degrees.
    static int ladderRow(float pitch, int angle, int pixelsPerFive);

    // value in fixed notation with `decimals` decimals, at least `width`
    // characters, padded on the left with `fill`.
    static std::string fixed(double value, int decimals, int width = 0, char fill = ' ');
};
