// The cockpit display draws from two files of the game data: the HUD layouts
// (whose sizes, spacings and shapes place every tape mark, ladder line and
// text) and the ejection art archive (archives nested in an archive, each
// naming its own size). Whatever their bytes, reading them and drawing the
// HUD of both front views at any attitude, speed and altitude, on the HUD
// surface and in the whole cockpit frame, must stay inside the data and the
// surfaces and end.
//
// Input: the HUD file's size (32-bit, little endian), six flight values
// (16-bit signed each: pitch, roll, heading in tenths of a degree; speed in
// knots; altitude in tens of metres; the nav-point bearing in degrees), the
// HUD file, then the ejection art archive.
#include "display/IndexedSurface.h"
#include "cockpit/CockpitDisplay.h"
#include "formats/HXCockpit.h"
#include "formats/HXHud.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace {

int16_t value(const uint8_t* data)
{
    int16_t v = 0;
    std::memcpy(&v, data, 2);
    return v;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // Damaged shapes and archives report themselves on standard output.
    if (!std::freopen("/dev/null", "w", stdout)) return 0;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    constexpr size_t kHeader = 4 + 12;
    if (size < kHeader) return 0;
    uint32_t hudSize = 0;
    std::memcpy(&hudSize, data, 4);
    const size_t hudBytes = std::min<size_t>(hudSize, size - kHeader);
    const std::vector<uint8_t> hudFile(data + kHeader, data + kHeader + hudBytes);
    const std::vector<uint8_t> ejectFile(data + kHeader + hudBytes, data + size);

    static CockpitDisplay* cockpit = [] {
        auto* display = new CockpitDisplay();
        display->hudSurface = std::make_unique<IndexedSurface>(CockpitDisplay::kHudWidth, CockpitDisplay::kHudHeight);
        return display;
    }();
    cockpit->readEjectArt(ejectFile.data(), ejectFile.size());
    cockpit->hud = std::make_unique<HXHud>();
    cockpit->hud->parse(hudFile.data(), hudFile.size());
    cockpit->cockpit = std::make_unique<HXCockpit>();

    cockpit->pitch = value(data + 4) / 10.0f;
    cockpit->roll = value(data + 6) / 10.0f;
    cockpit->heading = value(data + 8) / 10.0f;
    cockpit->speed = value(data + 10);
    cockpit->altitude = value(data + 12) * 10.0f;
    cockpit->waypointBearing = value(data + 14);
    for (const auto& [tag, text] : std::vector<std::pair<const char*, const char*>>{
             {"CALA", "T"}, {"NUMW", "4 AIM-9M"}, {"WAYP", "D05.3"}})
        cockpit->hudTexts[tag] = text;

    for (int view : {0, 4}) {
        cockpit->composeFrame(view);
        cockpit->renderHudSurface();
    }
    cockpit->cockpit.reset();
    cockpit->hud.reset();
    return 0;
}
