#include "audio/HXMixer.h"

#include "audio/HXMusic.h"
#include "audio/MusicSet.h"
#include "audio/VocDecoder.h"
#include "audio/VocLength.h"
#include "data/AssetManager.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>

namespace {

// Guards every mixer's channel table and finished list. The library's
// channel-finished callback gets no user argument, so the table is reached
// through the live mixer below.
std::mutex channelLock;
std::atomic<HXMixer*> liveMixer{nullptr};

void report(const char* format, const char* detail)
{
    std::printf(format, detail);
    std::fflush(stdout);
}

} // namespace

// FNV-1a over the clip's bytes and its length: clips are kept by what they
// hold, not by where, since the same bytes may sit at several places and a
// place may later hold other bytes.
uint64_t HXMixer::defaultClipDigest(const uint8_t* bytes, size_t size)
{
    uint64_t hash = 14695981039346656037ull ^ size;
    for (size_t i = 0; i < size; ++i) hash = (hash ^ bytes[i]) * 1099511628211ull;
    return hash;
}

HXMixer* HXMixer::instance()
{
    static HXMixer mixer;
    return &mixer;
}

HXMixer* HXMixer::current()
{
    return liveMixer.load();
}

HXMixer::HXMixer()
{
    finished.reserve(64);
    liveMixer = this;
}

HXMixer::~HXMixer()
{
    shutdown();
}

void HXMixer::shutdown()
{
    const std::lock_guard<std::mutex> life(lifecycleLock);
    if (shutDown.exchange(true)) return;
    if (hooked) {
        // Each takes the library's audio lock: once they return, neither the
        // hook nor the callback runs, nor will again.
        Mix_HookMusic(nullptr, nullptr);
        Mix_ChannelFinished(nullptr);
    }
    if (deviceOpen) Mix_HaltChannel(-1);
    std::vector<Mix_Chunk*> toFree;
    {
        const std::lock_guard<std::mutex> lock(channelLock);
        for (const auto& [channel, chunk] : channels) toFree.push_back(chunk);
        channels.clear();
        toFree.insert(toFree.end(), finished.begin(), finished.end());
        finished.clear();
    }
    for (Mix_Chunk* chunk : toFree) releaseChunk(chunk);
    for (const auto& [key, clip] : kept) Mix_FreeChunk(clip.chunk);
    kept.clear();
    keptBytes = 0;
    {
        const std::lock_guard<std::recursive_mutex> lock(mixerLock);
        musicStore.reset();
        currentTrack = nullptr;
    }
    HXMixer* self = this;
    liveMixer.compare_exchange_strong(self, nullptr);
    if (deviceOpen) Mix_CloseAudio();
    deviceOpen = false;
    Mix_Quit();
    if (audioStarted) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    audioStarted = false;
}

void HXMixer::init()
{
    const std::lock_guard<std::mutex> life(lifecycleLock);
    if (shutDown || initialised.exchange(true)) return;

    // Started here rather than by the device's opening, which would start it
    // for good: audio the mixer starts ends with the mixer, and a mixer made
    // after it picks its driver afresh.
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        report("Erreur d'initialisation audio: %s\n", SDL_GetError());
        return;
    }
    audioStarted = true;
    if (Mix_OpenAudio(44100, kFormatS16, 2, 1024) != 0) {
        report("Erreur d'initialisation audio: %s\n", SDL_GetError());
        return;
    }
    deviceOpen = true;

    int rate = 44100;
    Uint16 format = kFormatS16;
    int outputChannels = 2;
    if (Mix_QuerySpec(&rate, &format, &outputChannels) != 0) {
        const std::lock_guard<std::recursive_mutex> lock(mixerLock);
        sampleRate = rate;
        sampleFormat = format;
        channelCount = outputChannels;
    }
    if (sampleFormat != kFormatS16 && sampleFormat != kFormatF32) {
        std::printf("HXMixer: format audio 0x%04X non gere, musique muette\n", unsigned{sampleFormat});
        std::fflush(stdout);
    }

    auto store = std::make_unique<HXMusic>(AssetManager::instance());
    store->load();
    std::fflush(stdout);
    {
        const std::lock_guard<std::recursive_mutex> lock(mixerLock);
        musicStore = std::move(store);
        musicActive = false;
        resetChain();
    }
    Mix_HookMusic(&HXMixer::musicCallback, this);
    Mix_ChannelFinished(&HXMixer::channelFinished);
    hooked = true;
}

