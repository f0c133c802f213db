/*
 * Loads the game's music into a store of sets: it reads the timbre bank and four music files
 * through the asset manager, parses each file as a PAK archive, and copies every track it keeps
 * into a MusicSet owned by sets_. load() calls loadFile for each file; loadFile finds the file's
 * bytes and hands them to readMusicFile. readMusicFile decides whether the file is one flat set or
 * a list of set archives, optionally read against a transitions file. The bank and per-file maps
 * hold only raw MusicTrack pointers into those sets, so sets_ must outlive them. entriesLeft is
 * reset for each file and drained as nested archives are opened.
 */
#include "audio/HXMusic.h"

#include "data/AssetManager.h"
#include "data/PakArchive.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// A PAK archive read while loading. Its entries and their exploded blocks
// go with it: the store copies every track it keeps.
class LoadingPak {
public:
    // Parsing happens in the constructor and releaseEntries in the destructor, so PakEntry data
    // taken from this archive is only usable while the object lives; that is why every kept track
    // is copied out with bytesOf.
    LoadingPak(const std::string& name, const uint8_t* data, size_t size) { archive.parse(name.c_str(), data, size); }
    ~LoadingPak() { archive.releaseEntries(); }
    LoadingPak(const LoadingPak&) = delete;
    LoadingPak& operator=(const LoadingPak&) = delete;

    PakArchive archive;
};

bool isXmidi(const PakEntry* entry)
{
    // A null entry, missing data or fewer than four bytes all count as not XMIDI rather than
    // failing.
    return entry && entry->data && entry->size >= 4 && std::memcmp(entry->data, "FORM", 4) == 0;
}

std::vector<uint8_t> bytesOf(const PakEntry* entry)
{
    // A missing or empty entry yields an empty track instead of an error.
    if (!entry || !entry->data || entry->size == 0) return {};
    return std::vector<uint8_t>(entry->data, entry->data + entry->size);
}

HXMusic::TrackList recordsOf(const MusicSet& set)
{
    HXMusic::TrackList list;
    // The pointers stay valid as the set grows, because each MusicTrack lives in its own
    // unique_ptr allocation.
    for (const auto& record : set.trackRecords) list.push_back(record.get());
    return list;
}

}  // namespace

HXMusic::HXMusic(AssetManager* assets) : assets(assets) {}

HXMusic::~HXMusic() = default;

MusicSet* HXMusic::newSet()
{
    // Sets are heap-allocated through unique_ptr, so the returned pointer survives later
    // push_backs that reallocate sets_.
    sets_.push_back(std::make_unique<MusicSet>());
    return sets_.back().get();
}

void HXMusic::registerBank(uint8_t bank, MusicSet* set)
{
    // Registering a bank again replaces both its set and its track list.
    bankSets[bank] = set;
    bankTracks[bank] = recordsOf(*set);
}

void HXMusic::load()
{
    // Without an asset manager or the bank file, timbreBank keeps its constructed state and
    // loading goes on.
    if (const TreEntry* bank = assets ? assets->getEntryByName(kTimbreBankPath) : nullptr) {
        timbreBytes.assign(bank->data, bank->data + bank->size);
        // timbreBank is given a view of timbreBytes' storage, so timbreBytes must not be
        // reassigned afterwards.
        timbreBank = {timbreBytes.data(), timbreBytes.size()};
    } else {
        printf("HXMusic: Could not find %s (no timbre bank: music will be silent)\n", kTimbreBankPath);
    }

    const std::vector<MusicSet*> menu = loadFile(kMenuMusicPath, nullptr);
    if (!menu.empty()) {
        // Only the menu file's first set is used, both for bank 0 and for amusicSets.
        registerBank(0, menu[0]);
        amusicSets[0] = recordsOf(*menu[0]);
    }

    // Bank 1 lists the tracks of every set in turn; set i > 0 of the map
    // plays set 0's tracks followed by its own.
    const std::vector<MusicSet*> campaign = loadFile(kCampaignMusicPath, nullptr);
    // Example: campaign sets of 2, 3 and 1 tracks put 6 tracks into bank 1. gameflowSets[0] holds
    // 2 tracks, [1] holds 2 + 3 = 5, and [2] holds 2 + 1 = 3. Set 0 must be finished before set i
    // copies it, which the ascending loop ensures.
    for (size_t i = 0; i < campaign.size(); ++i) {
        const uint8_t number = static_cast<uint8_t>(i);
        if (i > 0) gameflowSets[number] = gameflowSets[0];
        for (MusicTrack* track : recordsOf(*campaign[i])) {
            bankTracks[1].push_back(track);
            gameflowSets[number].push_back(track);
        }
    }

    // loadFile takes the transitions path by pointer, so it needs a named string to point at.
    const std::string transitions = kFlightTransitionsPath;
    const std::vector<MusicSet*> flight = loadFile(kFlightMusicPath, &transitions);
    for (size_t j = 0; j < flight.size(); ++j) combatSets[static_cast<uint8_t>(j)] = recordsOf(*flight[j]);
    // bankSets gets only flight[0]; selectedTransitions therefore reads set 0 of the flight file
    // when bank 2 is selected.
    if (!flight.empty()) registerBank(2, flight[0]);

    const std::vector<MusicSet*> effects = loadFile(kSoundEffectMusicPath, nullptr);
    // Sound-effect sets go only into soundfxSets and are not registered as a bank, so trackAt
    // never returns them.
    for (size_t j = 0; j < effects.size(); ++j) soundfxSets[static_cast<uint8_t>(j)] = recordsOf(*effects[j]);
}

