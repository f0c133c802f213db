#pragma once
#include "audio/AdLibDriver.h"
#include "audio/MusicClock.h"
#include "audio/MusicEvent.h"
#include "audio/Opl3Emulator.h"
#include "audio/TKMusicSequencer.h"
#include "audio/XMidiSequencer.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

class HXMusic;
struct MusicTrack;
struct Mix_Chunk;

// The one audio object of the program. It opens the audio device through
// SDL2_mixer, plays sound clips (Creative Voice files in memory) on the
// library's channels, and synthesises the music itself: the tune sequencer
// (20 steps per second of audio) starts sequences in the XMIDI sequencer
// (120 services per second), which drives the AdLib voice driver, which
// writes the registers of the emulated OPL3 chip, whose frames the music
// hook writes into the output.
//
// Threads: the music hook runs on the library's audio thread, the
// channel-finished callback there too when a clip ends by itself (and on the
// calling thread inside a halt or when a busy channel gets a new clip); init
// runs on the loading thread; everything else on the main thread. The mixer
// lock (recursive) guards the chain and the music members and is held for a
// whole render pass; a separate process-wide lock guards the channel table.
// The two are never held together.
//
// Chunks are never freed inside the library's callbacks: a clip that
// finishes is handed to a list that the main thread frees at its next sound
// call (or at shutdown).
class HXMixer {
public:
    static constexpr uint16_t kFormatS16 = 0x8010;
    static constexpr uint16_t kFormatF32 = 0x8120;
    static constexpr int32_t kMaxVolume = 128;
    static constexpr size_t kEventLogSize = 64;
    // How many missing bank and tune pairs are remembered as already reported.
    static constexpr size_t kMissingTunesRemembered = 32;
    // The longest clip decoded: a voice or an effect is seconds long, and a
    // few bytes of silence blocks may claim an hour, which the library would
    // expand into hundreds of megabytes of samples.
    static constexpr double kMaxClipSeconds = 60.0;
    // Decoded clips are kept for their next play, up to this many bytes of
    // samples and clip bytes (about four minutes of the device's output); beyond it the
    // least recently played that no channel plays are freed.
    static constexpr size_t kKeptClipBytes = size_t{40} << 20;

    // The process-wide mixer, created on first use; never null.
    static HXMixer* instance();
    // The mixer that is alive (the last one constructed and not yet
    // destroyed), or null; never creates one.
    static HXMixer* current();

    HXMixer();
    ~HXMixer();
    HXMixer(const HXMixer&) = delete;
    HXMixer& operator=(const HXMixer&) = delete;

    // Once per process: opens the device at 44100 Hz, signed 16-bit, 2
    // channels, 1024-frame buffers, loads the music and installs the music
    // hook and the channel-finished callback. When the device does not open,
    // prints why and the game runs without sound; a second call does nothing.
    void init();

    // Unhooks the music, halts and frees every clip, frees the music store,
    // closes the device and ends the audio init started. Every call afterwards does nothing. The exit
    // order of the services calls it before SDL goes; the destructor calls it
    // too (the second call does nothing).
    void shutdown();

    // --- Sound clips -----------------------------------------------------
    // Both return the channel the clip plays on, -1 when it does not play.
    // Callers that only want the clip heard may ignore the channel.

    // Plays a clip once on the first free channel.
    int32_t playSound(const uint8_t* bytes, size_t size);
    // Plays a clip on `channel` (-1 the first free one), repeated `loops`
    // more times (-1 for ever). A clip on a busy channel replaces what plays.
    int32_t playSoundOnChannel(const uint8_t* bytes, size_t size, int32_t channel, int32_t loops);
    void stopChannel(int32_t channel);
    void stopAllSounds();
    bool isChannelPlaying(int32_t channel);

    // Argument order: (channel, volume), as SDL_mixer's own Mix_Volume and
    // the flight code take it. Channel -1 is the music, whose volume is
    // clamped to 0..128; any other channel goes to the library as given.
    void setVolume(int32_t channel, int32_t volume);

    // Frees the chunks of clips that have finished; every sound call does it
    // first, and a frame loop may call it too.
    void freeFinishedChunks();

    // --- Music -----------------------------------------------------------
    // Bank 0 menus and animations, 1 campaign, 2 flight (with transitions).
    // Music already playing goes on.
    void selectBank(uint8_t bank);
    // Tune n of the selected bank: through the tune sequencer when the bank
    // has transitions and knows the tune, otherwise played directly, once
    // for loops 0 or 1, `loops` times for more, for ever for -1. The tune
    // already playing directly goes on unchanged. A negative tune plays
    // nothing.
    void playTune(int32_t tune, int32_t loops);
    // A track of the music store; through the tune sequencer when it is a
    // tune of the selected bank and the bank has transitions.
    void playTrack(MusicTrack* track, int32_t loops);
    // A sequenced tune fades out over a second when `fade` is set; a direct
    // track always stops at once.
    void stopMusic(bool fade);
    // The tune that plays (while a fade runs, the fading one), or -1.
    int32_t currentTune();

    // The music hook and the channel-finished callback, as the library calls them.
    static void musicCallback(void* user, uint8_t* out, int bytes);
    static void channelFinished(int channel);

    // --- Render core -----------------------------------------------------
    // Prepares the synthesis over `store` for an output of the given shape
    // without any device: the music hook can then be called directly. Marks
    // the mixer initialised, so init does nothing afterwards.
    void prepareMusic(std::unique_ptr<HXMusic> store, int32_t rate, uint16_t format, int32_t channels);