void HXMixer::prepareMusic(std::unique_ptr<HXMusic> store, int32_t rate, uint16_t format, int32_t channels)
{
    initialised = true;
    const std::lock_guard<std::recursive_mutex> lock(mixerLock);
    sampleRate = rate;
    sampleFormat = format;
    channelCount = channels;
    musicStore = std::move(store);
    missingReported.clear();  // another store may lack other tunes
    musicActive = false;
    resetChain();
}

void HXMixer::resetChain()
{
    chip->reset(sampleRate);
    Opl3Emulator* const target = chip.get();
    driver.reset([target](uint16_t reg, uint8_t value) { target->writeRegister(reg, value); });
    xmidi.init(&driver);
    tunes.init(&xmidi, musicStore ? musicStore->timbreBank : TimbreBank{});
    clock.setRate(sampleRate);
    clock.reset();
}

// --- Sound clips -----------------------------------------------------------

Mix_Chunk* HXMixer::loadChunk(const uint8_t* bytes, size_t size)
{
    SDL_RWops* stream = size > static_cast<size_t>(INT_MAX) ? nullptr : SDL_RWFromConstMem(bytes, static_cast<int>(size));
    if (!stream) {
        if (size > static_cast<size_t>(INT_MAX)) SDL_SetError("clip of %zu bytes", size);
        report("Erreur création RWops: %s\n", SDL_GetError());
        return nullptr;
    }
    if (VocLength::cutShort(bytes, size)) {
        SDL_RWclose(stream);
        SDL_SetError("clip of %zu bytes is cut short: a block claims more than it holds", size);
        report("Erreur chargement VOC: %s\n", SDL_GetError());
        return nullptr;
    }
    const double seconds = VocLength::seconds(bytes, size);
    if (seconds > kMaxClipSeconds) {
        SDL_RWclose(stream);
        SDL_SetError("clip of %zu bytes would play %.0f s, more than %.0f s", size, seconds, kMaxClipSeconds);
        report("Erreur chargement VOC: %s\n", SDL_GetError());
        return nullptr;
    }
    // A clip played again is not decoded again.
    const uint64_t key = clipDigest(bytes, size);
    if (Mix_Chunk* known = findKept(key, bytes, size)) {
        SDL_RWclose(stream);
        return known;
    }
    // The stream is closed here rather than by the loader: SDL_mixer leaves
    // it open when the bytes are not a clip it recognises, and a damaged
    // clip would then cost a stream each time it is played.
    // Without an open device the library refuses the clip, as it always has.
    // Voice clips never reach the library's decoder or converter, whatever
    // the device's format: both read past their buffers on damaged clips.
    Mix_Chunk* chunk = deviceOpen && VocDecoder::isVoc(bytes, size) ? decodeVoc(bytes, size) : Mix_LoadWAV_RW(stream, 0);
    if (!chunk) report("Erreur chargement VOC: %s\n", SDL_GetError());
    SDL_RWclose(stream);
    if (chunk) keepChunk(key, bytes, size, chunk);
    return chunk;
}

Mix_Chunk* HXMixer::findKept(uint64_t key, const uint8_t* bytes, size_t size)
{
    // The digest only narrows the search: two clips may share one, and the
    // one played must be the one asked for.
    const auto [first, last] = kept.equal_range(key);
    for (auto at = first; at != last; ++at) {
        const std::vector<uint8_t>& source = at->second.source;
        if (source.size() != size || (size > 0 && std::memcmp(source.data(), bytes, size) != 0)) continue;
        at->second.lastPlay = ++plays;
        return at->second.chunk;
    }
    return nullptr;
}

