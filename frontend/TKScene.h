#pragma once
#include "engine/AnimatedSprite.h"
#include "formats/OwnedShapeSet.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class AssetManager;
class FontManager;
class GameState;
class HXMixer;
class PakArchive;
class PalettedDisplay;
class ShapeSet;
struct GameFlowScene;
struct OptionScreen;
struct OptionSprite;

// One animated layer of a scene's background: a shape set and the position
// in its source indices of the frame it shows.
struct BackgroundLayer {
    ShapeSet* shapes = nullptr;
    uint8_t frame = 0;
};

// The bytes of a palette range in the option palettes archive. The size goes
// with the pointer so that a range is never read past its entry.
struct PaletteBytes {
    const uint8_t* data = nullptr;
    size_t size = 0;
    explicit operator bool() const { return data != nullptr; }
};

// One scene of the campaign as the gameflow screen shows it inside its
// 320x200 frame: animated background layers, the option screen's palettes,
// and one clickable sprite per sprite of the gameflow scene, drawn from the
// option screen of the same id. A click hands the sprite's effect list and
// id to the callback the gameflow screen gave. The special scenes (weapon
// loadout, catalogue, ledger, kill board) derive from it, replace init and
// render, and reuse its members and builders.
//
// The scene owns every sprite, frames record, hit area, shape set and layer
// it builds; the gameflow and option records, the two archives and the
// services are borrowed. Sprites dropped from the list by a rebuild stay
// alive until the next render (or the scene's end), because the gameflow
// screen may still read the clicked sprite after its callback returns.
class TKScene {
public:
    using ClickCallback = AnimatedSprite::Callback;

    static constexpr uint32_t kChickSceneId = 107;
    static constexpr const char* kChickShapesPath = "..\\..\\DATA\\MIDGAMES\\CHICK.SHP";
    static constexpr int32_t kChickDelayFrames = 1000;
    static constexpr int32_t kChickLastFrame = 8;
    // A palette range: first index and count (two words), 256 triples.
    static constexpr size_t kPaletteRangeSize = 772;

    // Takes the gameflow screen's option shapes and option palettes archives.
    TKScene(PakArchive* shapeArchive, PakArchive* paletteArchive);
    virtual ~TKScene();
    TKScene(const TKScene&) = delete;
    TKScene& operator=(const TKScene&) = delete;

    // Builds the scene from its gameflow record and option screen; every
    // sprite with a hit area gets a copy of the callback. Returns the sprite
    // list, valid for the scene's life.
    virtual std::vector<AnimatedSprite*>* init(GameFlowScene* scene, OptionScreen* screen, ClickCallback callback);
    // One frame into the display surface (cleared by the caller), advancing
    // the animation.
    virtual void render();

    // A new shape set of the shape archive's entry: one shape per entry of a
    // nested PAK, or the entry read as a shape list. An empty set for an
    // entry the archive does not have.
    OwnedShapeSet loadShapeSet(uint8_t entry) const;
    // A sprite from the option screen's foreground sprite `spriteId`, with no
    // callback, effects or requirements, its id byte the given id; null when
    // the screen has no such sprite. The scene owns it.
    AnimatedSprite* makeSprite(uint8_t spriteId);

    std::vector<AnimatedSprite*> sprites;
    GameFlowScene* gameflowScene = nullptr;
    ShapeSet* chickShapes = nullptr;
    std::vector<BackgroundLayer*> backgrounds;
    PaletteBytes backgroundPalette;
    PaletteBytes foregroundPalette;
    std::array<uint8_t, 256 * 4> palette{};
    PakArchive* shapeArchive = nullptr;
    PakArchive* paletteArchive = nullptr;
    uint32_t lastTick = 12;
    uint32_t sceneId = 0;
    int32_t chickDelay = kChickDelayFrames;
    int32_t chickFrame = 0;
    HXMixer* mixer = nullptr;
    PalettedDisplay* display = nullptr;
    GameState* career = nullptr;
    FontManager* fonts = nullptr;
    AssetManager* assets = nullptr;
    OptionScreen* optionScreen = nullptr;

protected:
    // The scene's time base: ticks of 10 ms.
    static uint32_t nowTicks();
    // 1 when more than 12 ticks have passed since the last step (which then
    // becomes now), else 0.
    uint8_t takeAnimationStep();

    // The option screen's background layers, and the background and
    // foreground palette ranges it names.
    void loadBackground();
    // Appends a layer over `shapes`, which the scene then owns.
    BackgroundLayer* addBackgroundLayer(OwnedShapeSet shapes);
    // The palette range of that entry of the palette archive (empty when absent).
    PaletteBytes paletteEntry(uint8_t entry) const;
    // Reads a palette range into the scene's palette.
    void applyPaletteRange(const PaletteBytes& range);
    // Draws every layer's current frame, then moves it on by `step`.
    void drawBackgrounds(uint8_t step);
    // Draws the visible sprites in order; stops when a sprite's callback
    // rebuilt the list.
    void drawSprites();

    // A sprite and its frames record from an option sprite: hit area, label,
    // shapes, start frame; no callback, effects or requirements, id byte 0.
    // With `dropPlaceholder` the set's blank first shape is dropped.
    AnimatedSprite* buildSprite(const OptionSprite& option, bool dropPlaceholder);
    // The option screen's foreground sprite with that id, or null.
    OptionSprite* findOptionSprite(uint8_t spriteId) const;
    // Empties the sprite list. The sprites built so far are released at the
    // next render or with the scene, not at once.
    void clearSprites();
    // Releases the sprites an earlier clearSprites dropped.
    void releaseRetiredSprites();

private:
    // Everything made for one sprite.
    struct SpriteParts {
        std::unique_ptr<AnimatedSprite> sprite;
        std::unique_ptr<SpriteFrames> frames;
        OwnedShapeSet shapes;
        std::unique_ptr<std::array<uint16_t, 4>> rect;
        std::array<PolygonPoint, 4> corners{};
        std::unique_ptr<std::vector<PolygonPoint*>> polygon;
    };

    void drawChick(uint8_t step);
    void playTune();

    std::vector<std::unique_ptr<SpriteParts>> ownedSprites_;
    std::vector<std::unique_ptr<SpriteParts>> retiredSprites_;
    std::vector<std::unique_ptr<BackgroundLayer>> ownedLayers_;
    std::vector<OwnedShapeSet> ownedLayerSets_;
    OwnedShapeSet ownedChick_;
    // Bumped by clearSprites, so that a walk over the list sees a rebuild.
    uint32_t spriteListGeneration_ = 0;
    // The label of a sprite with a hit area whose option sprite has none.
    std::string emptyLabel_;
};