    // Writes `frames` rendered stereo frames into the output in the device's
    // format at music volume `volume` (0..128). Formats other than signed
    // 16-bit and 32-bit float give silence.
    static void writeFrames(const int16_t* rendered, size_t frames, int32_t volume, uint16_t format, int32_t channels,
                            uint8_t* out);
    static int32_t clampVolume(int32_t volume);

    // --- Clip decoding ---------------------------------------------------
    // A voice clip as the device plays it: our own decoder's signed 16-bit
    // samples at `rate` and `channels`, converted to `format` (any of SDL's
    // integer or float formats, either byte order). The library's own
    // decoder and converter never see the clip. False with `error` set when
    // the decoder refuses it or the format is not one SDL defines.
    static bool clipSamples(const uint8_t* bytes, size_t size, int32_t rate, uint16_t format, int32_t channels,
                            std::vector<uint8_t>& out, std::string& error);
    // Writes 16-bit samples in `format`; false (and nothing written) for a
    // format SDL does not define.
    static bool convertSamples(const int16_t* samples, size_t count, uint16_t format, std::vector<uint8_t>& out);

    // How kept clips are looked up: a digest of the bytes narrows the search,
    // the bytes themselves decide. Replaceable so that colliding digests can
    // be shown to keep clips apart.
    using ClipDigest = uint64_t (*)(const uint8_t* bytes, size_t size);
    static uint64_t defaultClipDigest(const uint8_t* bytes, size_t size);
    ClipDigest clipDigest = &HXMixer::defaultClipDigest;

    // --- Views -----------------------------------------------------------
    bool isInitialised() const { return initialised; }
    bool isOpen() const { return deviceOpen; }
    bool isShutDown() const { return shutDown; }
    HXMusic* music() const { return musicStore.get(); }
    int32_t musicVolume();
    bool isMusicActive();
    bool isSequenced();
    std::vector<MusicEvent> eventLog();
    // Channels with a recorded chunk, and chunks waiting to be freed.
    size_t recordedChannels();
    size_t finishedChunks();
    // Decoded clips kept for their next play, and the bytes they hold (their
    // samples and the clip bytes they are compared with).
    size_t keptClips() const { return kept.size(); }
    size_t keptClipBytes() const { return keptBytes; }

    // The output the device delivers (the requested one until it is open).
    int32_t sampleRate = 44100;
    uint16_t sampleFormat = kFormatS16;
    int32_t channelCount = 2;

private:
    Mix_Chunk* loadChunk(const uint8_t* bytes, size_t size);
    // A voice clip decoded by our own decoder into the device's format.
    Mix_Chunk* decodeVoc(const uint8_t* bytes, size_t size) const;
    // Frees a chunk unless it is kept for later plays.
    void releaseChunk(Mix_Chunk* chunk);
    void keepChunk(uint64_t key, const uint8_t* bytes, size_t size, Mix_Chunk* chunk);
    Mix_Chunk* findKept(uint64_t key, const uint8_t* bytes, size_t size);
    void trimKeptChunks(Mix_Chunk* spared);
    bool isKept(Mix_Chunk* chunk) const;
    void recordChunk(int32_t channel, Mix_Chunk* chunk);
    void forgetIfEnded(int32_t channel, Mix_Chunk* chunk);
    void resetChain();
    void render(uint8_t* out, int bytes);
    void loadMusic(MusicTrack* track, int32_t loops, int32_t tune);
    void stopCurrentTrack();
    void serviceSequences();
    void drainMusicEvents();
    void logMusicEvent(int32_t type, int32_t tune, int32_t from, int32_t transition, int32_t value);
    void playSequenced(int32_t tune);
    void reportMissingTune(int32_t tune);

    std::atomic<bool> initialised{false};
    bool musicActive = false;
    int32_t currentTune_ = -1;
    std::recursive_mutex mixerLock;
    std::unique_ptr<Opl3Emulator> chip = std::make_unique<Opl3Emulator>();
    AdLibDriver driver;
    XMidiSequencer xmidi;
    TKMusicSequencer tunes;
    MusicClock clock;
    int32_t musicVolume_ = kMaxVolume;
    int32_t directHandle = -1;
    int32_t loopsLeft = 0;
    std::vector<int16_t> renderBuffer;
    bool sequenced = false;
    int32_t directTune = -1;
    std::deque<MusicEvent> events;
    std::deque<std::pair<uint8_t, int32_t>> missingReported;
    std::unique_ptr<HXMusic> musicStore;
    std::atomic<bool> shutDown{false};
    // Guarded by the process-wide channel lock.
    std::unordered_map<int32_t, Mix_Chunk*> channels;
    std::vector<Mix_Chunk*> finished;
    // Decoded clips by a digest of their bytes, each with the bytes it was
    // decoded from, since two clips may share a digest; main thread only.
    struct KeptChunk {
        Mix_Chunk* chunk = nullptr;
        std::vector<uint8_t> source;
        size_t bytes = 0;  // samples and source together
        uint64_t lastPlay = 0;
    };
    std::unordered_multimap<uint64_t, KeptChunk> kept;
    size_t keptBytes = 0;
    uint64_t plays = 0;
    MusicTrack* currentTrack = nullptr;
    std::atomic<bool> deviceOpen{false};
    // Whether init started the library's audio (one of its counted
    // starts), which shutdown then ends.
    bool audioStarted = false;
    bool hooked = false;
    // Held by init and shutdown for their whole run: the exit may come while
    // the loading thread is still opening the device.
    std::mutex lifecycleLock;
};