bool HXMixer::convertSamples(const int16_t* samples, size_t count, uint16_t format, std::vector<uint8_t>& out)
{
    const int bits = SDL_AUDIO_BITSIZE(format);
    const bool isFloat = SDL_AUDIO_ISFLOAT(format);
    const bool isSigned = SDL_AUDIO_ISSIGNED(format);
    const bool bigEndian = SDL_AUDIO_ISBIGENDIAN(format);
    const bool known = isFloat ? bits == 32 && isSigned : bits == 8 || bits == 16 || (bits == 32 && isSigned);
    if (!known) return false;
    const size_t width = static_cast<size_t>(bits / 8);
    out.assign(count * width, 0);
    for (size_t i = 0; i < count; ++i) {
        const int32_t sample = samples[i];
        uint32_t word = 0;
        if (isFloat) {
            const float value = static_cast<float>(sample) / 32768.0f;
            std::memcpy(&word, &value, sizeof word);
        } else if (bits == 8) {
            word = static_cast<uint8_t>((sample >> 8) + (isSigned ? 0 : 128));
        } else if (bits == 16) {
            word = static_cast<uint16_t>(sample + (isSigned ? 0 : 32768));
        } else {
            word = static_cast<uint32_t>(sample) << 16;
        }
        uint8_t* at = out.data() + i * width;
        for (size_t b = 0; b < width; ++b) {
            const size_t shift = 8 * (bigEndian ? width - 1 - b : b);
            at[b] = static_cast<uint8_t>(word >> shift);
        }
    }
    return true;
}

bool HXMixer::clipSamples(const uint8_t* bytes, size_t size, int32_t rate, uint16_t format, int32_t channels,
                          std::vector<uint8_t>& out, std::string& error)
{
    std::vector<int16_t> samples;
    const size_t maxFrames = static_cast<size_t>(kMaxClipSeconds * rate);
    if (!VocDecoder::decode(bytes, size, rate, channels, maxFrames, samples, error)) return false;
    if (!convertSamples(samples.data(), samples.size(), format, out)) {
        char text[64];
        std::snprintf(text, sizeof text, "audio format 0x%04X is not one SDL defines", unsigned{format});
        error = text;
        return false;
    }
    return true;
}

Mix_Chunk* HXMixer::decodeVoc(const uint8_t* bytes, size_t size) const
{
    std::vector<uint8_t> samples;
    std::string error;
    if (!clipSamples(bytes, size, sampleRate, sampleFormat, channelCount, samples, error)) {
        SDL_SetError("%s", error.c_str());
        return nullptr;
    }
    // Freed by Mix_FreeChunk like a chunk the library made: both blocks come
    // from SDL's allocator and the chunk says it owns its buffer.
    auto* chunk = static_cast<Mix_Chunk*>(SDL_malloc(sizeof(Mix_Chunk)));
    const size_t bytesOut = samples.size();
    auto* buffer = static_cast<Uint8*>(SDL_malloc(std::max<size_t>(bytesOut, 1)));
    if (!chunk || !buffer) {
        SDL_free(chunk);
        SDL_free(buffer);
        SDL_OutOfMemory();
        return nullptr;
    }
    if (bytesOut > 0) std::memcpy(buffer, samples.data(), bytesOut);
    chunk->allocated = 1;
    chunk->abuf = buffer;
    chunk->alen = static_cast<Uint32>(bytesOut);
    chunk->volume = MIX_MAX_VOLUME;
    return chunk;
}

void HXMixer::keepChunk(uint64_t key, const uint8_t* bytes, size_t size, Mix_Chunk* chunk)
{
    KeptChunk entry{chunk, std::vector<uint8_t>(bytes, bytes + size), chunk->alen + size, ++plays};
    keptBytes += entry.bytes;
    kept.emplace(key, std::move(entry));
    trimKeptChunks(chunk);
}

