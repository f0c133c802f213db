#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace vftest {

// Writes HUD layout files: FORM REAL { FORM CHUD { FORM LARG, FORM SMAL } },
// each set holding element forms. Bodies come back as bytes for IffWriter to nest.
namespace hudfile {

using Bytes = std::vector<uint8_t>;

// Little-endian 16-bit words.
Bytes words(const std::vector<int16_t>& values);
// `count` words, 0 except at the indices given.
Bytes wordsAt(size_t count, const std::vector<std::pair<size_t, int16_t>>& values);
// HINF INFO: the lead value, three points (x, y each) and an 8-byte label.
Bytes infoBlock(int16_t lead, const std::array<int16_t, 6>& points, const std::string& label);

// An element form's body: INFO, then SHAP and SHP2 when not empty.
Bytes element(const Bytes& info, const Bytes& shap, const Bytes& shp2 = {});
// LADD's body: FORM VECT { INFO, SHAP } and FORM LADD { INFO of the five values }.
Bytes ladder(const Bytes& vectorInfo, const Bytes& vectorShap, const std::array<int16_t, 5>& values);
// TTAG's body: one chunk of three words per field.
Bytes textLayout(const std::vector<std::pair<std::string, std::array<int16_t, 3>>>& fields);

// A set's body with all seventeen elements; `seed` changes every value and
// picture, so two sets read apart. The tape shapes are plain for an even
// seed and packed behind "LZ" for an odd one.
Bytes fullSet(uint8_t seed);

// The whole file: the sets in the order given, each a (form type, body) pair.
Bytes hudFile(const std::vector<std::pair<std::string, Bytes>>& sets);

} // namespace hudfile

} // namespace vftest
