#pragma once
#include "data/RLEShape.h"
#include "engine/IActivity.h"
#include "frontend/ArtBlocks.h"

#include <cstdint>
#include <memory>
#include <vector>

class ClickZone;

// The training screen: a backdrop and a strip of three buttons, one flying
// the training mission, one shown but never reacting, one going back to the
// main menu. Its tune plays while it is on top; the leave action does
// nothing here, only the exit button ends it.
class TKTrainingMenu : public IActivity {
public:
    static constexpr int32_t kTune = 28;
    static constexpr const char* kTrainingMission = "TEMPLATE.IFF";

    TKTrainingMenu();
    ~TKTrainingMenu() override;

    void init() override;
    void runFrame() override;
    void focus() override;
    void unfocus() override;

    void onStartTraining();
    void onExit();

    RLEShape overlay;
    RLEShape backdrop;
    RLEShape menuStrip;

private:
    std::vector<std::unique_ptr<ClickZone>> buttons;
    ArtBlocks artBlocks;
};
