/*
 * Turns a base message number into a radio message for the mission: the text comes from the
 * profile's table and the voice clip from the sound bank's set for the profile's speech id. A
 * missing text or clip leaves that part of the message empty. Messages 20, 21 and 22 also set the
 * mission's two base radio flags.
 */
#include "mission/TKMissionActorsVantorBase.h"

#include "audio/SoundBank.h"
#include "formats/HXProf.h"
#include "mission/TKMission.h"

#include <cstdio>
#include <memory>

bool TKMissionActorsVantorBase::showMessage(uint8_t number)
{
    if (!mission) return true;
    auto message = std::make_unique<RadioMessage>();
    if (profile) {
        const auto text = profile->radioMessages.find(number);
        if (text != profile->radioMessages.end()) message->text = text->second;
    }
    SoundBank* sounds = mission->soundBank;
    // With no voice sets loaded nothing is looked up or printed; without a profile the set for
    // speech id 0 is used.
    if (sounds && !sounds->voiceSets.empty()) {
        const unsigned speech = profile ? profile->speechId : 0;
        const auto set = sounds->voiceSets.find(static_cast<uint8_t>(speech));
        if (set == sounds->voiceSets.end() || !set->second) {
            std::printf("No voice found for %d\n", static_cast<int>(speech));
        } else {
            const auto clip = set->second->clips.find(number);
            if (clip == set->second->clips.end()) std::printf("No message found for %d\n", static_cast<int>(number));
            else message->voice = clip->second;
        }
    }
    mission->addRadioMessage(std::move(message));
    // Message 20 sets both flags to 1, while 21 and 22 set the first and clear the second; other
    // numbers leave them as they were.
    if (number == 20) {
        mission->baseRadioFlag = 1;
        mission->baseRadioFlag2 = 1;
    } else if (number == 21 || number == 22) {
        mission->baseRadioFlag = 1;
        mission->baseRadioFlag2 = 0;
    }
    return true;
}
