#pragma once
#include "support/RleWriter.h"

#include <cstdint>
#include <vector>

namespace vftest {

// Writes smoke set files: FORM SMOK { INFO, FORM TYPE { FORM SMOK { INFO,
// ANIM }, FORM SHAP { SHAP } }... }.
namespace smokefile {

using Bytes = std::vector<uint8_t>;

// One smoke type: its frames, or no FORM SHAP at all when `frames` is empty.
Bytes typeBody(const std::vector<RleImage>& frames);
// One smoke type whose frames are the shape data given as they are (for
// shapes no picture makes, such as boxes without pixels).
Bytes typeBodyOfShapes(const std::vector<Bytes>& shapes);
// The whole file from the TYPE bodies in order.
Bytes smokeFile(const std::vector<Bytes>& typeBodies);
// `types` types, type t having t + 1 frames of colour 100 + t.
Bytes smokeFileOf(size_t types);

} // namespace smokefile

} // namespace vftest
