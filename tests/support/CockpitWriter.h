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

// A cockpit whose instruments are told apart by colour, for pixel-exact
// tests of the cockpit frame. Every shape has its origin at its top-left
// corner.
namespace instruments {
// MONI: the MFD frame, 115x95, a border of colour kFrameColour, clear inside.
inline constexpr int kFrameWidth = 115;
inline constexpr int kFrameHeight = 95;
inline constexpr uint8_t kFrameColour = 3;
// AARD shape i: 2x2 of colour kAirBase + i; shape 2 (the target mark) 6x4,
// shapes 3 and 4 (the backgrounds) 20x6.
inline constexpr uint8_t kAirBase = 150;
// AGRD shape i: 2x2 of colour kGroundBase + i; shape 1 (background) 20x6.
inline constexpr uint8_t kGroundBase = 170;
// WEAP: shape 0 the silhouette, 20x30 of kWeaponBase; shape i (1 to 16) 4x6
// of kWeaponBase + i.
inline constexpr uint8_t kWeaponBase = 190;
// DAMG: shape 0 the outline, 48x40 of kDamageBase; overlay k (1 to 11) 48x4,
// clear but for a 2x2 block of kDamageBase + k at column 4 (k - 1).
inline constexpr uint8_t kDamageBase = 210;
// GCAM shape 0: 3x3 of kCameraCross.
inline constexpr uint8_t kCameraCross = 230;
// RAWS: contact symbol i (0 to 29) 2x2 of kSymbolBase + i; the front scope
// 51x51 and the small scope 41x41, each clear inside a border of its colour.
inline constexpr uint8_t kSymbolBase = 100;
inline constexpr uint8_t kFrontScopeColour = 11;
inline constexpr uint8_t kSmallScopeColour = 12;
inline constexpr int kFrontScopeX = 90, kFrontScopeY = 60;
inline constexpr int kSmallScopeX = 200, kSmallScopeY = 20;
// ALTI and AIRS: a 31x31 face of its colour; the altimeter at its own place,
// the airspeed indicator without one (0, 0).
inline constexpr uint8_t kAltimeterFace = 20;
inline constexpr uint8_t kAirspeedFace = 21;
inline constexpr int kAltimeterX = 130, kAltimeterY = 20;
// MWRN shape i: 10x6 of kLampBase + i (0 the large-HUD base, 1 and 2 its
// lamps, 3 the front base, 4 and 5 its lamps).
inline constexpr uint8_t kLampBase = 30;
inline constexpr int kFrontLampX = 250, kFrontLampY = 10;
inline constexpr int kLargeLampX = 300, kLargeLampY = 60;
// ARTP view v: 8x4 of kArtBase + v. EJEC shape i: 8x8 of kEjectBase + i.
inline constexpr uint8_t kArtBase = 40;
inline constexpr uint8_t kEjectBase = 50;
} // namespace instruments
Bytes instrumentCockpit();

} // namespace ckptfile

} // namespace vftest