void HXMixer::trimKeptChunks(Mix_Chunk* spared)
{
    while (keptBytes > kKeptClipBytes) {
        // The least recently played clip that no channel plays, other than
        // the one about to play; one that has finished is taken off the list
        // of chunks to free, since it is freed here.
        auto oldest = kept.end();
        {
            const std::lock_guard<std::mutex> lock(channelLock);
            for (auto at = kept.begin(); at != kept.end(); ++at) {
                const bool playing = std::any_of(channels.begin(), channels.end(),
                                                 [&](const auto& entry) { return entry.second == at->second.chunk; });
                if (!playing && at->second.chunk != spared && (oldest == kept.end() || at->second.lastPlay < oldest->second.lastPlay)) oldest = at;
            }
            if (oldest == kept.end()) return;  // every kept clip plays: trimmed at a later load
            finished.erase(std::remove(finished.begin(), finished.end(), oldest->second.chunk), finished.end());
        }
        keptBytes -= oldest->second.bytes;
        Mix_FreeChunk(oldest->second.chunk);
        kept.erase(oldest);
    }
}

bool HXMixer::isKept(Mix_Chunk* chunk) const
{
    return std::any_of(kept.begin(), kept.end(), [chunk](const auto& entry) { return entry.second.chunk == chunk; });
}

void HXMixer::releaseChunk(Mix_Chunk* chunk)
{
    if (chunk && !isKept(chunk)) Mix_FreeChunk(chunk);
}

void HXMixer::recordChunk(int32_t channel, Mix_Chunk* chunk)
{
    const std::lock_guard<std::mutex> lock(channelLock);
    // A record still standing for this channel is of a clip that ended
    // before it was recorded (its finish found nothing to take): it is
    // freed with the others rather than lost.
    auto [at, inserted] = channels.try_emplace(channel, chunk);
    if (!inserted) {
        if (at->second != chunk) finished.push_back(at->second);
        at->second = chunk;
    }
}

void HXMixer::forgetIfEnded(int32_t channel, Mix_Chunk* chunk)
{
    // Only this thread starts clips, so a channel that is not playing now
    // has finished this clip, and its finish (run under the library's audio
    // lock, which Mix_Playing takes too) has already happened. When that
    // finish came before the record was made, it found nothing to take: the
    // record is handed on here instead of waiting for the channel's reuse.
    if (Mix_Playing(channel)) return;
    const std::lock_guard<std::mutex> lock(channelLock);
    const auto at = channels.find(channel);
    if (at == channels.end() || at->second != chunk) return;
    finished.push_back(chunk);
    channels.erase(at);
}

int32_t HXMixer::playSound(const uint8_t* bytes, size_t size)
{
    if (shutDown || !bytes) return -1;
    freeFinishedChunks();
    Mix_Chunk* chunk = loadChunk(bytes, size);
    if (!chunk) return -1;
    const int channel = Mix_PlayChannel(-1, chunk, 0);
    if (channel < 0) {
        report("Erreur lecture son: %s\n", SDL_GetError());
        releaseChunk(chunk);
        return -1;
    }
    recordChunk(channel, chunk);
    forgetIfEnded(channel, chunk);
    return channel;
}

int32_t HXMixer::playSoundOnChannel(const uint8_t* bytes, size_t size, int32_t channel, int32_t loops)
{
    if (shutDown) return -1;
    freeFinishedChunks();
    Mix_Chunk* chunk = loadChunk(bytes, size);
    if (!chunk) return -1;
    const int playing = Mix_PlayChannel(channel, chunk, loops);
    if (playing < 0) {
        std::printf("Error playing VOC sound on channel %d: %s\n", channel, SDL_GetError());
        std::fflush(stdout);
        releaseChunk(chunk);
        return -1;
    }
    recordChunk(playing, chunk);
    forgetIfEnded(playing, chunk);
    return playing;
}

void HXMixer::stopChannel(int32_t channel)
{
    if (shutDown) return;
    // Halted without the channel lock: the library calls channelFinished
    // from inside the halt, on this thread.
    if (deviceOpen) Mix_HaltChannel(channel);
    {
        const std::lock_guard<std::mutex> lock(channelLock);
        const auto at = channels.find(channel);
        if (at != channels.end()) {
            finished.push_back(at->second);
            channels.erase(at);
        }
    }
    freeFinishedChunks();
}

void HXMixer::stopAllSounds()
{
    if (shutDown) return;
    if (deviceOpen) Mix_HaltChannel(-1);
    {
        const std::lock_guard<std::mutex> lock(channelLock);
        for (const auto& [channel, chunk] : channels) finished.push_back(chunk);
        channels.clear();
    }
    freeFinishedChunks();
}

