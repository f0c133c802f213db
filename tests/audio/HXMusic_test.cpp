/*
 * Tests HXMusic's loading of music archives. The archives are built in memory by the support
 * writers, mounted as one TRE file in a temporary folder and read through the asset manager. The
 * HXMusicLoad fixture owns the folder, the manager and the HXMusic that points at it. Each load
 * test then inspects the bank track lists, the per-kind set lists, track lookup through
 * selectedBank and trackAt, and the printed diagnostics. The remaining tests call
 * parseTransitions, findTimbre and readMusicFile directly on hand-made bytes, with no asset
 * manager.
 */
#include "audio/HXMusic.h"

#include "data/AssetManager.h"
#include "support/MusicBankWriter.h"
#include "support/OutputCapture.h"
#include "support/TempDir.h"
#include "support/TimbreWriter.h"
#include "support/TreWriter.h"

#include <gtest/gtest.h>

using vftest::Bytes;
using vftest::MusicBankWriter;
using vftest::TransitionRecord;

namespace {

// Paths come from HXMusic itself, so the mounted files and the expected messages name exactly what
// load looks for.
const std::string kMenu = HXMusic::kMenuMusicPath;
const std::string kCampaign = HXMusic::kCampaignMusicPath;
const std::string kFlight = HXMusic::kFlightMusicPath;
const std::string kFlightDat = HXMusic::kFlightTransitionsPath;
const std::string kEffects = HXMusic::kSoundEffectMusicPath;
const std::string kTimbres = HXMusic::kTimbreBankPath;

Bytes track(uint8_t tag)
{
    return MusicBankWriter::track(tag);
}

Bytes pak(const std::vector<Bytes>& entries)
{
    return MusicBankWriter::pak(entries);
}

// The tags of a track list, in order.
std::vector<int> tags(const HXMusic::TrackList& list)
{
    std::vector<int> found;
    // The tag is the byte the tests read at offset 4. An entry shorter than five bytes, such as an
    // empty one, reports -1, so it still keeps its place in the list.
    for (const MusicTrack* t : list) found.push_back(t->size >= 5 ? t->data[4] : -1);
    return found;
}

class HXMusicLoad : public ::testing::Test {
protected:
    // Mounts the files and loads the store; returns what it printed.
    std::string load(const std::vector<std::pair<std::string, Bytes>>& files)
    {
        vftest::TreWriter tre;
        // A file not listed here is absent from the archive, which is what makes load print its
        // Could not find lines.
        for (const auto& [path, bytes] : files) tre.file(path, bytes);
        dir.write("MUSIC.TRE", tre.build());
        assets.setBaseFolder(dir.path().string());
        assets.loadTreArchives({"MUSIC.TRE"});
        // Capture runs only around music.load(), so the returned text holds HXMusic's messages and
        // nothing printed while mounting.
        vftest::OutputCapture capture;
        music.load();
        capture.stop();
        return capture.out();
    }

    vftest::TempDir dir;
    AssetManager assets;
    // Declared after assets, so it is built with a pointer to a manager that already exists;
    // members are initialised in declaration order.
    HXMusic music{&assets};
};

}  // namespace

