#pragma once
#include "frontend/TKScene.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class ShapeFont;

// One pilot's line of the kill board: its id and its two tallies, read as
// signed 16-bit values.
struct PilotKills {
    uint8_t pilotId = 0;
    int16_t air = 0;     // tally 0
    int16_t ground = 0;  // tally 1
};

// True when a's air and ground kills together are more than b's.
bool compareKillTotals(const PilotKills& a, const PilotKills& b);

// The squadron's kill board: the board picture, and one line per pilot of
// the career with call sign, ground and air kills, best total first. A click
// anywhere in the frame returns to the gameflow scene. It draws the whole
// frame itself (no base render, no tune) and changes nothing in the career;
// it puts the player's call sign into the shared call-sign table as pilot 0.
class KillBoardScene : public TKScene {
public:
    static constexpr const char* kFontPath = "..\\..\\DATA\\FONTS\\BOARDFNT.SHP";
    static constexpr uint8_t kBoardEntry = 123;
    static constexpr const char* kReturnLabel = "Return to base";
    static constexpr uint8_t kTextColour = 0;
    static constexpr int kHeaderY = 60;
    static constexpr int kGroundHeaderX = 152;
    static constexpr int kAirHeaderX = 240;
    static constexpr int kCallSignX = 80;
    static constexpr int kGroundX = 210;
    static constexpr int kAirX = 240;
    static constexpr int kFirstRowY = 72;
    static constexpr int kRowStep = 12;

    using TKScene::TKScene;

    std::vector<AnimatedSprite*>* init(GameFlowScene* scene, OptionScreen* screen, ClickCallback callback) override;
    void render() override;

    // The career's pilots, best total first; pilots with equal totals in
    // ascending id order.
    std::vector<PilotKills> rankedPilots() const;

    ShapeFont* font = nullptr;

private:
    // The board's set, or null when the shapes archive has no board.
    ShapeSet* board() const;

    std::unique_ptr<AnimatedSprite> returnSprite_;
    std::array<PolygonPoint, 4> frameCorners_{};
    std::vector<PolygonPoint*> framePolygon_;
    std::string returnLabel_ = kReturnLabel;
};
