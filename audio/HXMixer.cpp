#include "audio/HXMixer.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <cstdio>

HXMixer* HXMixer::instance()
{
    static HXMixer mixer;
    return &mixer;
}

HXMixer::HXMixer() = default;

HXMixer::~HXMixer()
{
    shutdown = true;
    if (deviceOpen) {
        Mix_HaltChannel(-1);
        Mix_CloseAudio();
    }
    Mix_Quit();
}

void HXMixer::init()
{
    if (initialised.exchange(true)) return;

    if (Mix_OpenAudio(44100, kFormatS16, 2, 1024) != 0) {
        std::printf("Erreur d'initialisation audio: %s\n", SDL_GetError());
        std::fflush(stdout);
        return;
    }
    deviceOpen = true;

    int rate = 44100;
    Uint16 format = kFormatS16;
    int channels = 2;
    if (Mix_QuerySpec(&rate, &format, &channels) != 0) {
        const std::lock_guard<std::recursive_mutex> lock(mixerLock);
        sampleRate = rate;
        sampleFormat = format;
        channelCount = channels;
    }
    if (sampleFormat != kFormatS16 && sampleFormat != kFormatF32) {
        std::printf("HXMixer: format audio 0x%04X non gere, musique muette\n", unsigned{sampleFormat});
        std::fflush(stdout);
    }
}

void HXMixer::selectBank(uint8_t) {}

void HXMixer::playTune(int32_t, int32_t) {}

void HXMixer::playSound(const uint8_t*, size_t) {}
