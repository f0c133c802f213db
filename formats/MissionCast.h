#pragma once
#include <string>

// A cast member of a mission. Its name also names its pilot profile; the
// mission loader knows "PLAYER", "VANTBASE" and "TEAM0" (the wingman).
struct MissionCast {
    std::string name;  // upper-cased, at most 8 characters
};
