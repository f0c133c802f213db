/*
 * Checks that SoundBank::load indexes voice sets from the speech archive and sound effects from
 * the effects archive, both read from a TRE archive that each test builds in a temporary folder
 * and mounts through the AssetManager singleton. The archives are nested paks built with
 * PakWriter, and every clip is a run of one tag byte, so a clip's first byte and its size show
 * which entry it came from. The tests cover archive order, entries that are not paks, set numbers
 * that wrap past 255, and an empty mount.
 */
#include "audio/SoundBank.h"

#include "data/AssetManager.h"
#include "support/PakWriter.h"
#include "support/TempDir.h"
#include "support/TreWriter.h"

#include <gtest/gtest.h>

namespace {

// Every byte of the clip is the tag, so data[0] identifies the clip; clip(2, 10) is ten bytes of
// 2.
std::vector<uint8_t> clip(uint8_t tag, size_t size)
{
    return std::vector<uint8_t>(size, tag);
}

// Packs one clip per tag, and the clip for tag t is 8 + t bytes long. clips({}) gives a pak with
// no entries.
std::vector<uint8_t> clips(std::initializer_list<uint8_t> tags)
{
    vftest::PakWriter pak;
    for (uint8_t tag : tags) pak.plain(clip(tag, 8 + tag));
    return pak.build();
}

class SoundBankLoad : public ::testing::Test {
protected:
    // Points the asset manager at the temporary folder. The intel and sound folders are set to the
    // same prefix that the tests use for the names inside the TRE.
    void mount(vftest::TreWriter& tre)
    {
        // A name of its own per test: the asset manager caches files by name.
        const std::string name = std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + ".TRE";
        dir.write(name, tre.build());
        AssetManager* assets = AssetManager::instance();
        assets->setBaseFolder(dir.path().string());
        assets->intelFolder = "..\\..\\DATA\\INTEL\\";
        assets->soundFolder = "..\\..\\DATA\\SOUND\\";
        // The nothing-mounted test calls this with an empty list and expects no data. The tests
        // therefore rely on each call deciding which archives are visible.
        assets->loadTreArchives({name});
    }
    vftest::TempDir dir;
};

TEST_F(SoundBankLoad, VoiceSetsAndEffectsAreIndexedInArchiveOrder)
{
    vftest::PakWriter speech;
    // The middle entry is not a pak. It still takes a slot as an empty set, so the third entry
    // becomes set 2, as checked below.
    speech.plain(clips({1, 2})).plain(std::vector<uint8_t>{'n', 'o', 't', ' ', 'a', ' ', 'p', 'a', 'k'}).plain(clips({3}));
    vftest::PakWriter effects;
    // Effects from both sub-paks form one flat list of five. Each clip's index restarts at 0
    // inside its own sub-pak.
    effects.plain(clips({10, 11, 12})).plain(clips({20, 21}));
    vftest::TreWriter tre;
    tre.file("..\\..\\DATA\\INTEL\\SPEECH.PAK", speech.build()).file("..\\..\\DATA\\SOUND\\DSOUNDFX.PAK", effects.build());
    mount(tre);

    SoundBank bank;
    bank.load();
    ASSERT_EQ(bank.voiceSets.size(), 3u);
    EXPECT_EQ(bank.voiceSets[0]->clips.size(), 2u);
    EXPECT_TRUE(bank.voiceSets[1]->clips.empty());
    ASSERT_EQ(bank.voiceSets[2]->clips.size(), 1u);
    EXPECT_EQ(bank.voiceSets[2]->setNumber, 2);
    // Clip 1 of set 0 carries tag 2, so it is 8 + 2 = 10 bytes and begins with 2.
    const SoundClip* voice = bank.voiceSets[0]->clips[1];
    ASSERT_NE(voice, nullptr);
    EXPECT_EQ(voice->index, 1);
    EXPECT_EQ(voice->size, 8u + 2u);
    EXPECT_EQ(voice->data[0], 2);

    ASSERT_EQ(bank.effects.size(), 5u);
    const uint8_t expectedTags[] = {10, 11, 12, 20, 21};
    const uint8_t expectedIndexes[] = {0, 1, 2, 0, 1};
    for (size_t k = 0; k < 5; ++k) {
        EXPECT_EQ(bank.effects[k]->data[0], expectedTags[k]) << k;
        EXPECT_EQ(bank.effects[k]->size, 8u + expectedTags[k]) << k;
        EXPECT_EQ(bank.effects[k]->index, expectedIndexes[k]) << k;
    }

    bank.load();  // only the first call does anything
    EXPECT_EQ(bank.effects.size(), 5u);
    EXPECT_EQ(bank.voiceSets.size(), 3u);
}

TEST_F(SoundBankLoad, MissingOrUnreadableArchivesLeaveTheirPartEmpty)
{
    vftest::TreWriter tre;
    // The speech archive is a pak with no entries, and the effects archive is three bytes that do
    // not form a pak.
    tre.file("..\\..\\DATA\\INTEL\\SPEECH.PAK", clips({})).file("..\\..\\DATA\\SOUND\\DSOUNDFX.PAK",
                                                                 std::vector<uint8_t>{1, 2, 3});
    mount(tre);
    SoundBank bank;
    bank.load();
    EXPECT_TRUE(bank.isLoaded());
    EXPECT_TRUE(bank.voiceSets.empty());
    EXPECT_TRUE(bank.effects.empty());
}

TEST_F(SoundBankLoad, SetNumbersFrom256OnWrapAroundAndReplaceTheEarlierSet)
{
    // 258 voice sets: sets 256 and 257 take the numbers 0 and 1.
    vftest::PakWriter speech;
    // Sets 0 to 255 are empty. Sets 256 and 257 hold one clip each, with tags 6 and 7 (i - 250).
    for (int i = 0; i < 258; ++i) speech.plain(i >= 256 ? clips({static_cast<uint8_t>(i - 250)}) : clips({}));
    vftest::TreWriter tre;
    tre.file("..\\..\\DATA\\INTEL\\SPEECH.PAK", speech.build());
    mount(tre);
    SoundBank bank;
    bank.load();
    // The count stays at 256 because the wrapped sets take slots 0 and 1 instead of being
    // appended.
    ASSERT_EQ(bank.voiceSets.size(), 256u);
    for (uint8_t number : {0, 1}) {
        const VoiceSet* set = bank.voiceSets[number];
        ASSERT_EQ(set->clips.size(), 1u) << int{number};
        EXPECT_EQ(set->setNumber, number);
        EXPECT_EQ(set->clips.at(0)->data[0], 6 + number);
    }
    EXPECT_TRUE(bank.voiceSets[2]->clips.empty());
    EXPECT_TRUE(bank.effects.empty()) << "no effects archive";
}

TEST_F(SoundBankLoad, NothingMountedGivesAnEmptyIndex)
{
    // No mount call here: only the empty archive list is loaded.
    AssetManager::instance()->loadTreArchives({});
    SoundBank bank;
    bank.load();
    EXPECT_TRUE(bank.voiceSets.empty());
    EXPECT_TRUE(bank.effects.empty());
}

} // namespace
