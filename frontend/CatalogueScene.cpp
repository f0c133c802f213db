/*
 * Runs the weapons catalogue over the option screen's foreground sprites. init builds a button
 * table for each page and one CatalogueItem per catalogue line; buildSprites then picks which
 * sprites are live for the current page and counts. Every click handler changes the page or a
 * count and then rebuilds the list. render draws the scene, then either a page-turn frame or the
 * cash, the counts, the total and the remainder. Leaving books the order through
 * deliverCatalogueOrder and hands control back through the return callback.
 */
#include "frontend/CatalogueScene.h"

#include "data/FontManager.h"
#include "data/PakArchive.h"
#include "data/RLEShape.h"
#include "data/ShapeSet.h"
#include "display/IndexedSurface.h"
#include "display/PalettedDisplay.h"
#include "engine/Timer.h"
#include "formats/GameFlowRecords.h"
#include "career/GameState.h"
#include "formats/OptionRecords.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <utility>

// These are shared by every catalogue and never reset by init, so a turn goes on from the values
// the last turn left.
double CatalogueScene::turnClock = 0.0;
double CatalogueScene::lastTurnStep = 0.0;

namespace {

constexpr uint8_t kTextColour = 1;
constexpr int kMoneyX = 257;
constexpr int kCashY = 33;
constexpr int kTotalY = 40;
constexpr int kRemainderY = 47;
// The shape that sizes both digits of a two-digit count.
constexpr size_t kTwoDigitSizeShape = 10;

} // namespace

CatalogueScene::CatalogueScene(PakArchive* shapeArchive, PakArchive* paletteArchive)
    : TKScene(shapeArchive, paletteArchive)
{
}

CatalogueScene::~CatalogueScene() = default;

std::vector<AnimatedSprite*>* CatalogueScene::init(GameFlowScene* scene, OptionScreen* screen, ClickCallback callback)
{
    gameflowScene = scene;
    optionScreen = screen;
    sceneId = scene ? scene->id : 0;
    clearSprites();
    loadBackground();

    returnCallback = std::move(callback);
    page = 0;
    // The scene owns the page-turn set; pageTurnShapes only borrows it.
    ownedPageTurn_ = loadShapeSet(kPageTurnEntry);
    pageTurnShapes = ownedPageTurn_.get();

    // Wraps a member handler as a ClickCallback that captures this, so every callback made here is
    // valid only while this scene lives.
    auto call = [this](void (CatalogueScene::*handler)(std::vector<EFCT*>*, uint8_t)) {
        return ClickCallback([this, handler](std::vector<EFCT*>* effects, uint8_t id) { (this->*handler)(effects, id); });
    };
    pages.clear();
    const auto& pageTable = cataloguePages();
    for (size_t number = 0; number < pageTable.size(); ++number) {
        // Pages are keyed by number, 0 to 4, each holding its button sprites in table order with
        // their handlers.
        auto& buttons = pages[static_cast<uint8_t>(number)];
        for (const auto& [sprite, kind] : pageTable[number]) {
            ClickCallback handler;
            switch (kind) {
            case CatalogueButton::Item: handler = call(&CatalogueScene::onAddClicked); break;
            case CatalogueButton::NextPage: handler = call(&CatalogueScene::onNextPage); break;
            case CatalogueButton::PreviousPage: handler = call(&CatalogueScene::onPreviousPage); break;
            // An inert button keeps an empty callback, yet buildSprites still shows it because it
            // is listed on the page.
            case CatalogueButton::Inert: break;
            }
            buttons.emplace_back(sprite, std::move(handler));
        }
    }
    items.clear();
    // Every init starts all counts at zero; each remove callback goes to onRemoveClicked, which
    // finds its item by sprite id.
    for (const CatalogueLine& line : catalogueLines())
        items[line.addSprite] = {line.removeSprite, 0,           line.unitPrice, line.countX,
                                 line.countY,       line.digitsEntry, call(&CatalogueScene::onRemoveClicked)};

    font = fonts ? fonts->getFont(kFontPath) : nullptr;
    return buildSprites();
}

