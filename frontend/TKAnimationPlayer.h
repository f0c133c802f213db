#pragma once
#include "data/PakArchive.h"
#include "engine/IActivity.h"

#include <cstdint>
#include <unordered_map>
#include <vector>

class ConvAssetManager;
class ShapeFont;
struct AnimationShot;
struct TreEntry;

// The activity that plays a cut-scene (the intro at start-up, the midgame
// animations of the campaign) shot by shot, and stops after the last shot or
// on the leave action.
class TKAnimationPlayer : public IActivity {
public:
    TKAnimationPlayer();
    ~TKAnimationPlayer() override;

    void init() override;
    void runFrame() override;

    // Shot list 1 is the one played.
    std::vector<AnimationShot*>& shots() { return shotLists[1]; }

    ConvAssetManager* conversations = nullptr;
    ShapeFont* fontPlaces[2] = {nullptr, nullptr};  // 0 intro font, 1 conversation font
    PakArchive fallbackPalettes;
    const TreEntry* midgameTexts = nullptr;
    int32_t shotIndex = 0;
    int32_t tickCounter = 1;
    uint32_t lastTick = 0;
    uint32_t currentTune = 255;
    uint8_t basePalette[256 * 4] = {};
    std::unordered_map<uint8_t, std::vector<AnimationShot*>> shotLists;

private:
    PakArchive introPack;
    PakArchive introFontPack;
};
