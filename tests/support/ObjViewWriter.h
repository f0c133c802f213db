#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace vftest {

using Bytes = std::vector<uint8_t>;

// Writes the object viewer's files: its list (FORM VIEW { OBJS }) and its
// art archive.
namespace objview {

// A stored distance: the whole part in the upper 24 bits, the fraction in
// 255ths (rounded) in the low byte.
uint32_t rawDistance(double distance);

// One 33-byte OBJS record: the name and the label written as given (cut or
// NUL-filled to 9 and 20 bytes), then the distance little-endian.
Bytes record(const std::string& name, const std::string& label, uint32_t distance);

// FORM VIEW holding one OBJS chunk made of the records, then `extra` bytes.
Bytes listFile(const std::vector<Bytes>& records, const Bytes& extra = {});

// The viewer's buttons as the art archive's nested file 4 holds them, in the
// order of its entries 0 to 14: a normal and a hover image per button (the
// exit has its single image at 14).
struct ButtonPlace {
    int normalEntry;
    int x, y, width, height;
};
inline constexpr ButtonPlace kButtons[8] = {
    {14, 272, 170, 30, 15}, {12, 236, 167, 15, 15}, {10, 178, 167, 15, 15}, {8, 202, 179, 15, 15},
    {6, 202, 161, 15, 15},  {4, 126, 180, 15, 15},  {2, 125, 162, 15, 15},  {0, 14, 170, 75, 15},
};

// The art archive: entry 0 a PAK whose entry 0 is `overlay`, entry 4 a PAK
// of `buttons` (entry by entry), entry 8 a PAK whose entry 0 is
// `background`; the entries between hold one-pixel shapes. An empty
// overlay or background leaves that nested PAK without entries.
Bytes artArchive(const Bytes& overlay, const std::vector<Bytes>& buttons, const Bytes& background);

// Art in plain colours: a background filling the frame, an overlay that
// frames the picture (rows 0-19 and 150-199 filled, the middle transparent)
// and 15 button images, normal ones in `buttonColour`, hover ones in
// `hoverColour`, each the size of its button.
Bytes plainArt(uint8_t backgroundColour, uint8_t overlayColour, uint8_t buttonColour, uint8_t hoverColour);

} // namespace objview

} // namespace vftest
