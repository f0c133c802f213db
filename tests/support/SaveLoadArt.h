#pragma once
#include "support/TreWriter.h"

#include <cstdint>
#include <vector>

namespace vftest::saveload {

// The save and load dialog's art file: three sets of 21 shapes. Shape i is
// drawn in colour kFirstColour + i with its origin at its top-left corner.
// Within a set: the panel (182 x 131; the second set's 180 x 129), the load
// title (107 x 12), eight 75 x 12 buttons images (save confirm, load confirm,
// cancel, third; normal then pressed), four 20 x 11 scroll button images,
// and 2 x 2 fillers.
inline constexpr int kFirstColour = 100;
inline constexpr int kShapeCount = 63;

// Colour of shape i of the file.
inline constexpr uint8_t colour(int shape) { return static_cast<uint8_t>(kFirstColour + shape); }

std::vector<uint8_t> art();

// Adds the art and the small font the dialog writes with to a TRE.
void addDialogFiles(TreWriter& tre);

} // namespace vftest::saveload