std::vector<MusicSet*> HXMusic::loadFile(const std::string& path, const std::string* transitionsPath)
{
    const TreEntry* file = assets ? assets->getEntryByName(path) : nullptr;
    // A missing file returns no sets; load then skips registering that bank.
    if (!file) {
        printf("HXMusic: Could not find %s\n", path.c_str());
        return {};
    }
    const TreEntry* transitions = nullptr;
    if (transitionsPath) {
        transitions = assets->getEntryByName(*transitionsPath);
        // A missing transitions file is not fatal. The music is still read, but readMusicFile
        // receives a null transitions path, so none of its sets gets transitions.
        if (!transitions) printf("HXMusic: Could not find %s (no transitions for %s)\n", transitionsPath->c_str(), path.c_str());
    }
    const std::vector<MusicSet*> made = readMusicFile(path, file->data, file->size, transitions ? transitionsPath : nullptr,
                                                      transitions ? transitions->data : nullptr, transitions ? transitions->size : 0);
    // Loading the same path again replaces this entry; the earlier sets remain in sets_.
    loadedFiles[path] = made;
    return made;
}

std::vector<MusicSet*> HXMusic::readMusicFile(const std::string& path, const uint8_t* data, size_t size,
                                              const std::string* transitionsPath, const uint8_t* transitionsData,
                                              size_t transitionsSize)
{
    // The nested-archive budget starts fresh for each music file.
    entriesLeft = kMaxEntriesPerFile;
    std::unique_ptr<LoadingPak> transitions;
    // The transitions archive is parsed once here; below, record i is matched to set i.
    if (transitionsPath) transitions = std::make_unique<LoadingPak>(*transitionsPath, transitionsData, transitionsSize);
    const LoadingPak music(path, data, size);
    const PakArchive& archive = music.archive;
    std::vector<MusicSet*> made;
    // If entry 0 is XMIDI, the whole file is one set and every entry is copied as a track,
    // whatever its contents. Otherwise each entry is treated as one set's archive.
    if (isXmidi(archive.getEntry(0))) {
        MusicSet* set = newSet();
        for (size_t i = 0; i < archive.getNumEntries(); ++i) set->tuneTracks.push_back(bytesOf(archive.getEntry(i)));
        made.push_back(set);
    } else {
        for (size_t i = 0; i < archive.getNumEntries(); ++i) {
            // The set is created before its entry is checked, so set numbers stay equal to entry
            // numbers, and to transitions record numbers, even when an entry is empty.
            MusicSet* set = newSet();
            made.push_back(set);
            const PakEntry* entry = archive.getEntry(i);
            if (!entry || !entry->data || entry->size == 0) continue;
            const LoadingPak setPak(path, entry->data, entry->size);
            spendEntries(setPak.archive);
            // When the transition layout does not match, collectTracks walks the set archive depth
            // first instead.
            const bool transitionLayout = splitTransitionSet(*set, setPak.archive, path);
            if (!transitionLayout) collectTracks(*set, setPak.archive, 0, path);
            if (!transitions) continue;
            // Sets without the transition layout get no record and fall through to the "no usable
            // transitions" message.
            const PakEntry* record = transitionLayout ? transitions->archive.getEntry(i) : nullptr;
            if (record && parseTransitions(*set, record->data, record->size)) {
                set->hasTransitions = true;
                // A set that is short of tracks keeps its transitions; the mismatch is only
                // reported. For example, a record for 5 tunes with 4 tracks prints a warning.
                if (set->tuneTracks.size() < static_cast<size_t>(set->tuneCount))
                    printf("HXMusic: %s set %zu: %zu tracks, %s expects %d\n", path.c_str(), i, set->tuneTracks.size(),
                           transitionsPath->c_str(), set->tuneCount);
            } else {
                printf("HXMusic: %s set %zu: no usable transitions in %s\n", path.c_str(), i, transitionsPath->c_str());
            }
        }
    }

    // Each record points into its track's byte buffer, so tuneTracks must not be modified after
    // this.
    for (MusicSet* set : made) {
        for (const std::vector<uint8_t>& track : set->tuneTracks)
            set->trackRecords.push_back(std::make_unique<MusicTrack>(MusicTrack{track.data(), track.size()}));
    }
    return made;
}

