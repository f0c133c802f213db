#pragma once
#include "support/RleWriter.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace vftest {

// Writes cockpit layout files (FORM CKPT). Bodies come back as bytes for
// IffWriter to nest; an empty argument leaves its chunk or form out.
namespace ckptfile {

using Bytes = std::vector<uint8_t>;

// ARTP: a PAK of shapes each behind an 8-byte header, whose size word is its
// own size, followed by `trailing` bytes the archive does not count.
Bytes artp(const std::vector<RleImage>& images, size_t trailing = 0);
// RAWS INFO (24 bytes): extra1, extra2, x2, y2, 12 unused bytes, x, y.
Bytes radarInfo(uint16_t extra1, uint16_t extra2, uint16_t x2, uint16_t y2, int16_t x, int16_t y);
// ALTI and AIRS INFO: x, y.
Bytes panelInfo(uint16_t x, uint16_t y);
// MWRN INFO: 4 unused bytes, x2, y2, x, y.
Bytes warningsInfo(uint16_t x2, uint16_t y2, uint16_t x, uint16_t y);

// FORM RAWS { INFO, FORM SHAP { SYMB, ZOOM, NORM } }.
Bytes radarForm(const Bytes& info, const Bytes& symb, const Bytes& zoom, const Bytes& norm);
// An ALTI, AIRS or MWRN body: INFO and SHAP.
Bytes panelForm(const Bytes& info, const Bytes& shap);
// FORM INST's body from the bodies of RAWS, ALTI, AIRS and MWRN.
Bytes instBody(const Bytes& raws, const Bytes& alti, const Bytes& airs, const Bytes& mwrn);
// FORM MFDS's body: COMM with INFO, the five other pages with INFO and a PAK
// of `shapesPerPage` shapes each.
Bytes mfdsBody(size_t shapesPerPage);
// FORM MONI's body.
Bytes moniBody(const Bytes& info, const Bytes& spot, const Bytes& shap, const Bytes& damg, const Bytes& mfds,
               const Bytes& inst);

// FORM CKPT { body }.
Bytes cockpitFile(const Bytes& ckptBody);
// A cockpit with every record filled: five ARTP views, ejection, gun and HUD
// art, a monitor with its pages and instruments, FORM REAL naming `objectName`
// (left out when empty), the HUD file name and the raw chunks.
Bytes fullCockpit(const std::string& objectName);

} // namespace ckptfile

} // namespace vftest
