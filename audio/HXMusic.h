#pragma once
#include "audio/MusicSet.h"
#include "audio/TimbreBank.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class AssetManager;
class PakArchive;

// The music store: the AdLib timbre bank and the game's four music archives,
// every XMIDI track copied into its set. Tunes are arranged as three banks
// (0 menus and animations, 1 campaign, 2 flight, the last with transitions),
// as set maps per file, and as the transition set of a bank. Loaded once on
// the loading thread; afterwards only the selected bank changes.
class HXMusic {
public:
    static constexpr const char* kTimbreBankPath = "..\\..\\DATA\\SOUND\\VANTOR.AD";
    static constexpr const char* kMenuMusicPath = "..\\..\\DATA\\MIDGAMES\\AMUSIC.PAK";
    static constexpr const char* kCampaignMusicPath = "..\\..\\DATA\\SOUND\\GAMEFLOW.ADL";
    static constexpr const char* kFlightMusicPath = "..\\..\\DATA\\SOUND\\COMBAT.ADL";
    static constexpr const char* kFlightTransitionsPath = "..\\..\\DATA\\SOUND\\COMBAT.DAT";
    static constexpr const char* kSoundEffectMusicPath = "..\\..\\DATA\\SOUND\\SOUNDFX.ADL";

    // Sets nested deeper than this below a set's own archive are not read.
    static constexpr int kMaxNesting = 4;
    // Archives nested in archives (packed ones above all) can multiply the
    // entries to look at; past this many in one music file, no further nested
    // archive is opened. The game's files hold a few hundred.
    static constexpr size_t kMaxEntriesPerFile = 65536;

    using TrackList = std::vector<MusicTrack*>;
    using SetMap = std::unordered_map<uint8_t, TrackList>;

    explicit HXMusic(AssetManager* assets);
    ~HXMusic();
    HXMusic(const HXMusic&) = delete;
    HXMusic& operator=(const HXMusic&) = delete;

    // Reads the timbre bank and the four music files.
    void load();
    // Loads one music file (with its transitions file, when it has one) and
    // returns its sets in order.
    std::vector<MusicSet*> loadFile(const std::string& path, const std::string* transitionsPath);
    // The same from the files' bytes: the music file, and the transitions
    // file when `transitionsPath` is given. Archives are named by the paths.
    std::vector<MusicSet*> readMusicFile(const std::string& path, const uint8_t* data, size_t size,
                                         const std::string* transitionsPath, const uint8_t* transitionsData,
                                         size_t transitionsSize);

    // Tune n of the selected bank, or null.
    MusicTrack* trackAt(int n) const;
    // The selected bank's set when it has transitions, else null.
    MusicSet* selectedTransitions() const;
    const uint8_t* findTimbre(uint8_t bank, uint8_t patch) const { return timbreBank.findTimbre(bank, patch); }

    // Reads a transitions record into the set; false when a bound fails (the
    // fields read so far stay, the transitions flag stays clear).
    static bool parseTransitions(MusicSet& set, const uint8_t* bytes, size_t size);

    uint8_t selectedBank = 0;
    SetMap amusicSets;
    SetMap combatSets;
    SetMap gameflowSets;
    SetMap bankTracks;
    SetMap soundfxSets;
    TimbreBank timbreBank;

    const std::vector<std::unique_ptr<MusicSet>>& sets() const { return sets_; }

private:
    MusicSet* newSet();
    void registerBank(uint8_t bank, MusicSet* set);
    bool splitTransitionSet(MusicSet& set, const PakArchive& archive, const std::string& path);
    void collectTracks(MusicSet& set, const PakArchive& archive, int level, const std::string& path);
    void spendEntries(const PakArchive& archive);

    AssetManager* assets;
    std::vector<uint8_t> timbreBytes;
    std::vector<std::unique_ptr<MusicSet>> sets_;
    std::unordered_map<uint8_t, MusicSet*> bankSets;
    std::unordered_map<std::string, std::vector<MusicSet*>> loadedFiles;
    size_t entriesLeft = kMaxEntriesPerFile;
};
