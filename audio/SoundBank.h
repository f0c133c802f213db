#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

class AssetManager;

// A recorded clip (a Creative Voice file) inside the game's archives. The
// bytes belong to the archive data and stay valid until the program exits.
struct SoundClip {
    const uint8_t* data = nullptr;
    size_t size = 0;
    uint8_t index = 0;  // entry number inside the archive it came from
};

// The numbered voice clips of one radio voice.
struct VoiceSet {
    std::unordered_map<uint8_t, SoundClip*> clips;
    uint8_t setNumber = 0;
};

// The index of the game's recorded sounds, made once at start-up: voice sets
// from "SPEECH.PAK" and a flat list of effects from "DSOUNDFX.PAK". It only
// records where each clip's bytes lie.
class SoundBank {
public:
    // The process-wide index, created on first use; never null.
    static SoundBank* instance();
    static void destroyInstance();

    SoundBank();
    ~SoundBank();
    SoundBank(const SoundBank&) = delete;
    SoundBank& operator=(const SoundBank&) = delete;

    // Fills the index from the game data; only the first call does anything.
    void load();

    bool isLoaded() const { return loaded; }

    AssetManager* assets = nullptr;
    std::unordered_map<uint8_t, VoiceSet*> voiceSets;
    std::vector<SoundClip*> effects;

private:
    bool loaded = false;
    std::vector<std::unique_ptr<VoiceSet>> ownedSets;
    std::vector<std::unique_ptr<SoundClip>> ownedClips;
    // The archives' entries the clips point into.
    std::vector<std::shared_ptr<const void>> keptEntries;
};
