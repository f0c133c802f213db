#pragma once
#include "support/RleWriter.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vftest {

// Writes navigation map files (FORM NMAP { MAPS, FONT, TEXT, SHAP }).
namespace navmapfile {

using Bytes = std::vector<uint8_t>;

// One MAPS entry: the name in 8 bytes, the size, then "LZ", four bytes and the
// LZW stream of (an 8-byte header + the picture's shape).
Bytes mapEntry(const std::string& name, const RleImage& image);
// One MAPS entry with its data and size word written as given.
Bytes rawEntry(const std::string& name, uint32_t size, const Bytes& data);
// The overlay's SHAP: "wild" and 12 more header bytes, or an 8-byte header,
// before the shape; packed behind "LZ" when asked.
Bytes overlay(const RleImage& image, bool wild, bool packed);
// The whole file; empty parts are left out. `maps` is the MAPS chunk's body
// (entries put together), `font` a glyph PAK.
Bytes navMapFile(const Bytes& maps, const Bytes& font, const Bytes& shap);

} // namespace navmapfile

} // namespace vftest
