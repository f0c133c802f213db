#pragma once
#include "support/RleWriter.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vftest {

// Writes plaque files (FORM PLAQ { FORM FONT..., SHAP, INFO }).
namespace plaquefile {

using Bytes = std::vector<uint8_t>;

// A FONT form's body: the kind chunks in the order given ("WIDE", "TINY"),
// then SHAP holding `glyphs` when it is not empty.
Bytes fontBody(const std::vector<std::string>& kinds, const Bytes& glyphs);
// A PAK of `count` glyph shapes, glyph c being (c % 5 + 1) wide.
Bytes glyphPak(size_t count);
// A glyph PAK followed by one byte its size word does not count.
Bytes glyphPakWithExtraByte(size_t count);
// The whole file: the FONT bodies in order, then INFO and SHAP (a PAK of the
// pictures) when `shapes` is not empty.
Bytes plaqueFile(const std::vector<Bytes>& fontBodies, const std::vector<RleImage>& shapes);

} // namespace plaquefile

} // namespace vftest
