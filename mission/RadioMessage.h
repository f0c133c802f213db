#pragma once
#include <string>

struct SoundClip;

// A radio message waiting for the cockpit to show it (and play its voice).
struct RadioMessage {
    std::string text;            // "<caller>: <message>", or the message alone from the home base
    SoundClip* voice = nullptr;  // a clip of the sound bank, or null
};