TEST_F(HXMusicLoad, CampaignSetsMakeBankOneAndTheGameflowSetMap)
{
    // Three sets of 4, 2 and 3 tracks. Bank 1 joins them in order into 9 tracks. gameflowSets puts
    // set 0's four tracks in front of each set, so set 0 stays at four while sets 1 and 2 grow to
    // six and seven.
    const Bytes campaign = pak({pak({track(1), track(2), track(3), track(4)}), pak({track(11), track(12)}),
                                pak({track(21), track(22), track(23)})});
    load({{kCampaign, campaign}});
    EXPECT_EQ(tags(music.bankTracks[1]), (std::vector<int>{1, 2, 3, 4, 11, 12, 21, 22, 23}));
    EXPECT_EQ(tags(music.gameflowSets[0]), (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(tags(music.gameflowSets[1]), (std::vector<int>{1, 2, 3, 4, 11, 12}));
    EXPECT_EQ(tags(music.gameflowSets[2]), (std::vector<int>{1, 2, 3, 4, 21, 22, 23}));
    // trackAt indexes the selected bank's flattened list. Index 4 is the fifth track (tag 11), 9
    // is one past the end and -1 is below it; both give null.
    music.selectedBank = 1;
    ASSERT_NE(music.trackAt(4), nullptr);
    EXPECT_EQ(music.trackAt(4)->data[4], 11);
    EXPECT_EQ(music.trackAt(9), nullptr);
    EXPECT_EQ(music.trackAt(-1), nullptr);
    EXPECT_EQ(music.selectedTransitions(), nullptr);
}

TEST_F(HXMusicLoad, ASingleSetFileKeepsEveryEntryAsATrack)
{
    // The first entry is XMIDI: one set, nested archives and empty entries included as they are.
    const Bytes nested = pak({track(9)});
    // The nested archive is kept as raw bytes rather than opened, and the empty entry becomes a
    // zero-size track, so all four entries stay.
    load({{kMenu, pak({track(1), nested, {}, track(2)})}});
    const HXMusic::TrackList& bank0 = music.bankTracks[0];
    ASSERT_EQ(bank0.size(), 4u);
    EXPECT_EQ(Bytes(bank0[1]->data, bank0[1]->data + bank0[1]->size), nested);
    EXPECT_EQ(bank0[2]->size, 0u);
    EXPECT_EQ(tags(music.amusicSets[0]), tags(bank0));
    music.selectedBank = 0;
    // Index 3 is the fourth entry, tag 2; index 4 is past the end.
    EXPECT_EQ(music.trackAt(3)->data[4], 2);
    EXPECT_EQ(music.trackAt(4), nullptr);
    EXPECT_EQ(music.selectedTransitions(), nullptr);
}

TEST_F(HXMusicLoad, FlightSetsTakeTheirTransitionsRecords)
{
    TransitionRecord record;
    // Three tunes: three cycle lengths, three start entries and a nine-byte table.
    record.cycleLengths = {4, 2, 0};
    record.startEntries = {1, 0, 2};
    record.table = {255, 0, 1, 1, 255, 0, 0, 1, 255};
    record.lists = {{0, 1, 0x82}, {3}};
    // transitionSet takes the transition tracks first and the tune tracks second. Only the tune
    // tracks show up in combatSets.
    const Bytes flight = pak({
        MusicBankWriter::transitionSet({track(100), {}, track(102)}, {track(1), track(2), track(3)}),
        pak({track(10), track(11)}),  // entry 0 is XMIDI: not in the transition layout
        {},                           // an absent set still takes its number
        MusicBankWriter::transitionSet({track(103)}, {track(31)}),
    });
    TransitionRecord four = record;  // names 3 tunes, set 3 has 1
    // Each set takes the record at its own index in the transitions file.
    const Bytes transitions = pak({record.bytes(), record.bytes(), record.bytes(), four.bytes()});
    const std::string out = load({{kFlight, flight}, {kFlightDat, transitions}});

    // Messages come in load order: timbre bank, menu, campaign, then flight sets 1 and 3, then
    // sound effects. Sets 0 and 2 print nothing.
    EXPECT_EQ(out, "HXMusic: Could not find " + kTimbres + " (no timbre bank: music will be silent)\n" +
                       "HXMusic: Could not find " + kMenu + "\n" + "HXMusic: Could not find " + kCampaign + "\n" + "HXMusic: " +
                       kFlight + " set 1: no usable transitions in " + kFlightDat + "\n" + "HXMusic: " + kFlight +
                       " set 3: 1 tracks, " + kFlightDat + " expects 3\n" + "HXMusic: Could not find " + kEffects + "\n");

    // The empty entry still makes a set, so four entries give four sets and set 2's list is empty.
    ASSERT_EQ(music.sets().size(), 4u);
    EXPECT_EQ(tags(music.combatSets[0]), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(tags(music.combatSets[1]), (std::vector<int>{10, 11}));
    EXPECT_TRUE(music.combatSets[2].empty());
    // Bank 2 holds set 0's tunes alone, unlike the campaign bank, which joins every set.
    EXPECT_EQ(tags(music.bankTracks[2]), (std::vector<int>{1, 2, 3}));

    music.selectedBank = 2;
    // With bank 2 selected, set 0's record comes back field for field, and the empty transition
    // track stays empty.
    const MusicSet* set = music.selectedTransitions();
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->tuneCount, 3);
    EXPECT_EQ(set->cycleLengths, record.cycleLengths);
    EXPECT_EQ(set->startEntries, record.startEntries);
    EXPECT_EQ(set->transitionTable, record.table);
    EXPECT_EQ(set->entryLists, record.lists);
    ASSERT_EQ(set->transitionTracks.size(), 3u);
    EXPECT_EQ(set->transitionTracks[0], track(100));
    EXPECT_TRUE(set->transitionTracks[1].empty());
    // Set 1 was refused a record. Set 3 keeps its record even though it was warned about the tune
    // count.
    EXPECT_FALSE(music.sets()[1]->hasTransitions);
    EXPECT_TRUE(music.sets()[3]->hasTransitions);
    music.selectedBank = 0;
    EXPECT_EQ(music.selectedTransitions(), nullptr);
}

TEST_F(HXMusicLoad, MissingTransitionsFileAndArchivesThatAreNot)
{
    // The flight file is present without its transitions file. Its second entry is five bytes that
    // are no archive, and the effects file is no archive either.
    const std::string out = load({{kFlight, pak({MusicBankWriter::transitionSet({track(100)}, {track(1)}), Bytes{1, 2, 3, 4, 5}})},
                                  {kEffects, Bytes{'n', 'o', 'p', 'e'}}});
    EXPECT_NE(out.find("HXMusic: Could not find " + kFlightDat + " (no transitions for " + kFlight + ")\n"), std::string::npos);
    // A set entry that is no archive, and a music file that is none, are named by the music file's path.
    EXPECT_NE(out.find("'" + kFlight + "' is not a PAK archive !.\n"), std::string::npos);
    EXPECT_NE(out.find("'" + kEffects + "' is not a PAK archive !.\n"), std::string::npos);
    // Without the transitions file no set is checked, so the per-set warning never appears.
    EXPECT_EQ(out.find("no usable transitions"), std::string::npos);
    // The bad flight entry still counts as a set, while the effects file adds none.
    EXPECT_EQ(music.sets().size(), 2u);
    EXPECT_TRUE(music.soundfxSets.empty());
    music.selectedBank = 2;
    EXPECT_EQ(music.selectedTransitions(), nullptr);
    EXPECT_EQ(tags(music.bankTracks[2]), std::vector<int>{1});
}

TEST_F(HXMusicLoad, NestedArchivesCountDownToFourLevels)
{
    // Set archive P (level 0) holds a track and a chain of nested archives,
    // each with one track: levels 1 to 5.
    Bytes chain = pak({track(5)});
    // Built from the inside out: after the loop, chain is level 1, holding track 1 and the level-2
    // archive, and so on down to level 5, which holds track 5.
    for (int level = 4; level >= 1; --level) chain = pak({track(static_cast<uint8_t>(level)), chain});
    const Bytes set = pak({track(0), chain});
    load({{kEffects, pak({set})}});
    // Tracks at levels 0 to 4 are gathered. Track 5, at level 5, is not.
    EXPECT_EQ(tags(music.soundfxSets[0]), (std::vector<int>{0, 1, 2, 3, 4}));
}

TEST(HXMusicTransitions, RecordBoundsAreCheckedAtEveryStep)
{
    struct Row {
        const char* name;
        Bytes record;
        bool accepted;
        size_t lists;
    };
    Bytes three(17, 0);
    three[0] = 3;
    // Three tunes need 17 bytes; one byte less is refused.
    Bytes threeShort(three.begin(), three.end() - 1);
    Bytes withList = three;
    // Byte 16 holds the number of lists that follow.
    withList[16] = 2;  // two lists
    withList.insert(withList.end(), {1, 7, 8, 0, 9});
    Bytes listCut = withList;
    listCut.pop_back();
    Bytes trailing = withList;
    trailing.insert(trailing.end(), {42, 42});
    const Row rows[] = {
        {"empty", {}, false, 0},
        {"N = 3 and 16 bytes", threeShort, false, 0},
        {"N = 3 and 17 bytes", three, true, 0},
        {"two lists", withList, true, 2},
        {"a list cut short", listCut, false, 1},
        {"bytes after the last list", trailing, true, 2},
        {"N = 0", Bytes{0, 0}, true, 0},
        {"pairs cut", Bytes{2, 1, 1, 1}, false, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        MusicSet set;
        // entryLists is seeded with three lists, so each row shows whether parsing replaces them.
        // A refused record is checked only where it expects lists to remain: the cut record keeps
        // the one list it read before the cut.
        set.entryLists = {{1}, {2}, {3}};
        EXPECT_EQ(HXMusic::parseTransitions(set, row.record.data(), row.record.size()), row.accepted);
        if (!row.record.empty()) {
            // tuneCount is set from byte 0 even when the record is refused.
            EXPECT_EQ(set.tuneCount, row.record[0]);
        }
        if (row.accepted || row.lists > 0) {
            EXPECT_EQ(set.entryLists.size(), row.lists);
        }
    }
    MusicSet set;
    ASSERT_TRUE(HXMusic::parseTransitions(set, withList.data(), withList.size()));
    // The appended bytes 1, 7, 8, 0, 9 come out as the two lists {7, 8} and {9}.
    EXPECT_EQ(set.entryLists, (std::vector<std::vector<uint8_t>>{{7, 8}, {9}}));
}

TEST(HXMusicTimbres, FindTimbreWalksTheDirectoryWithinTheFile)
{
    const Bytes a = vftest::StandardTimbre{}.bytes();
    vftest::StandardTimbre other;
    other.transpose = 7;
    const Bytes b = other.bytes();
    vftest::TimbreBankWriter writer;
    // Two entries share the key (0, 5). The two raw entries point at offsets 0x7FFFFFFF and
    // 0xFFFFFFFF, both past the file.
    writer.add(0, 5, a).add(1, 5, b).add(0, 5, b).addRawEntry(2, 0, 0x7FFFFFFF).addRawEntry(2, 1, 0xFFFFFFFF);
    Bytes bank = writer.build();
    // No asset manager is needed, because timbreBank is set directly to a view of each buffer.
    HXMusic music(nullptr);
    music.timbreBank = {bank.data(), bank.size()};
    ASSERT_NE(music.findTimbre(0, 5), nullptr);
    // Fourteen bytes are compared, the size of one standard timbre record.
    EXPECT_EQ(Bytes(music.findTimbre(0, 5), music.findTimbre(0, 5) + 14), a) << "the first match wins";
    // Byte 2 of the record found is the transpose of 7 given to the second timbre.
    EXPECT_EQ(music.findTimbre(1, 5)[2], 7);
    EXPECT_EQ(music.findTimbre(3, 3), nullptr);
    EXPECT_EQ(music.findTimbre(2, 0), nullptr);
    EXPECT_EQ(music.findTimbre(2, 1), nullptr) << "an offset near 2^32 must not wrap into the file";

    // An entry after the directory's end mark is never seen.
    Bytes ended = vftest::TimbreBankWriter().add(0, 1, a).add(0, 2, a).build();
    ended[7] = 0xFF;  // the second entry's bank
    music.timbreBank = {ended.data(), ended.size()};
    EXPECT_NE(music.findTimbre(0, 1), nullptr);
    EXPECT_EQ(music.findTimbre(0, 2), nullptr);

    // A record whose length runs past the file.
    Bytes cut = vftest::TimbreBankWriter().add(0, 1, a).build();
    // Dropping the last byte leaves the record one byte short of the length the directory gives.
    cut.pop_back();
    music.timbreBank = {cut.data(), cut.size()};
    EXPECT_EQ(music.findTimbre(0, 1), nullptr);

    music.timbreBank = {};
    EXPECT_EQ(music.findTimbre(0, 1), nullptr);
}

TEST_F(HXMusicLoad, TimbreBankIsCopiedFromItsFile)
{
    const Bytes bank = vftest::TimbreBankWriter().add(0, 3, vftest::StandardTimbre{}.bytes()).build();
    const std::string out = load({{kTimbres, bank}});
    // With the bank present, the silence warning is not printed.
    EXPECT_EQ(out.find("no timbre bank"), std::string::npos);
    ASSERT_EQ(music.timbreBank.size, bank.size());
    // The stored bank equals the file in size and content.
    EXPECT_EQ(Bytes(music.timbreBank.data, music.timbreBank.data + music.timbreBank.size), bank);
    EXPECT_NE(music.findTimbre(0, 3), nullptr);
}

TEST(HXMusicRead, NestedArchivesStopOpeningPastTheEntryBudget)
{
    // 300 archives of 300 tracks each: 90000 entries below the set's archive.
    std::vector<Bytes> inner(300, track(1));
    const Bytes innerPak = pak(inner);
    const Bytes set = pak(std::vector<Bytes>(300, innerPak));
    const Bytes file = pak({set});
    HXMusic music(nullptr);
    const std::vector<MusicSet*> sets = music.readMusicFile("HEAVY.ADL", file.data(), file.size(), nullptr, nullptr, 0);
    ASSERT_EQ(sets.size(), 1u);
    const size_t tracks = sets[0]->tuneTracks.size();
    EXPECT_LT(tracks, 90000u);
    // Reading stops short of kMaxEntriesPerFile, at most two 300-entry archives below it. An
    // archive is never taken in part, so the count is a multiple of 300.
    EXPECT_GE(tracks, HXMusic::kMaxEntriesPerFile - 600);
    EXPECT_EQ(tracks % 300, 0u) << "an archive is read whole or not at all";
}