bool HXMusic::splitTransitionSet(MusicSet& set, const PakArchive& archive, const std::string& path)
{
    const size_t count = archive.getNumEntries();
    // The transition layout needs at least two entries, a non-XMIDI entry 0 and XMIDI everywhere
    // after it. Any other shape returns before the set is touched, leaving it empty for
    // collectTracks.
    if (count < 2 || isXmidi(archive.getEntry(0))) return false;
    for (size_t i = 1; i < count; ++i)
        if (!isXmidi(archive.getEntry(i))) return false;
    // Tune t is entry t + 1.
    for (size_t i = 1; i < count; ++i) set.tuneTracks.push_back(bytesOf(archive.getEntry(i)));
    const PakEntry* first = archive.getEntry(0);
    // Entry 0 is opened as an archive of transition tracks. Every one of its entries is copied,
    // and this read does not spend the entry budget.
    const LoadingPak transitions(path, first->data, first->size);
    for (size_t i = 0; i < transitions.archive.getNumEntries(); ++i)
        set.transitionTracks.push_back(bytesOf(transitions.archive.getEntry(i)));
    return true;
}

void HXMusic::collectTracks(MusicSet& set, const PakArchive& archive, int level, const std::string& path)
{
    for (size_t i = 0; i < archive.getNumEntries(); ++i) {
        const PakEntry* entry = archive.getEntry(i);
        if (isXmidi(entry)) {
            set.tuneTracks.push_back(bytesOf(entry));
        } else if (entry && entry->data && entry->size > 0 && level < kMaxNesting && entriesLeft > 0) {
            const LoadingPak nested(path, entry->data, entry->size);
            // The budget is charged before recursing, so a deep chain stops once the running count
            // of entries reaches the limit.
            spendEntries(nested.archive);
            collectTracks(set, nested.archive, level + 1, path);
        }
    }
}

void HXMusic::spendEntries(const PakArchive& archive)
{
    // The subtraction is clamped at zero: with 10 left and a 25-entry archive, entriesLeft becomes
    // 0 instead of wrapping.
    entriesLeft -= std::min(entriesLeft, archive.getNumEntries());
}

bool HXMusic::parseTransitions(MusicSet& set, const uint8_t* bytes, size_t size)
{
    // Record layout: byte 0 is the tune count n, then n (cycle length, start entry) pairs, an n ×
    // n table, one list-count byte, and then the lists themselves.
    if (!bytes || size < 1) return false;
    const size_t n = bytes[0];
    set.tuneCount = static_cast<int32_t>(n);
    // The n pairs need bytes 1 to 2n.
    if (size < 2 * n + 1) return false;
    set.cycleLengths.resize(n);
    set.startEntries.resize(n);
    for (size_t t = 0; t < n; ++t) {
        set.cycleLengths[t] = bytes[1 + 2 * t];
        set.startEntries[t] = bytes[2 + 2 * t];
    }
    // This is 1 + 2n + n × n bytes plus the list-count byte. For n = 2 that is 10 bytes, and the
    // first list starts at offset 10.
    if (size < 2 * n + n * n + 2) return false;
    const uint8_t* table = bytes + 1 + 2 * n;
    set.transitionTable.assign(table, table + n * n);
    const size_t lists = table[n * n];
    // The lists are cleared so that re-parsing a set does not append to its old lists.
    set.entryLists.clear();
    size_t at = 2 + 2 * n + n * n;
    for (size_t m = 0; m < lists; ++m) {
        if (at + 1 > size) return false;
        // The stored byte is the list length minus one, so lists are never empty; a byte of 3
        // gives 4 entries.
        const size_t length = static_cast<size_t>(bytes[at]) + 1;
        if (at + 1 + length > size) return false;
        set.entryLists.emplace_back(bytes + at + 1, bytes + at + 1 + length);
        at += 1 + length;
    }
    return true;
}

MusicTrack* HXMusic::trackAt(int n) const
{
    const auto list = bankTracks.find(selectedBank);
    // A negative n casts to a large unsigned value, fails the bound and returns null.
    if (list == bankTracks.end() || static_cast<unsigned>(n) >= list->second.size()) return nullptr;
    return list->second[static_cast<size_t>(n)];
}

MusicSet* HXMusic::selectedTransitions() const
{
    const auto set = bankSets.find(selectedBank);
    // Bank 1 has tracks but no registered set, so it always gives null here.
    if (set == bankSets.end() || !set->second->hasTransitions) return nullptr;
    return set->second;
}
