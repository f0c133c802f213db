#pragma once
#include "frontend/TKShot.h"

#include <cstdint>
#include <memory>
#include <vector>

class IndexedSurface;
class ShapeFont;
struct GameFlowMapPoint;

// A mission map between missions: a 960x600 picture put together from seven
// pieces, on which a line grows along the map's path half a pixel per step,
// 30 steps a second, while the 320x200 view follows its head; the points'
// labels are written over it. The map ends when the line has run along every
// segment of the path, on the leave action or on a click.
class MapShot : public TKShot {
public:
    struct Point {
        float x = 0;
        float y = 0;
    };
    struct Place {
        int32_t x = 0;
        int32_t y = 0;
    };

    MapShot();
    ~MapShot() override;

    // The shot's files, then the map picture, the empty trail, the map
    // palette and the label font.
    void init() override;
    void runFrame() override;

    // Takes the path's points (kept, not copied) and starts the line at the
    // first; a path of fewer than two points shows the map once and ends.
    void setPath(const std::vector<GameFlowMapPoint*>* points);
    void setPath(const std::vector<GameFlowMapPoint*>& points) { setPath(&points); }

    // Puts the marker at point `from` and aims it at point `to`, half a pixel
    // per step.
    void startSegment(int32_t from, int32_t to);
    // Moves the marker by the clock (one step per 1/30 s, at most one per
    // frame) and the view after it; starts the next segment once the
    // current one is run, and marks the map finished after the last.
    void advance(float frameDelta);
    // The trail's newest piece, then the view's window of the map picture and
    // of the trail on the display.
    void drawMap();
    // Each point's label at its place in the view.
    void drawLabels();

    static constexpr int32_t kMapWidth = 960;
    static constexpr int32_t kMapHeight = 600;
    static constexpr size_t kMapPalette = 23;
    static constexpr uint8_t kTrailColour = 246;
    static constexpr uint8_t kLabelColour = 90;
    static constexpr float kStepSeconds = 0.033333335f;

    // Where each piece of the map picture goes, in the order they are read.
    struct Piece {
        size_t entry;
        int32_t x;
        int32_t y;
    };
    static const Piece kPieces[7];

    std::vector<std::unique_ptr<uint8_t[]>> mapPieces;
    std::unique_ptr<IndexedSurface> mapPicture;
    std::unique_ptr<IndexedSurface> trail;
    Place previousPoint;
    float timeAccumulator = 0;
    Point view;
    int32_t stepsLeft = 0;
    Place viewPlace;
    int32_t mapWidth = 0;
    int32_t mapHeight = 0;
    const std::vector<GameFlowMapPoint*>* path = nullptr;
    ShapeFont* labelFont = nullptr;
    int32_t segment = 0;
    int32_t nextPoint = 0;
    Point step;
    Point marker;
    bool finished = false;

private:
    size_t pointCount() const;
    Point pointAt(int32_t index) const;
    void followMarker(float frameDelta);
};