bool HXMixer::isChannelPlaying(int32_t channel)
{
    if (shutDown || !deviceOpen) return false;
    freeFinishedChunks();
    return Mix_Playing(channel) != 0;
}

void HXMixer::freeFinishedChunks()
{
    std::vector<Mix_Chunk*> toFree;
    {
        const std::lock_guard<std::mutex> lock(channelLock);
        if (finished.empty()) return;
        toFree.swap(finished);
        finished.reserve(64);
    }
    // Freed outside the lock: freeing takes the library's audio lock, under
    // which the audio thread may be waiting for the channel lock.
    for (Mix_Chunk* chunk : toFree) releaseChunk(chunk);
}

void HXMixer::channelFinished(int channel)
{
    HXMixer* mixer = liveMixer.load();
    if (!mixer || mixer->shutDown) return;
    const std::lock_guard<std::mutex> lock(channelLock);
    const auto at = mixer->channels.find(channel);
    if (at == mixer->channels.end()) return;
    mixer->finished.push_back(at->second);
    mixer->channels.erase(at);
}

void HXMixer::setVolume(int32_t channel, int32_t volume)
{
    if (shutDown) return;
    if (channel == -1) {
        const std::lock_guard<std::recursive_mutex> lock(mixerLock);
        musicVolume_ = clampVolume(volume);
        return;
    }
    if (deviceOpen) Mix_Volume(channel, volume);
}

int32_t HXMixer::clampVolume(int32_t volume)
{
    return std::clamp(volume, int32_t{0}, kMaxVolume);
}

// --- Music -------------------------------------------------------------------

void HXMixer::selectBank(uint8_t bank)
{
    if (shutDown || !musicStore) return;
    musicStore->selectedBank = bank;
}

void HXMixer::playSequenced(int32_t tune)
{
    const std::lock_guard<std::recursive_mutex> lock(mixerLock);
    if (directHandle >= 0) stopCurrentTrack();
    tunes.setBank(musicStore->selectedTransitions());
    tunes.requestTune(tune);
    drainMusicEvents();
    sequenced = true;
    musicActive = true;
    currentTune_ = tune;
    currentTrack = musicStore->trackAt(tune);
}

void HXMixer::playTune(int32_t tune, int32_t loops)
{
    if (shutDown || !musicStore) return;
    const std::lock_guard<std::recursive_mutex> lock(mixerLock);
    if (tune < 0) {
        // Neither path may take a negative tune: the sequencer would record
        // it as playing, the bank lookup would wrap it.
        reportMissingTune(tune);
        return;
    }
    const MusicSet* set = musicStore->selectedTransitions();
    if (set && tune < set->tuneCount) {
        playSequenced(tune);
        return;
    }
    if (musicActive && !sequenced && tune == currentTune_) return;
    MusicTrack* track = musicStore->trackAt(tune);
    if (!track) {
        reportMissingTune(tune);
        return;
    }
    loadMusic(track, loops, tune);
}

void HXMixer::reportMissingTune(int32_t tune)
{
    // Activities ask for their tune every frame: say each missing one once.
    const std::pair<uint8_t, int32_t> pair{musicStore->selectedBank, tune};
    if (std::find(missingReported.begin(), missingReported.end(), pair) != missingReported.end()) return;
    // Bad data can ask for any number of tunes: forget the oldest rather
    // than grow, or stay silent about the ones after them.
    if (missingReported.size() >= kMissingTunesRemembered) missingReported.pop_front();
    missingReported.push_back(pair);
    std::printf("No music found for index %d in bank %d\n", tune, musicStore->selectedBank);
    std::fflush(stdout);
}

void HXMixer::playTrack(MusicTrack* track, int32_t loops)
{
    if (shutDown || !musicStore || !track) return;
    const std::lock_guard<std::recursive_mutex> lock(mixerLock);
    int32_t position = -1;
    const auto list = musicStore->bankTracks.find(musicStore->selectedBank);
    if (list != musicStore->bankTracks.end()) {
        const auto found = std::find(list->second.begin(), list->second.end(), track);
        if (found != list->second.end()) position = static_cast<int32_t>(found - list->second.begin());
    }
    if (musicStore->selectedTransitions() && position >= 0) {
        playTune(position, loops);
        return;
    }
    if (musicActive && !sequenced && track == currentTrack) return;
    loadMusic(track, loops, position);
}

