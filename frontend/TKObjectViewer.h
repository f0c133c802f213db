#pragma once
#include "data/RLEShape.h"
#include "engine/IActivity.h"
#include "frontend/ArtBlocks.h"
#include "formats/HXObjViewer.h"

#include <cstdint>
#include <memory>
#include <vector>

class ClickZone;
class PakArchive;

// The object viewer: the game's 3D objects one at a time, in front of a 2D
// background and under a 2D frame with buttons. The camera circles the
// object (about 12.6 s a turn) while a light circles it the other way ten
// times slower; the buttons tilt it about X and Z, zoom, step to the next
// object and leave. The list comes from OBJVIEW.IFF, the art from
// OBJVIEW.PAK.
class TKObjectViewer : public IActivity {
public:
    static constexpr float kMinScale = 0.4f;
    static constexpr float kMaxScale = 2.5f;
    static constexpr float kScaleStep = 0.1f;
    static constexpr float kTurnStep = 10.0f;
    // A sprite object shows its next frame every this many frames plus one.
    static constexpr int32_t kSpriteFrameHold = 12;
    static constexpr int32_t kTune = 25;

    TKObjectViewer();
    ~TKObjectViewer() override;

    void init() override;
    void runFrame() override;
    void focus() override;
    void unfocus() override;

    // The overlay, the buttons, the background and the palette.
    void buildControls(const PakArchive& archive);

    void onExit();
    void onTurnXPlus();
    void onTurnXMinus();
    void onTurnZMinus();
    void onTurnZPlus();
    void onZoomOut();
    void onZoomIn();
    void onNextObject();

    // The entry shown, or null when the list is empty.
    ObjViewEntry* currentEntry();

    float angleZ = 0.0f;
    float angleX = 0.0f;
    float scale = 1.0f;
    HXObjViewer objects;
    RLEShape background;
    RLEShape overlay;
    int32_t frameCounter = 0;
    int32_t spriteFrame = 0;
    int32_t index = 0;
    uint32_t startTime = 0;
    float lightPosition[3] = {};

private:
    void drawFrame2D(RLEShape& shape, bool withControls);
    void drawObject(uint32_t elapsedMs);
    void drawEntry(ObjViewEntry& entry);

    std::vector<std::unique_ptr<ClickZone>> buttons;
    ArtBlocks artBlocks;
};