std::vector<AnimatedSprite*>* CatalogueScene::buildSprites()
{
    clearSprites();
    // Without a foreground there are no option sprites, so the list stays empty.
    if (!optionScreen || !optionScreen->foreground) return &sprites;

    // In id order, so that the list (and which sprite wins where hit areas
    // overlap) is the same on every run.
    std::map<uint8_t, const OptionSprite*> options;
    for (const auto& [id, option] : optionScreen->foreground->sprites)
        if (option) options[id] = option;

    const auto current = pages.find(static_cast<uint8_t>(page));
    for (const auto& [id, option] : options) {
        AnimatedSprite* sprite = buildSprite(*option, false);
        // A plain button: no sequence and no click animation.
        SpriteFrames* frames = sprite->animation;
        frames->frames = nullptr;
        frames->mode = 0;
        frames->frameIndex = 0;
        frames->spriteId = id;
        sprite->id = id;

        bool shown = false;
        // The exit sprite is the one whose id matches the opening scene, and it is live on every
        // page.
        if (gameflowScene && id == gameflowScene->id) {
            sprite->callback = [this](std::vector<EFCT*>* effects, uint8_t clicked) { onExitClicked(effects, clicked); };
            shown = true;
        } else if (current != pages.end()) {
            for (const auto& [button, handler] : current->second) {
                if (button != id) continue;
                sprite->callback = handler;
                shown = true;
                break;
            }
        }
        // A remove sprite is live whenever its item has units, whatever page is shown.
        if (!shown) {
            for (const auto& [add, item] : items) {
                if (item.removeSprite != id || item.count == 0) continue;
                sprite->callback = item.removeCallback;
                shown = true;
                break;
            }
        }
        // Option sprites that are none of these are left out of the list for this page.
        if (!shown) continue;
        sprite->visible = true;
        sprites.push_back(sprite);
    }
    return &sprites;
}

void CatalogueScene::onAddClicked(std::vector<EFCT*>*, uint8_t id)
{
    const auto found = items.find(id);
    // The count stops at the largest a byte holds rather than wrapping to an
    // empty order.
    if (found != items.end() && found->second.count < UINT8_MAX) ++found->second.count;
    buildSprites();
}

void CatalogueScene::onRemoveClicked(std::vector<EFCT*>*, uint8_t id)
{
    for (auto& [add, item] : items) {
        if (item.removeSprite != id) continue;
        // Removing at zero changes nothing, so a count never goes below zero.
        if (item.count > 0) --item.count;
        break;
    }
    buildSprites();
}

void CatalogueScene::onPreviousPage(std::vector<EFCT*>*, uint8_t)
{
    // The page changes at once, never below 0, while the turn plays its frames forward from frame
    // 0.
    page = std::max(page - 1, 0);
    turning = 1;
    direction = +1;
    turnFrame = 0;
    buildSprites();
}

void CatalogueScene::onNextPage(std::vector<EFCT*>*, uint8_t)
{
    page = std::min(page + 1, kCataloguePageCount - 1);
    turning = 1;
    direction = -1;
    // Turning forward plays the frames backwards from the last one; with no page-turn set the
    // frame is -1, and the next render ends the turn at once.
    turnFrame = pageTurnShapes ? static_cast<int32_t>(pageTurnShapes->count()) - 1 : -1;
    buildSprites();
}

void CatalogueScene::onExitClicked(std::vector<EFCT*>*, uint8_t id)
{
    // The order is booked before the return callback, so the screen that follows sees the new
    // stock and cost; counts() also lists items at zero, which deliver nothing.
    deliverCatalogueOrder(*career, counts());
    // The gameflow screen shows its scene again, which replaces this one.
    if (returnCallback) returnCallback(nullptr, id);
}

CatalogueCounts CatalogueScene::counts() const
{
    CatalogueCounts ordered;
    for (const auto& [add, item] : items) ordered[add] = item.count;
    return ordered;
}

void CatalogueScene::render()
{
    TKScene::render();
    // While a turn is showing, the money and counts are not drawn; on the frame the turn ends,
    // they are drawn instead.
    if (turning && drawPageTurn()) return;
    if (!display) return;

    drawMoney(career->cash, kCashY);
    int64_t total = 0;
    for (const auto& [add, item] : items) {
        if (item.count == 0) continue;
        total += int64_t{item.count} * item.unitPrice;
        drawCount(item);
    }
    if (total > 0) {
        drawMoney(total, kTotalY);
        // The remainder can drop below zero and prints with its sign: cash 100000 and a total of
        // 105000 print as -0005000.
        drawMoney(int64_t{career->cash} - total, kRemainderY);
    }
}

