#pragma once
#include "data/PakArchive.h"
#include "engine/IActivity.h"
#include "formats/AnimationShot.h"

#include <cstdint>
#include <memory>
#include <unordered_map>

class ConvAssetManager;
class HXMidgame;
class IndexedSurface;
class RLEShape;
class ShapeFont;

// The activity that plays a cut-scene (the intro at start-up, the midgame
// animations of the campaign) shot by shot on the 320x200 display,
// letterboxed, with the shots' tunes and voice clips; it stops after the last
// shot or on the leave action.
class TKAnimationPlayer : public IActivity {
public:
    TKAnimationPlayer();
    ~TKAnimationPlayer() override;

    // Opens the fallback palettes, reads the intro, the midgame texts and the
    // two fonts.
    void init() override;
    // Exit keys, then one frame: composeFrame and the display's frame.
    void runFrame() override;

    // Empties the played list and reads a cut-scene file into it (a bare name
    // from the asset folder), ready to play from its first shot.
    void loadAnimation(const char* fileName);
    // Puts another list in place of the played one (a midgame's), ready to
    // play from its first shot.
    void replaceShots(AnimationShotList list);
    // Puts a shot in its start state: records at their start positions,
    // sprites at their first frame (1 when that is below 1).
    static void resetShot(AnimationShot& shot);

    // Draws the current shot into the display surface and advances the
    // animation by the clock: everything a frame does between the exit keys
    // and handing the surface to the screen. Nothing for an empty list.
    void composeFrame();

    // The played list.
    AnimationShotList& shots() { return shotLists[kPlayedList]; }
    static constexpr uint8_t kPlayedList = 1;

    // Drives the mouths of every talking character of every player.
    static int32_t mouthCounter;

    ConvAssetManager* conversations = nullptr;
    ShapeFont* fontPlaces[2] = {nullptr, nullptr};  // 0 intro font, 1 conversation font
    PakArchive fallbackPalettes;
    std::unique_ptr<HXMidgame> midgameTexts;
    int32_t shotIndex = 0;
    int32_t tickCounter = 1;
    uint32_t lastTick = 0;  // hundredths of a second
    uint32_t currentTune = AnimationShot::kNoTune;
    uint8_t basePalette[256 * 4] = {};
    std::unordered_map<uint8_t, AnimationShotList> shotLists;

private:
    // What of the scratch surface has been drawn on since it was last all 255.
    struct Box {
        int x0 = 0;
        int y0 = 0;
        int x1 = 0;
        int y1 = 0;
        bool empty() const { return x0 >= x1 || y0 >= y1; }
    };

    void stop();
    void startMusicAndVoice(AnimationShot& shot);
    void assemblePalette(const AnimationShot& shot);
    template <class Record> void applyPalettes(const Record& record, uint8_t none);
    bool applyPaletteEntry(const PakArchive& archive, uint8_t entry);
    void drawLayer(AnimationLayer& layer, bool tick);
    void drawCharacter(const AnimationCharacter& character, bool tick);
    void drawSprite(AnimationSprite& sprite, bool tick);
    void drawTexts(const AnimationShot& shot);
    void advance(bool tick);

    // Records are drawn into the scratch surface at their shapes' own
    // positions, then copied onto the display at the record's position; only
    // the part drawn on is copied and cleaned afterwards.
    void drawIntoScratch(RLEShape* shape);
    void copyScratch(int32_t atX, int32_t atY, uint8_t transparent);

    std::unique_ptr<IndexedSurface> scratch;
    Box dirty;
    std::unique_ptr<ShapeFont> introFont;
};
