#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>

// The one audio object of the program: it opens the audio device through
// SDL2_mixer and will play the game's sound clips and synthesised music.
// Reached through instance(), a function-local static whose construction
// touches no audio device; the loading job opens the device with init().
class HXMixer {
public:
    static HXMixer* instance();

    HXMixer();
    ~HXMixer();
    HXMixer(const HXMixer&) = delete;
    HXMixer& operator=(const HXMixer&) = delete;

    // Once per process: opens the device at 44100 Hz, signed 16-bit, 2
    // channels, 1024-frame buffers. When it does not open, prints why and
    // the game runs without sound; a second call does nothing either way.
    void init();

    bool isInitialised() const { return initialised; }

    // Sound and music calls of the screens. Until the music and the clip
    // table are built these do nothing; their callers already use them.
    // Chooses the music bank the next tune is taken from (0 menus and
    // animations, 1 campaign, 2 flight).
    void selectBank(uint8_t bank);
    // Plays tune n of the selected bank; loops 0 or 1 play it once, -1 for ever.
    void playTune(int32_t tune, int32_t loops);
    // Plays a clip (a Creative Voice file in memory) once on the first free channel.
    void playSound(const uint8_t* bytes, size_t size);
    bool isOpen() const { return deviceOpen; }

    // The output the device delivers (the requested one until it is open).
    int32_t sampleRate = 44100;
    uint16_t sampleFormat = 0x8010;
    int32_t channelCount = 2;

    static constexpr uint16_t kFormatS16 = 0x8010;
    static constexpr uint16_t kFormatF32 = 0x8120;

private:
    std::atomic<bool> initialised{false};
    bool deviceOpen = false;
    std::atomic<bool> shutdown{false};
    std::recursive_mutex mixerLock;
};
