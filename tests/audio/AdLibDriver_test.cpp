#include "audio/AdLibDriver.h"

#include "audio/Opl3Emulator.h"
#include "support/AudioMeasure.h"
#include "support/OplRegisterLog.h"
#include "support/TimbreWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using vftest::ExtendedTimbre;
using vftest::OplRegisterLog;
using vftest::StandardTimbre;
using vftest::TimbreCommand;

namespace {

class AdLibDriverTest : public ::testing::Test {
protected:
    void SetUp() override { driver.reset(chip.writer()); }

    void install(uint8_t bank, uint8_t patch, const std::vector<uint8_t>& timbre)
    {
        driver.installTimbre(bank, patch, timbre.data(), timbre.size());
    }
    // What the sequencer sends at start: full volume and expression, bend centred.
    void channelDefaults(uint8_t c)
    {
        driver.midiEvent(0xB0 | c, 7, 127);
        driver.midiEvent(0xB0 | c, 11, 127);
        driver.midiEvent(0xE0 | c, 0, 64);
    }
    void program(uint8_t c, uint8_t patch) { driver.midiEvent(0xC0 | c, patch, 0); }
    void noteOn(uint8_t c, uint8_t key, uint8_t velocity = 127) { driver.midiEvent(0x90 | c, key, velocity); }
    void noteOff(uint8_t c, uint8_t key) { driver.midiEvent(0x80 | c, key, 0); }
    void controller(uint8_t c, uint8_t number, uint8_t value) { driver.midiEvent(0xB0 | c, number, value); }
    void ticks(int n)
    {
        for (int i = 0; i < n; ++i) driver.tick();
    }
    // A channel ready to play the plain standard timbre installed as (0, patch).
    void ready(uint8_t c, uint8_t patch = 0, const StandardTimbre& timbre = {})
    {
        install(0, patch, timbre.bytes());
        channelDefaults(c);
        program(c, patch);
    }
    // Channel 1, voice-protected, sounds keys 40 to 48 on all 9 voices, so that
    // notes of channel 2 (ready too) wait instead of stealing.
    void fillVoicesFromProtectedChannel()
    {
        ready(1);
        program(2, 0);
        channelDefaults(2);
        controller(1, 112, 127);
        for (int k = 0; k < 9; ++k) noteOn(1, static_cast<uint8_t>(40 + k));
    }
    int voiceOfKey(int key) const
    {
        // The voice whose registers hold this key's pitch (keys 60.. give distinct F-numbers or blocks).
        for (int v = 0; v < 9; ++v)
            if (chip.keyOn(v) && std::fabs(chip.frequency(v) / keyFrequency(key) - 1.0) < 0.01) return v;
        return -1;
    }
    static double keyFrequency(int key)
    {
        // The pitch the driver's table gives for an unbent key (semitone steps from C).
        return 261.6255653 * std::pow(2.0, (key - 60) / 12.0);
    }

    OplRegisterLog chip;
    AdLibDriver driver;
};

uint8_t expectedResetValue(int reg)
{
    struct Range {
        int first, last;
        uint8_t value;
    };
    static const Range ranges[] = {{0x01, 0x01, 0x20}, {0x04, 0x04, 0x60}, {0x20, 0x35, 0x01}, {0x40, 0x55, 0x3F},
                                   {0x60, 0x75, 0xFF}, {0x80, 0x95, 0x0F}, {0xBD, 0xBD, 0xC0}};
    for (const Range& r : ranges)
        if (reg >= r.first && reg <= r.last) return r.value;
    return 0;
}

}  // namespace

TEST_F(AdLibDriverTest, ResetWritesEveryRegisterFrom01ToF5InOrder)
{
    ASSERT_EQ(chip.writes.size(), 0xF5u);
    for (int i = 0; i < 0xF5; ++i) {
        EXPECT_EQ(chip.writes[i].first, i + 1);
        EXPECT_EQ(chip.writes[i].second, expectedResetValue(i + 1)) << std::hex << i + 1;
    }
    // Spot rows at the edges of the ranges.
    EXPECT_EQ(chip.reg(0x36), 0);
    EXPECT_EQ(chip.reg(0x56), 0);
    EXPECT_EQ(chip.reg(0xBD), 0xC0);
    EXPECT_EQ(chip.reg(0xF5), 0);
}

TEST_F(AdLibDriverTest, ResetForgetsTimbresAndNotes)
{
    ready(1);
    noteOn(1, 60);
    ASSERT_TRUE(chip.keyOn(0));
    driver.reset(chip.writer());
    EXPECT_FALSE(driver.hasTimbre(0, 0));
    EXPECT_EQ(driver.activeNoteCount(), 0);
    EXPECT_EQ(driver.voiceOwner(0), AdLibDriver::kNone);
    chip.clearLog();
    noteOn(1, 60);
    EXPECT_TRUE(chip.writes.empty());
}