void HXMixer::stopMusic(bool fade)
{
    if (shutDown) return;
    const std::lock_guard<std::recursive_mutex> lock(mixerLock);
    stopCurrentTrack();
    tunes.stop(fade);
    drainMusicEvents();
    if (!fade) sequenced = false;
    currentTrack = nullptr;
    currentTune_ = -1;
}

int32_t HXMixer::currentTune()
{
    const std::lock_guard<std::recursive_mutex> lock(mixerLock);
    if (!sequenced) return musicActive ? currentTune_ : -1;
    if ((tunes.requestedTune() == TKMusicSequencer::kNoTune && !tunes.isFading()) || tunes.isFinished()) return -1;
    return tunes.currentTune();
}

void HXMixer::loadMusic(MusicTrack* track, int32_t loops, int32_t tune)
{
    const std::lock_guard<std::recursive_mutex> lock(mixerLock);
    stopCurrentTrack();
    tunes.stop(false);
    drainMusicEvents();
    sequenced = false;
    currentTrack = track;
    currentTune_ = tune < 0 ? -1 : tune;
    directTune = tune;
    int error = 0;
    directHandle = xmidi.loadWithTimbres(musicStore->timbreBank, track->data, track->size, &error);
    if (directHandle < 0) {
        directHandle = -1;
        std::printf("Error loading music (error %d)\n", error);
        std::fflush(stdout);
        return;
    }
    loopsLeft = loops < 0 ? -1 : (loops == 0 ? 1 : loops);
    musicActive = true;
    logMusicEvent(MusicEvent::TuneStarted, tune, -1, -1, 0);
}

void HXMixer::stopCurrentTrack()
{
    if (directHandle >= 0) {
        logMusicEvent(MusicEvent::MusicStopped, directTune, -1, -1, xmidi.barCount(directHandle));
        xmidi.stop(directHandle);
        xmidi.release(directHandle);
        directHandle = -1;
    }
    musicActive = false;
}

void HXMixer::serviceSequences()
{
    xmidi.service();
    if (directHandle < 0 || xmidi.status(directHandle) != XMidiSequencer::kEnded) return;
    if (loopsLeft == -1 || loopsLeft >= 2) {
        if (loopsLeft > 0) --loopsLeft;
        xmidi.start(directHandle);
        return;
    }
    logMusicEvent(MusicEvent::TuneEnded, directTune, -1, -1, xmidi.barCount(directHandle));
    xmidi.release(directHandle);
    directHandle = -1;
    musicActive = false;
}

void HXMixer::drainMusicEvents()
{
    MusicEvent event;
    while (tunes.popEvent(event))
        logMusicEvent(event.type, event.tune, event.from, event.transition, event.value);
}

void HXMixer::logMusicEvent(int32_t type, int32_t tune, int32_t from, int32_t transition, int32_t value)
{
    if (events.size() >= kEventLogSize) events.pop_front();
    events.push_back({type, tune, from, transition, value});
}

// --- Render core -------------------------------------------------------------

void HXMixer::musicCallback(void* user, uint8_t* out, int bytes)
{
    HXMixer* mixer = static_cast<HXMixer*>(user);
    if (!mixer || mixer->shutDown) {
        std::memset(out, 0, static_cast<size_t>(std::max(bytes, 0)));
        return;
    }
    mixer->render(out, bytes);
}

