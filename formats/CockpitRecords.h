#pragma once
#include "data/RLEShape.h"
#include "data/ShapeSet.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

// A panel of the cockpit frame (an MFD page, the altimeter, the airspeed
// indicator, the warning lamps): its positions on the 320x200 frame and its
// shapes.
struct CockpitPanel {
    std::vector<uint8_t> info;  // INFO as stored
    uint16_t x = 0;
    uint16_t y = 0;
    uint16_t x2 = 0;  // the warnings: where they sit in the large-HUD view
    uint16_t y2 = 0;
    ShapeSet shapes;
};

struct CockpitRadar {
    std::vector<uint8_t> info;  // INFO as stored
    int16_t x = 0;              // where the normal radar shape sits
    int16_t y = 0;
    uint16_t x2 = 0;            // where the zoomed radar shape sits
    uint16_t y2 = 0;
    uint16_t extra1 = 0;        // kept, not interpreted
    uint16_t extra2 = 0;
    ShapeSet symbols;
    RLEShape zoomShape;
    RLEShape normalShape;
};

struct CockpitInstruments {
    CockpitRadar radar;
    CockpitPanel altimeter;
    CockpitPanel airspeed;
    CockpitPanel warnings;
};

struct CockpitMonitor {
    // The MFD pages, in this order.
    enum Page { Comm, AirRadar, GroundRadar, GunCamera, Weapons, Damage, kPageCount };
    static constexpr std::array<const char*, kPageCount> kPageTags{"COMM", "AARD", "AGRD", "GCAM", "WEAP", "DAMG"};

    std::vector<uint8_t> info;  // INFO as stored
    std::vector<uint8_t> spot;  // SPOT as stored
    RLEShape shape;
    RLEShape damageShape;
    std::array<CockpitPanel, kPageCount> pages;
    CockpitInstruments instruments;
};
