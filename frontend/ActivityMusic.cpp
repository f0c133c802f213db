/*
 * Starts a screen's menu tune when it gains focus and stops it when it loses focus, using the
 * activity's musicStarted flag so the tune starts once each time the screen is on top.
 */
#include "frontend/ActivityMusic.h"

#include "audio/HXMixer.h"
#include "engine/IActivity.h"

void ActivityMusic::focus(IActivity& activity, int32_t tune)
{
    activity.focused = true;
    // With no mixer the music is still marked started, so a repeated focus neither retries nor
    // restarts it.
    if (activity.musicStarted) return;
    if (activity.mixer) {
        activity.mixer->selectBank(0);
        activity.mixer->playTune(tune, 1);
    }
    activity.musicStarted = true;
}

void ActivityMusic::unfocus(IActivity& activity)
{
    activity.focused = false;
    if (!activity.musicStarted) return;
    if (activity.mixer) activity.mixer->stopMusic(false);
    activity.musicStarted = false;
}
