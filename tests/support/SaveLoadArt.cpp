/*
 * Builds the save and load dialog's art as a PAK of one-colour RLE shapes sized by their place in
 * a set, and adds it to a TRE together with a 128-glyph font.
 */
#include "support/SaveLoadArt.h"

#include "support/FontWriter.h"
#include "support/PakWriter.h"
#include "support/RleWriter.h"

namespace vftest::saveload {

namespace {

struct Size {
    int width;
    int height;
};

Size sizeAt(int set, int offset)
{
    // Offset 0 is the panel: set 1 gets 180 x 129, sets 0 and 2 get 182 x 131.
    if (offset == 0) return set == 1 ? Size{180, 129} : Size{182, 131};
    if (offset == 1) return {107, 12};
    if (offset < 10) return {75, 12};
    if (offset < 14) return {20, 11};
    return {2, 2};
}

} // namespace

std::vector<uint8_t> art()
{
    PakWriter pak;
    for (int i = 0; i < kShapeCount; ++i) {
        // For example, shape 25 is set 1, offset 4, so it is a 75 x 12 button.
        const Size size = sizeAt(i / 21, i % 21);
        pak.plain(encodeRleShape(RleImage::filled(size.width, size.height, colour(i))));
    }
    return pak.build();
}

void addDialogFiles(TreWriter& tre)
{
    tre.file("..\\..\\DATA\\GAMEFLOW\\SAVELOAD.SHP", art());
    tre.file("..\\..\\DATA\\FONTS\\SM-FONT.SHP", writeFontPak(128));
}

} // namespace vftest::saveload
