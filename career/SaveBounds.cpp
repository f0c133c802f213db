/*
 * Builds save bounds from a parsed gameflow, keeping each mission's scene ids in the file's order.
 * hasScene answers from that table, so a mission never entered in it has no scene a save may
 * resume.
 */
#include "career/SaveBounds.h"

#include "formats/HXGameFlow.h"

#include <algorithm>

SaveBounds SaveBounds::fromGameFlow(const HXGameFlow& gameflow, size_t tuneTables)
{
    SaveBounds bounds;
    bounds.tuneTables = tuneTables;
    for (const auto& [id, mission] : gameflow.missions) {
        // The entry is made before the null check, so a mission without data still passes
        // hasMission and resumes only at scene 0.
        std::vector<uint8_t>& scenes = bounds.missionScenes[id];
        if (!mission) continue;
        for (const GameFlowScene* scene : mission->scenes) scenes.push_back(scene->id);
    }
    return bounds;
}

bool SaveBounds::hasScene(uint8_t mission, uint8_t scene) const
{
    const auto found = missionScenes.find(mission);
    if (found == missionScenes.end()) return false;
    const std::vector<uint8_t>& scenes = found->second;
    if (scenes.empty()) return scene == 0;
    return std::find(scenes.begin(), scenes.end(), scene) != scenes.end();
}