TEST(AdLibDriverTable, FrequencyTableFollowsEqualTemperamentWithItsFiveOddEntries)
{
    struct Odd {
        int note, step, value;
    };
    const Odd odd[] = {{2, 12, 809}, {3, 11, 854}, {4, 3, 879}, {4, 8, 895}, {8, 8, 564 - 1024}};
    for (int n = 0; n < 12; ++n) {
        for (int k = 0; k < 16; ++k) {
            const double f = 261.6255653 * std::pow(2.0, (n + k / 16.0) / 12.0);
            long expected = std::lround(f * 131072.0 / 49716.0);
            if (expected >= 1024) expected = std::lround(f * 65536.0 / 49716.0) - 1024;
            for (const Odd& o : odd)
                if (o.note == n && o.step == k) {
                    EXPECT_EQ(o.value, expected + 1) << "listed entry is one above the rounded value";
                    expected = o.value;
                }
            EXPECT_EQ(AdLibDriver::kFrequencyTable[n][k], expected) << "note " << n << " step " << k;
        }
    }
}

TEST_F(AdLibDriverTest, KeysGiveBlockAndFNumber)
{
    struct Row {
        uint8_t key;
        int8_t transpose;
        int block;
        int fnumber;
    };
    const Row rows[] = {
        {60, 0, 3, 690},    // middle C: A0 0xB2, B0 0x2E
        {69, 0, 4, 580},    // A above: 440 Hz
        {72, 0, 4, 690},    // an octave up: next block
        {60, 12, 4, 690},   // transpose counts like the key
        {60, -12, 2, 690},  //
        {24, 0, 0, 690},    // lowest block keeps the table value
        {12, 0, 0, 345},    // below block 0 the value is halved
        {0, 0, 0, 345},     // folded up by octaves
        {127, 0, 7, 517},   // folded down into the 8 octaves: G in block 7
        {67, 0, 4, 517},    // G: an entry meant for the octave's own block
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(::testing::Message() << "key " << int(row.key) << " transpose " << int(row.transpose));
        driver.reset(chip.writer());
        StandardTimbre timbre;
        timbre.transpose = row.transpose;
        ready(1, 0, timbre);
        noteOn(1, row.key);
        EXPECT_TRUE(chip.keyOn(0));
        EXPECT_EQ(chip.block(0), row.block);
        EXPECT_EQ(chip.fnumber(0), row.fnumber);
    }
    driver.reset(chip.writer());
    ready(1);
    noteOn(1, 60);
    EXPECT_EQ(chip.reg(0xA0), 0xB2);
    EXPECT_EQ(chip.reg(0xB0), 0x2E);
}

TEST_F(AdLibDriverTest, PitchBendSpansTwelveSemitonesAndRewritesSoundingNotes)
{
    ready(1);
    noteOn(1, 60);
    const double unbent = chip.frequency(0);

    chip.clearLog();
    driver.midiEvent(0xE1, 127, 127);  // full up: 255 * 12 / 256 semitones
    EXPECT_EQ(chip.countWritesTo(0xB0), 1);
    EXPECT_EQ(chip.block(0), 4);
    EXPECT_EQ(chip.fnumber(0), 687);
    EXPECT_NEAR(chip.frequency(0) / unbent, std::pow(2.0, 255.0 / 256.0), 0.005);
    EXPECT_LT(chip.frequency(0) / unbent, 2.0);
    EXPECT_TRUE(chip.keyOn(0));

    driver.midiEvent(0xE1, 0, 0);  // full down: exactly an octave
    EXPECT_EQ(chip.block(0), 2);
    EXPECT_EQ(chip.fnumber(0), 690);

    driver.midiEvent(0xE1, 0, 64);
    EXPECT_EQ(chip.block(0), 3);
    EXPECT_EQ(chip.fnumber(0), 690);
}

TEST(AdLibDriverTable, VelocityLevels)
{
    const std::pair<int, int> rows[] = {{0, 82}, {7, 82}, {8, 85}, {64, 106}, {119, 124}, {120, 127}, {127, 127}};
    for (auto [velocity, level] : rows) EXPECT_EQ(AdLibDriver::velocityLevel(static_cast<uint8_t>(velocity)), level) << velocity;
}

