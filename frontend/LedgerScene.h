#pragma once
#include "frontend/TKScene.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class ShapeFont;

// The career's account book over option screen 128: a money page (previous
// cash, plane replacement, weapons, current cash, projected overhead and
// cash) and a weapons page (the weapons in stock with their counts), turned
// with a page-turn animation. It reads the career and changes nothing in it.
// The sprite whose id is the opening scene's leaves through the gameflow
// screen's callback; sprites 126 (money page) and 127 (weapons page) turn
// the page.
class LedgerScene : public TKScene {
public:
    static constexpr const char* kFontPath = "..\\..\\DATA\\FONTS\\LEDGFONT.SHP";
    static constexpr uint8_t kPageTurnEntry = 41;
    static constexpr uint8_t kToWeaponsSprite = 126;
    static constexpr uint8_t kToMoneySprite = 127;
    static constexpr int32_t kMoneyPage = 0;
    static constexpr int32_t kWeaponsPage = 1;
    static constexpr double kTurnStepSeconds = 1.0 / 12.0;

    static constexpr int kLabelX = 67;
    static constexpr int kAmountRight = 244;
    static constexpr int kCountRight = 220;
    static constexpr uint8_t kTextColour = 0;

    struct MoneyRow {
        int y;
        const char* label;
    };
    static constexpr std::array<MoneyRow, 6> kMoneyRows = {{
        {65, "PREVIOUS CASH"},
        {70, "F-16 REPLACEMENT"},
        {76, "WEAPONS"},
        {87, "CURRENT CASH"},
        {99, "PROJ OVERHEAD"},
        {105, "PROJ CASH"},
    }};
    struct WeaponRow {
        uint8_t weaponId;
        const char* name;
    };
    static constexpr std::array<WeaponRow, 10> kWeapons = {{
        {2, "AIM-9J"},
        {1, "AIM-9M"},
        {3, "AGM-65D"},
        {7, "DURANDAL"},
        {5, "MK-20"},
        {6, "MK-82"},
        {4, "LAU-3"},
        {8, "GBU-15"},
        {9, "AIM-120"},
        {12, "20MM"},
    }};
    static constexpr std::array<int, 12> kWeaponLineY = {65, 70, 76, 82, 87, 93, 99, 105, 111, 116, 121, 126};

    using TKScene::TKScene;

    std::vector<AnimatedSprite*>* init(GameFlowScene* scene, OptionScreen* screen, ClickCallback callback) override;
    void render() override;

    // Rebuilds the sprite list for the current page.
    void buildSprites();
    // Click callback of the page-turn sprites; ignores its arguments.
    void onPageTurn(std::vector<EFCT*>* effects, uint8_t id);

    // The six amounts of the money page, in row order. Computed wide, so
    // that sums past the 32-bit range show as they are.
    std::array<int64_t, 6> moneyAmounts() const;

    ShapeFont* font = nullptr;
    int32_t page = kMoneyPage;
    bool turning = false;
    int32_t turnFrame = 0;
    OwnedShapeSet pageTurnShapes;
    ClickCallback returnCallback;

    // The page-turn clock, shared by every ledger: the frame time summed while
    // a page turns, and its value at the last step.
    static double turnClock;
    static double lastTurnStep;

private:
    // Moves the page-turn animation on; true while it still shows instead of
    // the page.
    bool stepPageTurn();
    void drawMoneyPage();
    void drawWeaponsPage();
    // `text` ending at x = right on line y.
    void drawRightAligned(const std::string& text, int right, int y);
};

// The money text of the ledger: the decimal digits of the magnitude, zeros
// in front up to `minimumDigits`, a space between groups of three digits
// counted from the right, "-" in front of a negative value.
std::string formatAmount(int64_t value, int minimumDigits);
