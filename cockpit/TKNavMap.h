#pragma once
#include "engine/IActivity.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class HXMission;
class HXNavMap;
class IndexedSurface;
class Keyboard;
class TKMission;
struct MissionAreaDef;

// A screen position on the navigation map.
struct MapPoint {
    int x = 0;
    int y = 0;
    bool operator==(const MapPoint&) const = default;
};

// A label's rectangle on the map (position and size).
struct MapRect {
    int x = 0;
    int y = 0;
    int w = 0;
    int h = 0;
};

// The full-screen navigation map opened over a flight. The in-flight
// activity pushes it, so the flight stands still while the map is up. It
// shows the theatre's map image, the mission's nav points as area symbols,
// the actors marked for the map as labelled dots, and the mission, leader,
// wingman, objective and notes texts. Left and right change the in-flight
// activity's own nav-point index (the autopilot jump flies to it); Escape,
// N or the pad's leave button close the map.
class TKNavMap : public IActivity {
public:
    TKNavMap();
    ~TKNavMap() override;

    void init() override;
    void runFrame() override;

    void setMissionName(const char* name);
    // The leave, next and previous actions pressed this frame.
    void handleInput();
    // Steps 4 to 8 of a frame: map image, panel, nav points and actors on
    // `surface`, which the caller has cleared. Also what a test draws.
    void drawMap(IndexedSurface& surface);
    // An area's symbol and name label in `colour`; `areaIndex` keys its
    // label position for this frame.
    void drawSymbol(IndexedSurface& surface, const MissionAreaDef& area, size_t areaIndex, uint8_t colour);

    // World (x, z) to map pixels: the 360 km theatre square fills 238 x 155
    // pixels from (6, 18).
    static MapPoint project(float x, float z);
    // Only these screen positions are drawn.
    static bool drawable(const MapPoint& p) { return p.x >= 1 && p.x <= 319 && p.y >= 1 && p.y <= 199; }
    // The nav-point index after a next or previous press; `count` is the
    // mission's number of nav points.
    static uint8_t nextNavPoint(uint8_t index, size_t count);
    static uint8_t previousNavPoint(uint8_t index);
    // Finds a free place for a w x h label near (x, y) among the labels
    // placed so far this frame (`placed`, which it extends).
    static MapPoint placeMapLabel(std::vector<MapRect>& placed, int x, int y, int w, int h);

    static constexpr float kTheatreHalf = 180000.0f;
    static constexpr float kTheatreSize = 360000.0f;
    static constexpr float kMapWidth = 238.0f;
    static constexpr float kMapHeight = 155.0f;
    static constexpr int kMapLeft = 6;
    static constexpr int kMapTop = 18;
    static constexpr int kLeaveAction = 3001;
    static constexpr int kNextAction = 3002;
    static constexpr int kPreviousAction = 3003;
    static constexpr int kCloseAction = 3004;
    static constexpr int kPadLeaveAction = 18;
    static constexpr int kPadNextAction = 14;
    static constexpr int kPadPreviousAction = 15;

    HXMission* missionData = nullptr;
    TKMission* mission = nullptr;
    uint8_t* navPointIndex = nullptr;
    std::unique_ptr<HXNavMap> mapData;
    std::unordered_map<int, MapPoint> labelPositions;
    std::vector<MapRect> placedLabels;
    std::string missionName;
    Keyboard* input = nullptr;
    uint8_t mapPalette[256 * 4] = {};
    bool showNavPoints = true;
    bool showActors = true;

private:
    // Text metrics from the font's 'A'; false when there is no such glyph,
    // and then no text is drawn.
    bool textMetrics(int& w, int& h) const;
    void text(IndexedSurface& surface, const std::string& s, int x, int top, uint8_t colour, bool descenders) const;
    void drawPanel(IndexedSurface& surface);
    void drawNavPoints(IndexedSurface& surface);
    void drawActors(IndexedSurface& surface);
    void markAreaCentre(IndexedSurface& surface, const MissionAreaDef& area) const;
};