TEST_F(AdLibDriverTest, LevelsScaleByVolumeExpressionAndVelocity)
{
    struct Row {
        uint8_t volume, expression, velocity;
        uint8_t connection;
        uint8_t modulatorRegister, carrierRegister;
    };
    // Carrier at total level 0 with key-scale bits 0x80; modulator at total level 16.
    const Row rows[] = {
        {127, 127, 127, 0, 16, 0x80 | 0},   // everything full: unscaled
        {127, 127, 1, 0, 16, 0x80 | 23},    // velocity level 82: 63 * 82 / 127 = 40
        {127, 127, 120, 0, 16, 0x80 | 0},   //
        {0, 127, 127, 0, 16, 0x80 | 63},    // volume 0 silences the carrier
        {64, 127, 127, 0, 16, 0x80 | 32},   // half volume: scale 64
        {127, 0, 127, 0, 16, 0x80 | 63},    // expression 0 too
        {127, 127, 1, 1, 33, 0x80 | 23},    // additive: the modulator is scaled as well (47 * 82 / 127 = 30)
        {127, 127, 127, 1, 16, 0x80 | 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(::testing::Message() << "volume " << int(row.volume) << " expression " << int(row.expression)
                                          << " velocity " << int(row.velocity) << " connection " << int(row.connection));
        driver.reset(chip.writer());
        StandardTimbre timbre;
        timbre.modulator40 = 16;
        timbre.carrier40 = 0x80;
        timbre.feedbackConnection = row.connection;
        ready(1, 0, timbre);
        controller(1, 7, row.volume);
        controller(1, 11, row.expression);
        noteOn(1, 60, row.velocity);
        EXPECT_EQ(chip.reg(0x40 + AdLibDriver::modulatorOffset(0)), row.modulatorRegister);
        EXPECT_EQ(chip.reg(0x40 + AdLibDriver::carrierOffset(0)), row.carrierRegister);
    }
}

TEST_F(AdLibDriverTest, StandardTimbreRegistersReachTheVoice)
{
    StandardTimbre t;
    t.modulator20 = 0xA3;
    t.modulator60 = 0x12;
    t.modulator80 = 0x34;
    t.modulatorE0 = 2;
    t.feedbackConnection = 0x0B;
    t.carrier20 = 0x55;
    t.carrier60 = 0x56;
    t.carrier80 = 0x78;
    t.carrierE0 = 1;
    ready(2, 5, t);
    noteOn(2, 60);
    noteOn(2, 62);  // second voice
    const int v = 1;
    const uint8_t mod = AdLibDriver::modulatorOffset(v);
    const uint8_t car = AdLibDriver::carrierOffset(v);
    EXPECT_EQ(mod, 1);
    EXPECT_EQ(car, 4);
    EXPECT_EQ(chip.reg(0x20 + mod), 0xA3);
    EXPECT_EQ(chip.reg(0x20 + car), 0x55);
    EXPECT_EQ(chip.reg(0x60 + mod), 0x12);
    EXPECT_EQ(chip.reg(0x60 + car), 0x56);
    EXPECT_EQ(chip.reg(0x80 + mod), 0x34);
    EXPECT_EQ(chip.reg(0x80 + car), 0x78);
    EXPECT_EQ(chip.reg(0xE0 + mod), 2);
    EXPECT_EQ(chip.reg(0xE0 + car), 1);
    EXPECT_EQ(chip.reg(0xC0 + v), 0x0B);

    // Modulation at or above 64 adds vibrato to both operators.
    controller(2, 1, 100);
    EXPECT_EQ(chip.reg(0x20 + mod), 0xA3 | 0x40);
    EXPECT_EQ(chip.reg(0x20 + car), 0x55 | 0x40);
    controller(2, 1, 0);
    EXPECT_EQ(chip.reg(0x20 + car), 0x55);

    // The last voices of the table use the upper operator slots.
    EXPECT_EQ(AdLibDriver::modulatorOffset(8), 0x12);
    EXPECT_EQ(AdLibDriver::carrierOffset(8), 0x15);
}

TEST_F(AdLibDriverTest, OnlyChannelsOneToNineSound)
{
    install(0, 0, StandardTimbre{}.bytes());
    for (uint8_t c : {0, 10, 15}) {
        channelDefaults(c);
        program(c, 0);
        chip.clearLog();
        noteOn(c, 60);
        EXPECT_TRUE(chip.writes.empty()) << int(c);
    }
    EXPECT_EQ(driver.activeNoteCount(), 0);
    channelDefaults(9);
    noteOn(9, 36);  // no percussion timbre (127, 36)
    EXPECT_EQ(driver.activeNoteCount(), 0);
    ready(3);
    noteOn(3, 60);
    EXPECT_EQ(driver.activeNoteCount(), 1);
}

TEST_F(AdLibDriverTest, PercussionTakesItsTimbreAndPitchFromTheKey)
{
    StandardTimbre drum;
    drum.transpose = 48;  // the fixed key that sets the drum's pitch
    install(AdLibDriver::kPercussionBank, 36, drum.bytes());
    channelDefaults(9);
    noteOn(9, 36);
    ASSERT_TRUE(chip.keyOn(0));
    EXPECT_EQ(chip.block(0), 2);  // key 48: an octave below middle C
    EXPECT_EQ(chip.fnumber(0), 690);
    noteOff(9, 36);
    EXPECT_FALSE(chip.keyOn(0));

    // A drum installed after a first miss is found on the next note.
    noteOn(9, 38);
    EXPECT_EQ(driver.activeNoteCount(), 0);
    install(AdLibDriver::kPercussionBank, 38, drum.bytes());
    noteOn(9, 38);
    EXPECT_EQ(driver.activeNoteCount(), 1);
}

TEST_F(AdLibDriverTest, NoteOffReleasesTheVoiceAndVelocityZeroIsANoteOff)
{
    ready(1);
    noteOn(1, 60);
    noteOn(1, 64);
    ASSERT_EQ(chip.keyOnMask(), 0b11);
    noteOff(1, 60);
    EXPECT_EQ(chip.keyOnMask(), 0b10);
    EXPECT_EQ(chip.block(0), 3);  // the key bit goes, the pitch stays
    EXPECT_EQ(chip.fnumber(0), 690);
    noteOn(1, 64, 0);
    EXPECT_EQ(chip.keyOnMask(), 0);
    EXPECT_EQ(driver.activeNoteCount(), 0);
    EXPECT_EQ(driver.voiceOwner(0), AdLibDriver::kNone);
}

TEST_F(AdLibDriverTest, VoicesRotateFromTheLastOneTaken)
{
    ready(1);
    noteOn(1, 60);
    noteOn(1, 62);
    noteOff(1, 60);
    noteOn(1, 64);  // voice 0 is free, but the search starts after voice 1
    EXPECT_EQ(voiceOfKey(64), 2);
}

TEST_F(AdLibDriverTest, SeventeenthNoteIsDropped)
{
    fillVoicesFromProtectedChannel();
    for (int k = 0; k < 7; ++k) noteOn(2, static_cast<uint8_t>(60 + k));
    EXPECT_EQ(driver.activeNoteCount(), 16);
    EXPECT_EQ(chip.keyOnMask(), 0x1FF);
    noteOn(2, 80);  // the 17th
    EXPECT_EQ(driver.activeNoteCount(), 16);
    for (int k = 0; k < 9; ++k) {
        noteOff(1, static_cast<uint8_t>(40 + k));
        EXPECT_EQ(voiceOfKey(80), -1);
    }
    for (int k = 0; k < 7; ++k) noteOff(2, static_cast<uint8_t>(60 + k));
    EXPECT_EQ(chip.keyOnMask(), 0);
    EXPECT_EQ(driver.activeNoteCount(), 0);
}

TEST_F(AdLibDriverTest, AWaitingNoteTakesTheLowestFreedVoice)
{
    fillVoicesFromProtectedChannel();
    noteOn(2, 70);
    EXPECT_EQ(voiceOfKey(70), -1);
    EXPECT_EQ(driver.activeNoteCount(), 10);
    noteOff(1, 46);
    noteOff(1, 44);  // voice 6 went to the waiting note; voice 4 stays free
    EXPECT_EQ(voiceOfKey(70), 6);
    EXPECT_EQ(driver.voiceOwner(6), 2);
    EXPECT_EQ(driver.voiceOwner(4), AdLibDriver::kNone);
}

TEST_F(AdLibDriverTest, ANewChannelStealsTheLastVoiceOfTheBusiestChannel)
{
    ready(1);
    program(2, 0);
    channelDefaults(2);
    program(3, 0);
    channelDefaults(3);
    for (int k = 0; k < 5; ++k) noteOn(1, static_cast<uint8_t>(60 + k));
    for (int k = 0; k < 4; ++k) noteOn(2, static_cast<uint8_t>(70 + k));
    ASSERT_EQ(voiceOfKey(64), 4);
    chip.clearLog();
    noteOn(3, 80);
    // Priorities 0x7FFF - 5 (channel 1) and - 4 (channel 2) against 0x7FFF:
    // the later of channel 1's records gives up its voice.
    EXPECT_EQ(driver.voiceOwner(4), 3);
    const std::vector<uint8_t> b4 = chip.writesTo(0xB4);
    ASSERT_EQ(b4.size(), 2u);
    EXPECT_FALSE(b4[0] & 0x20);  // key off first
    EXPECT_TRUE(b4[1] & 0x20);
    EXPECT_EQ(voiceOfKey(80), 4);
    EXPECT_EQ(voiceOfKey(64), -1);
    EXPECT_EQ(driver.activeNoteCount(), 9);  // the stolen standard note is gone
    for (int v = 0; v < 4; ++v) EXPECT_EQ(driver.voiceOwner(v), 1);
}

TEST_F(AdLibDriverTest, ReassignmentFiveTimesASecondLetsAWaitingNoteSteal)
{
    fillVoicesFromProtectedChannel();
    noteOn(2, 70);
    EXPECT_EQ(voiceOfKey(70), -1);
    controller(1, 112, 0);  // protection off: nothing moves until the next reassignment
    ticks(23);
    EXPECT_EQ(voiceOfKey(70), -1);
    ticks(1);
    EXPECT_GE(voiceOfKey(70), 0);
    EXPECT_EQ(driver.activeNoteCount(), 9);
}

TEST_F(AdLibDriverTest, SustainPedalHoldsNotesUntilItComesUp)
{
    ready(1);
    controller(1, 64, 127);
    noteOn(1, 60);
    noteOn(1, 64);
    noteOff(1, 60);
    noteOff(1, 64);
    EXPECT_EQ(chip.keyOnMask(), 0b11);
    EXPECT_EQ(driver.activeNoteCount(), 2);
    controller(1, 64, 0);
    EXPECT_EQ(chip.keyOnMask(), 0);
    EXPECT_EQ(driver.activeNoteCount(), 0);

    // All notes off under the pedal marks them too; the reset controller lets them go.
    controller(1, 64, 127);
    noteOn(1, 60);
    controller(1, 123, 0);
    EXPECT_EQ(chip.keyOnMask(), 0b100);
    controller(1, 121, 0);
    EXPECT_EQ(chip.keyOnMask(), 0);
}

TEST_F(AdLibDriverTest, ResetControllerRestoresExpressionAndCentresTheBend)
{
    ready(1);
    controller(1, 11, 0);
    driver.midiEvent(0xE1, 0, 0);
    noteOn(1, 60);
    EXPECT_EQ(chip.reg(0x40 + AdLibDriver::carrierOffset(0)), 63);
    EXPECT_EQ(chip.block(0), 2);
    controller(1, 121, 0);
    EXPECT_EQ(chip.reg(0x40 + AdLibDriver::carrierOffset(0)), 0);
    EXPECT_EQ(chip.block(0), 3);
    EXPECT_EQ(chip.fnumber(0), 690);
}

TEST_F(AdLibDriverTest, ProgramChangeFindsTheCachedTimbreOfThePatchBank)
{
    StandardTimbre high;
    high.transpose = 12;
    install(0, 7, StandardTimbre{}.bytes());
    install(3, 7, high.bytes());
    channelDefaults(1);
    controller(1, 114, 3);
    program(1, 7);
    noteOn(1, 60);
    EXPECT_EQ(chip.block(0), 4);  // bank 3's timbre, an octave up

    // A channel whose patch is installed later gets it at install time.
    channelDefaults(2);
    program(2, 9);
    EXPECT_EQ(driver.channelTimbreSlot(2), AdLibDriver::kNone);
    install(0, 9, StandardTimbre{}.bytes());
    EXPECT_EQ(driver.channelTimbreSlot(2), driver.findTimbreSlot(0, 9));
}

TEST_F(AdLibDriverTest, CacheEvictsTheLeastRecentlyUsedUnprotectedTimbre)
{
    ready(3, 0);
    noteOn(3, 60);  // slot 0, last used by this note
    for (int p = 1; p < AdLibDriver::kCacheSlots; ++p) install(0, static_cast<uint8_t>(p), StandardTimbre{}.bytes());
    channelDefaults(2);
    program(2, 1);
    controller(2, 113, 127);  // protects patch 1 (slot 1)
    ASSERT_TRUE(driver.slotFlags(1) & AdLibDriver::kSlotProtected);
    ASSERT_TRUE(chip.keyOn(0));

    // Already cached: nothing changes.
    StandardTimbre other;
    other.transpose = 5;
    install(0, 3, other.bytes());
    EXPECT_EQ(driver.findTimbreSlot(0, 3), 3);

    install(0, 200, StandardTimbre{}.bytes());  // the 193rd
    EXPECT_FALSE(driver.hasTimbre(0, 0));
    EXPECT_EQ(driver.findTimbreSlot(0, 200), 0);
    EXPECT_FALSE(chip.keyOn(0));  // its note is silenced
    EXPECT_EQ(driver.activeNoteCount(), 0);
    EXPECT_EQ(driver.channelTimbreSlot(3), AdLibDriver::kNone);

    install(0, 201, StandardTimbre{}.bytes());  // slot 1 is older but protected
    EXPECT_TRUE(driver.hasTimbre(0, 1));
    EXPECT_FALSE(driver.hasTimbre(0, 2));
    EXPECT_EQ(driver.findTimbreSlot(0, 201), 2);

    controller(2, 113, 0);
    EXPECT_FALSE(driver.slotFlags(1) & AdLibDriver::kSlotProtected);
    install(0, 202, StandardTimbre{}.bytes());
    EXPECT_FALSE(driver.hasTimbre(0, 1));
}

TEST_F(AdLibDriverTest, NothingIsInstalledWhenEverySlotIsProtected)
{
    // Programs go up to 127: the 192 timbres lie in two patch banks.
    auto bankOf = [](int n) { return static_cast<uint8_t>(1 + n / 128); };
    auto patchOf = [](int n) { return static_cast<uint8_t>(n % 128); };
    for (int n = 0; n < AdLibDriver::kCacheSlots; ++n) {
        install(bankOf(n), patchOf(n), StandardTimbre{}.bytes());
        controller(1, 114, bankOf(n));
        program(1, patchOf(n));
        controller(1, 113, 127);
    }
    install(1, 250, StandardTimbre{}.bytes());
    EXPECT_FALSE(driver.hasTimbre(1, 250));
    for (int n = 0; n < AdLibDriver::kCacheSlots; ++n) EXPECT_TRUE(driver.hasTimbre(bankOf(n), patchOf(n))) << n;
    driver.installTimbre(1, 251, nullptr, 0);
    EXPECT_FALSE(driver.hasTimbre(1, 251));
}

TEST_F(AdLibDriverTest, TimbreOfLength25IsNotPlayed)
{
    std::vector<uint8_t> odd = StandardTimbre{}.bytes();
    odd.resize(25, 0);
    odd[0] = 25;
    install(0, 0, odd);
    ASSERT_TRUE(driver.hasTimbre(0, 0));
    channelDefaults(1);
    program(1, 0);
    chip.clearLog();
    noteOn(1, 60);
    EXPECT_TRUE(chip.writes.empty());
    EXPECT_EQ(driver.activeNoteCount(), 0);
}

namespace {

// An extended timbre whose modulator level ramps up by half a step of total
// level per effect step and whose carrier sounds at full level; on release
// the modulator drops to 0 and the carrier ramps down in 4 steps.
ExtendedTimbre rampingTimbre(uint8_t kind)
{
    ExtendedTimbre t;
    t.kind = kind;
    t.duration = 30;
    t.envelope = ExtendedTimbre::Envelope{0xF1F2, 0xE3E4, 0x1516, 0x2728};
    t.effects[1].start = 0;
    t.effects[1].attack = {TimbreCommand::ramp(100, 0x0200), TimbreCommand::jump(0)};
    t.effects[1].release = {TimbreCommand::set(0)};
    t.effects[2].start = 0xFC00;
    t.effects[2].release = {TimbreCommand::set(0x2000), TimbreCommand::ramp(4, 0xF800), TimbreCommand::jump(0)};
    t.effects[3].start = 0x4000;
    t.effects[5].start = 0x1000;
    t.effects[6].start = 0x2000;
    t.effects[7].start = 0x0102;
    return t;
}

}  // namespace

TEST_F(AdLibDriverTest, ExtendedTimbreRampsItsLevelAndRewritesItThirtyTimesASecond)
{
    install(0, 0, rampingTimbre(1).bytes());
    channelDefaults(1);
    program(1, 0);
    noteOn(1, 60);
    const uint16_t modLevel = 0x40 + AdLibDriver::modulatorOffset(0);
    const uint16_t carLevel = 0x40 + AdLibDriver::carrierOffset(0);
    EXPECT_EQ(chip.reg(modLevel), 63);  // level value 0: silent modulator
    EXPECT_EQ(chip.reg(carLevel), 0);
    EXPECT_EQ(chip.reg(0x20 + AdLibDriver::modulatorOffset(0)), 0x21);  // multiplier 1, sustain bit
    EXPECT_EQ(chip.reg(0x20 + AdLibDriver::carrierOffset(0)), 0x22);
    EXPECT_EQ(chip.reg(0x60 + AdLibDriver::carrierOffset(0)), 0xF1);
    EXPECT_EQ(chip.reg(0x80 + AdLibDriver::carrierOffset(0)), 0xF2);
    EXPECT_EQ(chip.reg(0x60 + AdLibDriver::modulatorOffset(0)), 0xE3);
    EXPECT_EQ(chip.reg(0x80 + AdLibDriver::modulatorOffset(0)), 0xE4);
    EXPECT_EQ(chip.reg(0xE0 + AdLibDriver::modulatorOffset(0)), 1);
    EXPECT_EQ(chip.reg(0xE0 + AdLibDriver::carrierOffset(0)), 2);
    EXPECT_TRUE(chip.keyOn(0));

    // One second: 60 effect steps, the level register rewritten on every other one.
    chip.clearLog();
    ticks(120);
    const std::vector<uint8_t> written = chip.writesTo(modLevel);
    ASSERT_EQ(written.size(), 30u);
    for (size_t i = 0; i < written.size(); ++i) EXPECT_EQ(written[i], 63 - static_cast<int>(i)) << i;
}

TEST_F(AdLibDriverTest, ExtendedTimbreReleasesAfterItsDurationAndEndsWhenLevelsFall)
{
    install(0, 0, rampingTimbre(4).bytes());
    channelDefaults(1);
    program(1, 0);
    noteOn(1, 60);
    const uint16_t carEnvelope = 0x60 + AdLibDriver::carrierOffset(0);
    int releaseTick = -1;
    int keyOffTick = -1;
    for (int t = 1; t <= 200 && keyOffTick < 0; ++t) {
        chip.clearLog();
        driver.tick();
        if (releaseTick < 0 && chip.countWritesTo(carEnvelope) > 0) releaseTick = t;
        if (!chip.keyOn(0)) keyOffTick = t;
    }
    // Duration 30: the release phase starts after 31 effect steps (tick 62)
    // and is first written on the next step; the carrier then needs 4 more
    // steps to fall below 0x400.
    EXPECT_EQ(releaseTick, 64);
    EXPECT_EQ(chip.reg(carEnvelope), 0x15);
    EXPECT_EQ(chip.reg(0x80 + AdLibDriver::carrierOffset(0)), 0x16);
    EXPECT_EQ(keyOffTick, 72);
    EXPECT_EQ(driver.activeNoteCount(), 0);
    EXPECT_EQ(driver.voiceOwner(0), AdLibDriver::kNone);
}

TEST_F(AdLibDriverTest, HeldExtendedTimbreWaitsForItsNoteOff)
{
    install(0, 0, rampingTimbre(1).bytes());
    channelDefaults(1);
    program(1, 0);
    noteOn(1, 60);
    ticks(400);
    EXPECT_TRUE(chip.keyOn(0));
    EXPECT_EQ(chip.reg(0x60 + AdLibDriver::carrierOffset(0)), 0xF1);
    noteOff(1, 60);
    ticks(2);  // the release phase begins at the next effect step...
    EXPECT_TRUE(chip.keyOn(0));
    EXPECT_EQ(chip.reg(0x60 + AdLibDriver::carrierOffset(0)), 0xF1);
    ticks(2);  // ...and its lists are read and written on the one after
    EXPECT_EQ(chip.reg(0x60 + AdLibDriver::carrierOffset(0)), 0x15);
    ticks(7);
    EXPECT_TRUE(chip.keyOn(0));
    ticks(1);
    EXPECT_FALSE(chip.keyOn(0));
    EXPECT_EQ(driver.activeNoteCount(), 0);
}

TEST_F(AdLibDriverTest, PitchOfKindTwoFollowsEffectZero)
{
    ExtendedTimbre t;
    t.kind = 2;
    t.duration = 1000;
    t.effects[0].start = 500 << 6;
    t.effects[0].attack = {TimbreCommand::ramp(10, 1 << 6)};
    t.effects[2].start = 0xFC00;
    install(0, 0, t.bytes());
    channelDefaults(1);
    program(1, 0);
    noteOn(1, 60);
    EXPECT_EQ(chip.fnumber(0), 500);
    EXPECT_EQ(chip.block(0), 2);  // from the key-on bits 0x28
    ticks(2);                     // lists read
    ticks(2 * 10);
    EXPECT_EQ(chip.fnumber(0), 510);
    EXPECT_TRUE(chip.keyOn(0));
}

TEST_F(AdLibDriverTest, SetBitsCommandsReachTheirRegisters)
{
    ExtendedTimbre t;
    t.kind = 1;
    t.effects[1].start = 63 << 10;
    t.effects[1].attack = {TimbreCommand::setBits(0x40)};
    t.effects[2].start = 63 << 10;
    t.effects[2].attack = {TimbreCommand::setBits(0x80)};
    t.effects[4].start = 0x6000;  // feedback 3 << 1
    t.effects[4].attack = {TimbreCommand::setBits(0x0100)};
    t.effects[5].attack = {TimbreCommand::setBits(0x80)};
    t.effects[6].attack = {TimbreCommand::setBits(0x10)};
    install(0, 0, t.bytes());
    channelDefaults(1);
    program(1, 0);
    noteOn(1, 60, 1);  // velocity level 82
    const uint8_t mod = AdLibDriver::modulatorOffset(0);
    const uint8_t car = AdLibDriver::carrierOffset(0);
    EXPECT_EQ(chip.reg(0xC0), 0x06);
    EXPECT_EQ(chip.reg(0x40 + mod), 0);        // the modulator is not scaled while the connection is FM
    EXPECT_EQ(chip.reg(0x40 + car), 63 - 40);  // the carrier is
    ticks(2);
    EXPECT_EQ(chip.reg(0xC0), 0x07);
    EXPECT_EQ(chip.reg(0x40 + mod), 0x40 | (63 - 40));  // additive now: both follow the velocity
    EXPECT_EQ(chip.reg(0x40 + car), 0x80 | (63 - 40));
    EXPECT_EQ(chip.reg(0x20 + mod), 0x80);
    EXPECT_EQ(chip.reg(0x20 + car), 0x10);
}

TEST_F(AdLibDriverTest, CommandListReadsStayInsideTheTimbre)
{
    ExtendedTimbre t;
    t.kind = 1;
    t.effects[2].start = 0xFC00;
    t.effects[1].start = 0x8000;
    t.effects[1].attack = {TimbreCommand::jump(0x4000)};   // far past the end
    t.effects[5].start = 0x3000;
    t.effects[5].attack = {TimbreCommand::jump(-300)};     // before the start, wrapping round 16 bits
    t.effects[6].start = 0x2000;
    t.effects[6].attack = {TimbreCommand::jump(0)};        // onto itself: read 10 times, then held
    std::vector<TimbreCommand> longList;
    for (uint16_t i = 1; i <= 11; ++i) longList.push_back(TimbreCommand::set(static_cast<uint16_t>(i << 12)));
    longList.push_back(TimbreCommand::ramp(1, 0x1000));
    t.effects[7].attack = longList;                        // only 10 commands per read
    std::vector<uint8_t> bytes = t.bytes();
    // Effect 0's attack list points far outside the timbre.
    bytes[8] = 0x00;
    bytes[9] = 0x70;
    install(0, 0, bytes);
    channelDefaults(1);
    program(1, 0);
    noteOn(1, 60);
    const uint8_t mod = AdLibDriver::modulatorOffset(0);
    const uint8_t car = AdLibDriver::carrierOffset(0);
    ticks(240);
    EXPECT_TRUE(chip.keyOn(0));
    EXPECT_EQ(chip.reg(0x40 + mod), 63 - 32);  // held at the start value
    EXPECT_EQ(chip.reg(0x20 + mod), 0x23);
    EXPECT_EQ(chip.reg(0x20 + car), 0x22);
    EXPECT_EQ(chip.reg(0xE0 + car), 0x00);  // 10 << 12: the 10th setting, never the ramp
    EXPECT_EQ(chip.reg(0xE0 + mod), 0xA0);
}

TEST_F(AdLibDriverTest, TimbresShorterThanTheirHeaderOrTheirLengthWordStillPlay)
{
    // A length word larger than the bytes at hand: only those are copied.
    const std::vector<uint8_t> stub = {0x00, 0x10, 0x00, 0x01, 0x05};
    driver.installTimbre(0, 0, stub.data(), stub.size());
    // A timbre shorter than its own header: the rest reads as zeros.
    const std::vector<uint8_t> tiny = {0x06, 0x00, 0x00, 0x04, 0x02, 0x00};
    driver.installTimbre(0, 1, tiny.data(), tiny.size());
    ASSERT_TRUE(driver.hasTimbre(0, 0));
    ASSERT_TRUE(driver.hasTimbre(0, 1));
    channelDefaults(1);
    for (uint8_t patch : {0, 1}) {
        program(1, patch);
        noteOn(1, 60);
        EXPECT_TRUE(chip.keyOn(patch));
        EXPECT_EQ(chip.block(patch), 3);
        EXPECT_EQ(chip.fnumber(patch), 690);
    }
    ticks(600);
    noteOff(1, 60);
    ticks(600);
    EXPECT_LE(driver.activeNoteCount(), 2);
}

TEST(AdLibDriverThroughEmulator, StandardTimbreNotesSoundAtTheirPitch)
{
    struct Row {
        uint8_t key;
        double hertz;  // F-number and block of the table, at the chip's rate
    };
    const Row rows[] = {{69, 580 * 49716.0 * 16 / 1048576}, {60, 690 * 49716.0 * 8 / 1048576}, {81, 580 * 49716.0 * 32 / 1048576}};
    for (const Row& row : rows) {
        SCOPED_TRACE(::testing::Message() << "key " << int(row.key));
        auto chip = std::make_unique<Opl3Emulator>();
        chip->reset(44100);
        AdLibDriver driver;
        driver.reset([&chip](uint16_t reg, uint8_t value) { chip->writeRegister(reg, value); });
        const std::vector<uint8_t> timbre = StandardTimbre{}.bytes();  // a plain sine on the carrier
        driver.installTimbre(0, 0, timbre.data(), timbre.size());
        driver.midiEvent(0xB1, 7, 127);
        driver.midiEvent(0xB1, 11, 127);
        driver.midiEvent(0xE1, 0, 64);
        driver.midiEvent(0xC1, 0, 0);
        driver.midiEvent(0x91, row.key, 127);

        std::vector<int16_t> frames(2 * 44100);
        chip->generate(frames.data(), 44100);
        const vftest::AudioView left = vftest::viewOf(frames, 2, 0);
        // The resampler's whole-number step runs the chip 0.033% fast.
        EXPECT_NEAR(vftest::zeroCrossingFrequency(left, 44100) / row.hertz, 1.0, 0.001);
        EXPECT_GT(vftest::peak(left), 3000);
        EXPECT_NEAR(vftest::rms(left), vftest::peak(left) / std::sqrt(2.0), vftest::peak(left) * 0.05);

        driver.midiEvent(0x81, row.key, 0);
        chip->generate(frames.data(), 44100);
        const vftest::AudioView tail{frames.data() + 2 * 22050, 22050, 2, 0};
        EXPECT_LT(vftest::peak(tail), 50) << "released notes fade out";
    }
}