void HXMixer::render(uint8_t* out, int bytes)
{
    const size_t total = static_cast<size_t>(std::max(bytes, 0));
    const uint16_t format = sampleFormat;
    const int32_t outputChannels = std::max(channelCount, int32_t{1});
    if (format != kFormatS16 && format != kFormatF32) {
        std::memset(out, 0, total);
        return;
    }
    const size_t bytesPerSample = format == kFormatF32 ? 4 : 2;
    const size_t frames = total / (bytesPerSample * static_cast<size_t>(outputChannels));

    const std::lock_guard<std::recursive_mutex> lock(mixerLock);
    renderBuffer.resize(2 * frames);
    size_t done = 0;
    while (done < frames) {
        const int32_t left = static_cast<int32_t>(std::min<size_t>(frames - done, INT32_MAX));
        const int32_t slice = clock.nextSlice(left);
        chip->generate(renderBuffer.data() + 2 * done, static_cast<size_t>(slice));
        done += static_cast<size_t>(slice);
        const MusicClock::Ticks ticks = clock.advance(slice);
        if (ticks.step20) {
            tunes.update();
            drainMusicEvents();
            if (sequenced && tunes.requestedTune() == TKMusicSequencer::kNoTune && !tunes.isFading()) {
                sequenced = false;
                musicActive = false;
            }
        }
        if (ticks.service120) serviceSequences();
    }
    writeFrames(renderBuffer.data(), frames, musicVolume_, format, outputChannels, out);
    // Bytes past the last whole frame, if the library ever asks for some.
    const size_t written = frames * bytesPerSample * static_cast<size_t>(outputChannels);
    if (written < total) std::memset(out + written, 0, total - written);
}

void HXMixer::writeFrames(const int16_t* rendered, size_t frames, int32_t volume, uint16_t format, int32_t channels,
                          uint8_t* out)
{
    const int32_t v = clampVolume(volume);
    const size_t width = static_cast<size_t>(std::max(channels, int32_t{1}));
    if (format == kFormatS16) {
        for (size_t i = 0; i < frames; ++i) {
            const int32_t l = v * rendered[2 * i] / 128;
            const int32_t r = v * rendered[2 * i + 1] / 128;
            int16_t frame[2] = {0, 0};
            if (width == 1) {
                frame[0] = static_cast<int16_t>((l + r) / 2);
                std::memcpy(out + 2 * i, frame, 2);
                continue;
            }
            frame[0] = static_cast<int16_t>(l);
            frame[1] = static_cast<int16_t>(r);
            uint8_t* at = out + 2 * width * i;
            std::memcpy(at, frame, 4);
            std::memset(at + 4, 0, 2 * (width - 2));
        }
        return;
    }
    if (format == kFormatF32) {
        for (size_t i = 0; i < frames; ++i) {
            const int32_t l = v * rendered[2 * i] / 128;
            const int32_t r = v * rendered[2 * i + 1] / 128;
            if (width == 1) {
                const float mono = static_cast<float>(l + r) * (1.0f / 65536.0f);
                std::memcpy(out + 4 * i, &mono, 4);
                continue;
            }
            const float frame[2] = {static_cast<float>(l) * (1.0f / 32768.0f), static_cast<float>(r) * (1.0f / 32768.0f)};
            uint8_t* at = out + 4 * width * i;
            std::memcpy(at, frame, 8);
            std::memset(at + 8, 0, 4 * (width - 2));  // all-zero bytes are 0.0f
        }
        return;
    }
    // Any other format: silence of its own sample width.
    std::memset(out, 0, frames * width * std::max<size_t>((format & 0xFF) / 8, 1));
}

// --- Views -------------------------------------------------------------------

int32_t HXMixer::musicVolume()
{
    const std::lock_guard<std::recursive_mutex> lock(mixerLock);
    return musicVolume_;
}

bool HXMixer::isMusicActive()
{
    const std::lock_guard<std::recursive_mutex> lock(mixerLock);
    return musicActive;
}

bool HXMixer::isSequenced()
{
    const std::lock_guard<std::recursive_mutex> lock(mixerLock);
    return sequenced;
}

std::vector<MusicEvent> HXMixer::eventLog()
{
    const std::lock_guard<std::recursive_mutex> lock(mixerLock);
    return {events.begin(), events.end()};
}

size_t HXMixer::recordedChannels()
{
    const std::lock_guard<std::mutex> lock(channelLock);
    return channels.size();
}

size_t HXMixer::finishedChunks()
{
    const std::lock_guard<std::mutex> lock(channelLock);
    return finished.size();
}
