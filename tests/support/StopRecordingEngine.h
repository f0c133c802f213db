#pragma once
#include "engine/GameEngine.h"
#include "engine/IActivity.h"

namespace vftest {

// An engine that records the stops its activities ask for instead of fading
// a screen: the top activity is marked stopped at once.
class StopRecordingEngine : public GameEngine {
public:
    void stopActivity() override
    {
        ++stops;
        if (!activities().empty()) activities().back()->running = false;
    }
    int stops = 0;
};

} // namespace vftest
