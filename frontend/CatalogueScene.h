#pragma once
#include "frontend/CatalogueOrder.h"
#include "frontend/TKScene.h"

#include <cstdint>
#include <map>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

class IndexedSurface;
class RLEShape;
class ShapeFont;
struct EFCT;

// One item of the catalogue while it is shown: the sprite that takes a unit
// back, the units ordered, the price and where the count is drawn.
struct CatalogueItem {
    uint8_t removeSprite = 0;
    uint8_t count = 0;
    int32_t unitPrice = 0;
    int32_t x = 0;
    int32_t y = 0;
    int32_t digitsEntry = 0;
    AnimatedSprite::Callback removeCallback;
};

// The weapons catalogue: a five-page order form over the catalogue option
// screen. The player adds and takes back units of thirteen items, sees the
// cash, the order total and what would remain, and leaves through the exit
// sprite (the one with the opening scene's id), which puts the order into
// the career's stock and books its price as weapons cost.
class CatalogueScene : public TKScene {
public:
    static constexpr uint8_t kPageTurnEntry = 154;
    static constexpr const char* kFontPath = "..\\..\\DATA\\FONTS\\CALCFONT.SHP";
    // A page-turn frame lasts this long, in seconds of frame time.
    static constexpr double kTurnStep = 1.0 / 12.0;

    CatalogueScene(PakArchive* shapeArchive, PakArchive* paletteArchive);
    ~CatalogueScene() override;

    std::vector<AnimatedSprite*>* init(GameFlowScene* scene, OptionScreen* screen, ClickCallback callback) override;
    void render() override;

    // Rebuilds the sprite list from the page and the counts.
    std::vector<AnimatedSprite*>* buildSprites();

    void onAddClicked(std::vector<EFCT*>* effects, uint8_t id);
    void onRemoveClicked(std::vector<EFCT*>* effects, uint8_t id);
    void onPreviousPage(std::vector<EFCT*>* effects, uint8_t id);
    void onNextPage(std::vector<EFCT*>* effects, uint8_t id);
    void onExitClicked(std::vector<EFCT*>* effects, uint8_t id);

    // The units ordered, by add sprite.
    CatalogueCounts counts() const;

    std::unordered_map<uint8_t, std::vector<std::pair<uint8_t, ClickCallback>>> pages;
    // By add sprite, in id order (which decides the sprite list's order).
    std::map<uint8_t, CatalogueItem> items;
    int32_t page = 0;
    ShapeFont* font = nullptr;
    ClickCallback returnCallback;
    int32_t turning = 0;
    int32_t direction = 0;
    int32_t turnFrame = 0;
    ShapeSet* pageTurnShapes = nullptr;

    // The frame time counted by every catalogue while a page turns, and its
    // value at the last turn step.
    static double turnClock;
    static double lastTurnStep;

private:
    // Advances a running page turn; true when this frame shows only the turn.
    bool drawPageTurn();
    void drawMoney(int64_t amount, int y);
    void drawCount(const CatalogueItem& item);
    // Copies one digit shape, sized by `size`, to (x, y) with 255 transparent.
    void drawDigit(RLEShape* shape, RLEShape* size, int x, int y);
    ShapeSet* digitShapes(int32_t entry);

    OwnedShapeSet ownedPageTurn_;
    std::map<int32_t, OwnedShapeSet> digitSets_;
    std::unique_ptr<IndexedSurface> workSurface_;
};