bool CatalogueScene::drawPageTurn()
{
    const std::unique_ptr<Timer>& timer = Timer::instance();
    // Without a timer the clock stands still, so the turn takes no step.
    turnClock += timer ? timer->frameDelta() : 0.0;
    // A step needs more than kTurnStep since the last one; with frames of 1/60 s, that is about
    // every fifth or sixth frame.
    if (turnClock - lastTurnStep > kTurnStep) {
        turnFrame += direction;
        lastTurnStep = turnClock;
    }
    const int32_t frames = pageTurnShapes ? static_cast<int32_t>(pageTurnShapes->count()) : 0;
    // A forward turn ends once it passes the last frame (after frame 11 with 12 shapes), and all
    // three fields go back to 0.
    if (direction >= 0 && turnFrame >= frames) {
        turning = direction = turnFrame = 0;
        return false;
    }
    if (direction < 0 && turnFrame < 0) {
        // A backward turn ends below frame 0 and leaves turnFrame on the last frame rather than at
        // -1.
        turnFrame = frames - 1;
        turning = direction = 0;
        return false;
    }
    if (display && pageTurnShapes && turnFrame >= 0)
        display->surface().drawShape(pageTurnShapes->getShape(static_cast<size_t>(turnFrame)));
    return true;
}

void CatalogueScene::drawMoney(int64_t amount, int y)
{
    char text[32];
    // Eight digits, padded with zeros: 35000 prints as 00035000.
    std::snprintf(text, sizeof text, "%08" PRId64, amount);
    display->surface().printStringHeightAdvance(font, {kMoneyX, y}, text, kTextColour);
}

void CatalogueScene::drawCount(const CatalogueItem& item)
{
    // Digit sets are loaded once for each archive entry and then cached.
    ShapeSet* digits = digitShapes(item.digitsEntry);
    // Shape d + 1 shows the digit d.
    if (item.count < 10) {
        // A count of 7 draws shape 8, sized by itself; a count of 0 never gets here because render
        // skips it.
        RLEShape* digit = digits->getShape(size_t{item.count} + 1);
        drawDigit(digit, digit, item.x, item.y);
        return;
    }
    // Both digits of a two-digit count take the size of shape 10: a count of 37 draws shape 8 at
    // (x, y) and shape 4 five pixels left and one down.
    RLEShape* size = digits->getShape(kTwoDigitSizeShape);
    drawDigit(digits->getShape(size_t{item.count} % 10 + 1), size, item.x, item.y);
    // Counts of 100 or more name a shape past the digits, which the set
    // answers with its first shape.
    drawDigit(digits->getShape(size_t{item.count} / 10 + 1), size, item.x - 5, item.y + 1);
}

void CatalogueScene::drawDigit(RLEShape* shape, RLEShape* size, int x, int y)
{
    if (!shape || !size) return;
    if (!workSurface_) workSurface_ = std::make_unique<IndexedSurface>(PalettedDisplay::kWidth, PalettedDisplay::kHeight);
    // The work surface is made once, at display size, and cleared for each digit so no pixels of
    // the previous digit are copied with this one.
    workSurface_->clear();
    workSurface_->drawShape(shape);
    // The region starts at the work surface's top-left and is as wide as size's left plus right
    // and as tall as its top plus bottom.
    display->surface().blitRegionTransparent(workSurface_->pixels(), workSurface_->width(), workSurface_->height(), 0,
                                             0, x, y, size->left + size->right, size->top + size->bottom);
}

ShapeSet* CatalogueScene::digitShapes(int32_t entry)
{
    OwnedShapeSet& set = digitSets_[entry];
    if (set) return set.get();
    // A missing archive or entry leaves an empty set, cached like a loaded one, so the archive is
    // asked only once for each entry.
    set.reset(new ShapeSet);
    const PakEntry* found = shapeArchive ? shapeArchive->getEntry(static_cast<size_t>(entry)) : nullptr;
    if (found && found->data) set->initFromShapeList(found->data, found->size);
    return set.get();
}
