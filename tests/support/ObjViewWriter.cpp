/*
 * Writes the object viewer's list and art archive for tests. Records are fixed-width byte runs
 * joined into one OBJS chunk. The art archive is a PAK of nine nested PAKs. plainArt fills it with
 * solid-colour shapes sized from kButtons, so background, overlay, normal and hover pixels can be
 * told apart by colour.
 */
#include "support/ObjViewWriter.h"

#include "support/IffWriter.h"
#include "support/PakWriter.h"
#include "support/RleWriter.h"

#include <algorithm>
#include <cmath>

namespace vftest::objview {

namespace {

void field(Bytes& out, const std::string& text, size_t size)
{
    // Copies at most size characters and pads the rest with zeros, so a name of exactly or more
    // than size characters has no terminating zero.
    for (size_t i = 0; i < size; ++i) out.push_back(i < text.size() ? static_cast<uint8_t>(text[i]) : 0);
}

Bytes nested(const std::vector<Bytes>& entries)
{
    PakWriter pak;
    for (const Bytes& entry : entries) pak.plain(entry);
    return pak.build();
}

} // namespace

uint32_t rawDistance(double distance)
{
    const double whole = std::floor(distance);
    // The fraction is rounded to 255ths: 2.5 gives whole 2 and fraction 128 (127.5 rounded away
    // from zero), so the result is 0x280.
    const auto fraction = static_cast<uint32_t>(std::lround((distance - whole) * 255.0));
    return static_cast<uint32_t>(whole) << 8 | std::min<uint32_t>(fraction, 255);
}

Bytes record(const std::string& name, const std::string& label, uint32_t distance)
{
    Bytes out;
    field(out, name, 9);
    field(out, label, 20);
    for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<uint8_t>(distance >> shift));
    return out;
}

Bytes listFile(const std::vector<Bytes>& records, const Bytes& extra)
{
    Bytes objs;
    for (const Bytes& r : records) objs.insert(objs.end(), r.begin(), r.end());
    objs.insert(objs.end(), extra.begin(), extra.end());
    IffWriter body;
    body.chunk("OBJS", objs);
    return IffWriter().form("VIEW", body).take();
}

Bytes artArchive(const Bytes& overlay, const std::vector<Bytes>& buttons, const Bytes& background)
{
    const Bytes dot = encodeRleShape(RleImage::filled(1, 1, 0));
    PakWriter pak;
    // With no overlay, entry 0 is still written as an empty nested PAK, so the later entries keep
    // their positions.
    pak.plain(overlay.empty() ? nested({}) : nested({overlay}));
    for (int i = 1; i < 4; ++i) pak.plain(nested({dot}));
    pak.plain(nested(buttons));
    for (int i = 5; i < 8; ++i) pak.plain(nested({dot}));
    pak.plain(background.empty() ? nested({}) : nested({background}));
    return pak.build();
}

Bytes plainArt(uint8_t backgroundColour, uint8_t overlayColour, uint8_t buttonColour, uint8_t hoverColour)
{
    // Colour 255 fills the whole frame and stays in the transparent middle; rows 0-19 and 150-199
    // are then painted in the overlay colour.
    RleImage frame = RleImage::filled(320, 200, 255);
    for (int row = 0; row < 200; ++row)
        if (row < 20 || row >= 150)
            for (int column = 0; column < 320; ++column) frame.set(column, row, overlayColour);
    // Entries that no button place fills stay empty byte vectors in the nested PAK.
    std::vector<Bytes> buttons(15);
    for (const ButtonPlace& place : kButtons) {
        buttons[static_cast<size_t>(place.normalEntry)] =
            encodeRleShape(RleImage::filled(place.width, place.height, buttonColour));
        // Entry 14 is the exit's single image and gets no hover partner. The other seven buttons
        // put their hover image right after the normal one, so the eight places fill all 15 slots.
        if (place.normalEntry != 14)
            buttons[static_cast<size_t>(place.normalEntry + 1)] =
                encodeRleShape(RleImage::filled(place.width, place.height, hoverColour));
    }
    return artArchive(encodeRleShape(frame), buttons, encodeRleShape(RleImage::filled(320, 200, backgroundColour)));
}

} // namespace vftest::objview
