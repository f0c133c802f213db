/*
 * Shows a two-page ledger: a money page of six amounts from the career and a weapons page of
 * stocked weapon counts. init loads the font, the page-turn animation and the background.
 * buildSprites then offers only the exit sprite and the sprite that turns to the other page. A
 * page turn flips page, rebuilds those sprites, and plays the animation forward towards weapons or
 * backward towards money. render shows the animation until it runs out, and only then the page
 * text.
 */
#include "frontend/LedgerScene.h"

#include "data/FontManager.h"
#include "data/ShapeSet.h"
#include "display/PalettedDisplay.h"
#include "engine/Timer.h"
#include "formats/GameFlowRecords.h"
#include "career/GameState.h"
#include "formats/OptionRecords.h"

#include <algorithm>
#include <cstdint>
#include <map>

// Shared by every ledger, so the step timing carries over between scenes.
double LedgerScene::turnClock = 0.0;
double LedgerScene::lastTurnStep = 0.0;

std::string formatAmount(int64_t value, int minimumDigits)
{
    // The magnitude as unsigned, so that the most negative value has one too.
    const uint64_t magnitude = value < 0 ? uint64_t{0} - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    std::string digits = std::to_string(magnitude);
    if (static_cast<int>(digits.size()) < minimumDigits)
        digits.insert(0, static_cast<size_t>(minimumDigits) - digits.size(), '0');
    std::string text = value < 0 ? "-" : "";
    for (size_t i = 0; i < digits.size(); ++i) {
        // Groups digits in threes from the right with spaces: (-1234567, 4) gives "-1 234 567",
        // and (5, 4) pads to "0005", shown as "0 005".
        if (i > 0 && (digits.size() - i) % 3 == 0) text += ' ';
        text += digits[i];
    }
    return text;
}

std::vector<AnimatedSprite*>* LedgerScene::init(GameFlowScene* scene, OptionScreen* screen, ClickCallback callback)
{
    gameflowScene = scene;
    optionScreen = screen;
    font = fonts ? fonts->getFont(kFontPath) : nullptr;
    pageTurnShapes = loadShapeSet(kPageTurnEntry);
    clearSprites();
    loadBackground();
    returnCallback = std::move(callback);
    buildSprites();
    return &sprites;
}

void LedgerScene::buildSprites()
{
    clearSprites();
    if (!optionScreen || !optionScreen->foreground) return;
    // Without a gameflow scene the exit id is -1, which no uint8_t id matches.
    const int exitId = gameflowScene ? gameflowScene->id : -1;
    // The money page offers the sprite to the weapons page, and the weapons page offers the one
    // back.
    const int pageTurnId = page == kMoneyPage ? kToWeaponsSprite : kToMoneySprite;
    // The foreground's map has no order of its own: the list goes by id.
    std::map<uint8_t, const OptionSprite*> byId;
    for (const auto& [id, option] : optionScreen->foreground->sprites)
        if (option) byId[id] = option;
    for (const auto& [id, option] : byId) {
        if (id != exitId && id != pageTurnId) continue;
        AnimatedSprite* sprite = makeSprite(id);
        if (!sprite) continue;
        sprite->id = 0;
        sprite->visible = true;
        if (id == exitId)
            sprite->callback = returnCallback;
        else
            sprite->callback = [this](std::vector<EFCT*>* effects, uint8_t clicked) { onPageTurn(effects, clicked); };
        sprites.push_back(sprite);
    }
}

void LedgerScene::onPageTurn(std::vector<EFCT*>*, uint8_t)
{
    page = (page + 1) % 2;
    turning = true;
    const int32_t shapes = pageTurnShapes ? static_cast<int32_t>(pageTurnShapes->count()) : 0;
    // Turning to weapons plays the animation upward from its first shape; turning back to money
    // plays it downward from its last.
    turnFrame = page == kWeaponsPage ? 0 : shapes - 1;
    buildSprites();
}

std::array<int64_t, 6> LedgerScene::moneyAmounts() const
{
    const int64_t cash = career->cash;
    const int64_t weapons = career->weaponsCost;
    const int64_t overhead = career->overhead;
    // Index i is drawn on money row i: previous cash, replacement cost, weapons cost, cash less
    // weapons, overhead, and cash less weapons and overhead.
    return {career->previousCash, career->replacementCost, weapons, cash - weapons, overhead, cash - weapons - overhead};
}

void LedgerScene::render()
{
    TKScene::render();
    // While the animation runs, the page text is not drawn.
    if (turning && stepPageTurn()) return;
    if (page == kMoneyPage)
        drawMoneyPage();
    else
        drawWeaponsPage();
}

bool LedgerScene::stepPageTurn()
{
    const std::unique_ptr<Timer>& timer = Timer::instance();
    turnClock += timer ? timer->frameDelta() : 0.0f;
    // Steps one frame once more than kTurnStepSeconds has passed since the last step, however long
    // that was.
    if (turnClock - lastTurnStep > kTurnStepSeconds) {
        turnFrame += page == kWeaponsPage ? 1 : -1;
        lastTurnStep = turnClock;
    }
    const int32_t shapes = pageTurnShapes ? static_cast<int32_t>(pageTurnShapes->count()) : 0;
    // Running past either end stops the turn and returns false, so the page is drawn that same
    // frame. With no shapes the turn ends at once.
    if (page == kWeaponsPage && turnFrame >= shapes) {
        turnFrame = 0;
        turning = false;
        return false;
    }
    if (page == kMoneyPage && turnFrame < 0) {
        turnFrame = shapes - 1;
        turning = false;
        return false;
    }
    if (display && pageTurnShapes) display->surface().drawShape(pageTurnShapes->getShape(static_cast<size_t>(turnFrame)));
    return true;
}

void LedgerScene::drawRightAligned(const std::string& text, int right, int y)
{
    IndexedSurface& surface = display->surface();
    surface.printString(font, {right - surface.textWidth(font, text.c_str()), y}, text.c_str(), kTextColour);
}

void LedgerScene::drawMoneyPage()
{
    if (!display) return;
    IndexedSurface& surface = display->surface();
    for (const MoneyRow& row : kMoneyRows) surface.printString(font, {kLabelX, row.y}, row.label, kTextColour);
    const std::array<int64_t, 6> amounts = moneyAmounts();
    for (size_t i = 0; i < kMoneyRows.size(); ++i)
        drawRightAligned(formatAmount(amounts[i], 4), kAmountRight, kMoneyRows[i].y);
}

void LedgerScene::drawWeaponsPage()
{
    if (!display) return;
    IndexedSurface& surface = display->surface();
    size_t line = 0;
    for (const WeaponRow& weapon : kWeapons) {
        // Looked up without inserting: the ledger leaves the career alone.
        const auto found = career->weaponStock.find(weapon.weaponId);
        const int16_t count = found == career->weaponStock.end() ? 0 : static_cast<int16_t>(found->second);
        // Weapons without a positive count are skipped and take no line, so the lines stay packed.
        if (count <= 0) continue;
        const int y = kWeaponLineY[line++];
        surface.printString(font, {kLabelX, y}, weapon.name, kTextColour);
        drawRightAligned(std::to_string(count), kCountRight, y);
    }
}
