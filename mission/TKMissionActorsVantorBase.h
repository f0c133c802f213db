#pragma once
#include "mission/TKMissionActors.h"

// The cast member "VANTBASE", the home base: it always talks, and its
// messages 20 to 22 choose the flight's music.
class TKMissionActorsVantorBase : public TKMissionActors {
public:
    bool showMessage(uint8_t number) override;
};
