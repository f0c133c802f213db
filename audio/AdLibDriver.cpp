/*
 * Drives a two-operator FM chip from MIDI channel messages. midiEvent dispatches to note and
 * controller handlers, which fill one of 16 note records from a cached timbre and bind the record
 * to one of 9 voices, stealing by priority when none is free. writeVoice turns a record's dirty
 * flags into register writes through the writer given to reset. tick, called at the sequencer
 * rate, steps the effect lists of non-standard timbres and periodically re-runs voice stealing.
 * All of these share the cache arrays, records, channels and voice owners; until reset receives a
 * writer, register writes are dropped, and a note sounds only if its timbre was installed first.
 */
#include "audio/AdLibDriver.h"

#include <algorithm>
#include <cstring>

namespace {

// Key-on bit of a voice's 0xB0 register; releaseVoice clears it from keyOnBits to silence a voice.
constexpr uint8_t kKeyOn = 0x20;

// Operator slots of each voice, and each slot's register offset.
constexpr uint8_t kModulatorSlot[9] = {0, 1, 2, 6, 7, 8, 12, 13, 14};
constexpr uint8_t kCarrierSlot[9] = {3, 4, 5, 9, 10, 11, 15, 16, 17};
// Offsets 6, 7, 14 and 15 are skipped, so every voice's carrier offset is its modulator offset
// plus 3, e.g. voice 3 uses 8 and 11.
constexpr uint8_t kSlotOffset[18] = {0, 1, 2, 3, 4, 5, 8, 9, 10, 11, 12, 13, 16, 17, 18, 19, 20, 21};

// Effects are stepped in this order, so that frequency and connection settle
// before the levels that may depend on them.
constexpr int kEffectOrder[8] = {0, 4, 5, 6, 1, 2, 7, 3};

// At most this many commands of a list are read at a time, so that a list of
// jumps and settings without a ramp cannot keep the driver reading.
constexpr int kCommandsPerRead = 10;

// Where an extended timbre's header fields lie.
constexpr size_t kKindOffset = 3;
constexpr size_t kDurationOffset = 4;
// Effect k's entry is 6 bytes at 6 + 6k: its starting value, its attack list position and its
// release list position, so the eight entries end at byte 54, where the attack envelope words
// start.
constexpr size_t kFirstEffectOffset = 6;
constexpr size_t kAttackEnvelopeOffset = 54;
// Each envelope is two words, carrier first then modulator, with attack/decay in the high byte and
// sustain/release in the low byte.
constexpr size_t kReleaseEnvelopeOffset = 58;
// A first attack list starting right after the effect table means the
// envelope words are absent.
constexpr uint16_t kListsWithoutEnvelope = 52;

// Cached copies are zero-padded to at least this size, so the direct reads of bytes 0 to 13 in
// noteOn, setupStandard and setupExtended stay inside the vector even for a short or truncated
// timbre.
constexpr size_t kMinimumCachedSize = 64;
// A timbre whose length word is 14 is read as fixed register bytes by setupStandard; any other
// length except 25 is treated as extended.
constexpr uint16_t kStandardLength = 14;
constexpr uint16_t kUnplayedLength = 25;
// Largest 16-bit countdown; used for standard notes, kind-1 notes awaiting note-off and effects
// whose list has ended.
constexpr uint16_t kHold = 0xFFFF;

// Start values written by reset: timers masked and waveform select enabled, multiplier 1, full
// attenuation 0x3F, 0xFF attack/decay, 0x0F sustain/release and 0xC0 in 0xBD; every other
// register, including the key-on bits in 0xB0 to 0xB8, becomes 0.
uint8_t resetValue(int reg)
{
    if (reg == 0x01) return 0x20;
    if (reg == 0x04) return 0x60;
    if (reg >= 0x20 && reg <= 0x35) return 0x01;
    if (reg >= 0x40 && reg <= 0x55) return 0x3F;
    if (reg >= 0x60 && reg <= 0x75) return 0xFF;
    if (reg >= 0x80 && reg <= 0x95) return 0x0F;
    if (reg == 0xBD) return 0xC0;
    return 0;
}

// Little-endian word at offset; a word that would run past the end reads as 0, so absent header
// fields and list entries look like zeros rather than out-of-range reads. Example: bytes 0x34,
// 0x12 give 0x1234.
uint16_t readWord(const std::vector<uint8_t>& bytes, size_t offset)
{
    if (offset + 2 > bytes.size()) return 0;
    return static_cast<uint16_t>(bytes[offset] | (bytes[offset + 1] << 8));
}

}  // namespace

const int16_t AdLibDriver::kFrequencyTable[12][16] = {
    {690, 692, 695, 697, 700, 702, 705, 707, 710, 713, 715, 718, 720, 723, 726, 728},
    {731, 733, 736, 739, 741, 744, 747, 749, 752, 755, 758, 760, 763, 766, 769, 771},
    {774, 777, 780, 783, 785, 788, 791, 794, 797, 800, 803, 806, 809, 811, 814, 817},
    {820, 823, 826, 829, 832, 835, 838, 841, 844, 847, 850, 854, 857, 860, 863, 866},
    {869, 872, 875, 879, 882, 885, 888, 891, 895, 898, 901, 904, 908, 911, 914, 917},
    {921, 924, 927, 931, 934, 937, 941, 944, 948, 951, 955, 958, 961, 965, 968, 972},
    {975, 979, 983, 986, 990, 993, 997, 1000, 1004, 1008, 1011, 1015, 1019, 1022, -511, -509},
    {-507, -505, -504, -502, -500, -498, -496, -494, -492, -490, -488, -486, -484, -482, -480, -479},
    {-477, -475, -473, -471, -469, -467, -465, -463, -460, -458, -456, -454, -452, -450, -448, -446},
    {-444, -442, -440, -438, -436, -433, -431, -429, -427, -425, -423, -420, -418, -416, -414, -412},
    {-409, -407, -405, -403, -401, -398, -396, -394, -391, -389, -387, -385, -382, -380, -378, -375},
    {-373, -371, -368, -366, -363, -361, -359, -356, -354, -351, -349, -347, -344, -342, -339, -337},
};

// Voice must be 0 to 8; e.g. voice 4 maps to slot 7 and offset 9.
uint8_t AdLibDriver::modulatorOffset(int voice)
{
    return kSlotOffset[kModulatorSlot[voice]];
}

// Same lookup for the carrier: voice 4 maps to slot 10 and offset 12.
uint8_t AdLibDriver::carrierOffset(int voice)
{
    return kSlotOffset[kCarrierSlot[voice]];
}

// reset with no writer clears all state; its register writes are dropped until reset is called
// again with a writer.
AdLibDriver::AdLibDriver()
{
    reset(nullptr);
}

void AdLibDriver::write(uint16_t reg, uint8_t value) const
{
    if (writer) writer(reg, value);
}

// The writer is stored first so that the closing register sweep reaches the new chip. Channels
// come back with volume and expression 0, so level scaling gives the carrier full attenuation
// until controllers 7 and 11 arrive.
void AdLibDriver::reset(RegisterWriter newWriter)
{
    writer = std::move(newWriter);
    cacheBank.fill(0);
    cachePatch.fill(0);
    cacheFlags.fill(0);
    cacheLastUse.fill(0);
    for (auto& bytes : cacheBytes) bytes.clear();
    useCounter = 0;
    records.fill(NoteRecord{});
    channels.fill(Channel{});
    for (Channel& channel : channels) channel.program = kNone;
    percussionSlots.fill(kNone);
    voiceOwner_.fill(kNone);
    // -1 so that the first note's round-robin search starts at voice 0.
    rotatingVoice = -1;
    effectPhase = 0;
    reassignPhase = 0;
    levelToggle = 0;
    for (int reg = 0x01; reg <= 0xF5; ++reg) write(static_cast<uint16_t>(reg), resetValue(reg));
}

// Counts sounding and releasing records, whether or not they currently hold a voice.
int AdLibDriver::activeNoteCount() const
{
    return static_cast<int>(std::count_if(records.begin(), records.end(), [](const NoteRecord& r) { return r.state != kFree; }));
}

// Linear search over all 192 slots; -1 when the pair is not cached.
int AdLibDriver::findTimbreSlot(uint8_t bank, uint8_t patch) const
{
    for (int slot = 0; slot < kCacheSlots; ++slot)
        if ((cacheFlags[slot] & kSlotValid) && cacheBank[slot] == bank && cachePatch[slot] == patch) return slot;
    return -1;
}

void AdLibDriver::installTimbre(uint8_t bank, uint8_t patch, const uint8_t* bytes, size_t available)
{
    // A pair already cached keeps its bytes even if the new ones differ.
    if (findTimbreSlot(bank, patch) >= 0) return;
    // Fewer than 2 bytes cannot hold the length word.
    if (!bytes || available < 2) return;

    int slot = -1;
    // First take the lowest-numbered empty slot.
    for (int s = 0; s < kCacheSlots && slot < 0; ++s)
        if (!(cacheFlags[s] & kSlotValid)) slot = s;
    // Otherwise evict the least recently used unprotected slot, the lowest-numbered one on a tie;
    // when every slot is protected the timbre is not installed.
    if (slot < 0) {
        for (int s = 0; s < kCacheSlots; ++s) {
            if (cacheFlags[s] & kSlotProtected) continue;
            if (slot < 0 || cacheLastUse[s] < cacheLastUse[slot]) slot = s;
        }
        if (slot < 0) return;
        evictSlot(slot);
    }

    const size_t length = static_cast<size_t>(bytes[0] | (bytes[1] << 8));
    std::vector<uint8_t>& cached = cacheBytes[slot];
    // Example: length 14 with 14 bytes available gives a 64-byte vector whose first 14 bytes are
    // copied and the rest zero; if fewer bytes are available than the length claims, the remainder
    // stays zero too.
    cached.assign(std::max(length, kMinimumCachedSize), 0);
    std::memcpy(cached.data(), bytes, std::min(length, available));
    cacheBank[slot] = bank;
    cachePatch[slot] = patch;
    cacheFlags[slot] = kSlotValid;
    // Stamp for the LRU choice; noteOn stamps again on each use.
    cacheLastUse[slot] = ++useCounter;

    // Channels that chose this bank and program before it was installed get the slot now, so their
    // next note-on sounds. Percussion keys are resolved lazily in percussionSlot instead.
    for (Channel& channel : channels)
        if (channel.patchBank == bank && channel.program == patch) channel.timbreSlot = static_cast<uint8_t>(slot);
}

// Silences every live note using the slot, including those of kinds that releaseVoice would leave
// alive, then unbinds channels and percussion keys, so later note-ons are dropped until the timbre
// is resolved again.
void AdLibDriver::evictSlot(int slot)
{
    for (NoteRecord& record : records) {
        if (record.state == kFree || record.timbreSlot != slot) continue;
        releaseVoice(record);
        record.state = kFree;
    }
    for (Channel& channel : channels)
        if (channel.timbreSlot == slot) channel.timbreSlot = kNone;
    for (uint8_t& percussion : percussionSlots)
        if (percussion == slot) percussion = kNone;
    cacheFlags[slot] = 0;
    cacheBank[slot] = 0;
    cachePatch[slot] = 0;
    cacheLastUse[slot] = 0;
    cacheBytes[slot].clear();
}

void AdLibDriver::midiEvent(uint8_t status, uint8_t data1, uint8_t data2)
{
    // MIDI data bytes carry 7 bits; bytes from a damaged stream are brought
    // back into that range so that keys index the percussion table and bends
    // stay within the pitch arithmetic.
    data1 &= 0x7F;
    data2 &= 0x7F;
    const uint8_t channel = status & 0x0F;
    switch (status & 0xF0) {
    case 0x80:
        noteOff(channel, data1);
        break;
    case 0x90:
        // Note-ons sound only on channels 1 to 9; a velocity of 0 acts as a note-off, as in MIDI.
        if (channel < 1 || channel > 9) break;
        if (data2 == 0)
            noteOff(channel, data1);
        else
            noteOn(channel, data1, data2);
        break;
    case 0xB0:
        controlChange(channel, data1, data2);
        break;
    // Program change resolves the slot now; if the timbre is not cached the channel gets kNone and
    // its note-ons are dropped until installTimbre supplies it. Notes already sounding keep their
    // timbre.
    case 0xC0: {
        Channel& ch = channels[channel];
        ch.program = data1;
        const int slot = findTimbreSlot(ch.patchBank, data1);
        ch.timbreSlot = slot < 0 ? kNone : static_cast<uint8_t>(slot);
        break;
    }
    // Pitch bend carries 14 bits, LSB first; the channel's notes get their frequency rewritten at
    // once.
    case 0xE0:
        channels[channel].bendLsb = data1;
        channels[channel].bendMsb = data2;
        markChannel(channel, kDirtyFrequency);
        break;
    default:
        break;
    }
}

// Records without a voice keep the flags; writeVoice returns early for them, and giveVoice
// rewrites everything anyway.
void AdLibDriver::markChannel(uint8_t channel, uint8_t flags)
{
    for (NoteRecord& record : records) {
        if (record.state == kFree || record.channel != channel) continue;
        record.dirty |= flags;
        writeVoice(record);
    }
}

void AdLibDriver::controlChange(uint8_t channel, uint8_t controller, uint8_t value)
{
    Channel& ch = channels[channel];
    switch (controller) {
    // Modulation of 64 or more sets the vibrato bit on both operators.
    case 1:
        ch.modulation = value;
        markChannel(channel, kDirtyMultiplier);
        break;
    case 7:
        ch.volume = value;
        markChannel(channel, kDirtyLevel);
        break;
    case 10:
        ch.pan = value;
        markChannel(channel, kDirtyLevel);
        break;
    case 11:
        ch.expression = value;
        markChannel(channel, kDirtyLevel);
        break;
    // sustain is stored before the loop so that noteOffRecord sees the pedal up and really ends
    // held notes instead of holding them again. Held notes that are already releasing only lose
    // the flag.
    case 64:
        ch.sustain = value;
        if (value < 64) {
            for (NoteRecord& record : records) {
                if (record.state == kFree || record.channel != channel || !record.held) continue;
                record.held = false;
                if (record.state == kSounding) noteOffRecord(record);
            }
        }
        break;
    // At 64 or more the channel's notes get priority 0xFFFF in reassignVoices, so only other notes
    // of priority 0xFFFF can steal their voices.
    case 112:
        ch.voiceProtect = value;
        break;
    // Protects or unprotects the channel's current timbre slot against eviction; ignored while the
    // channel has no slot.
    case 113:
        if (ch.timbreSlot != kNone) {
            if (value >= 64)
                cacheFlags[ch.timbreSlot] |= kSlotProtected;
            else
                cacheFlags[ch.timbreSlot] &= static_cast<uint8_t>(~kSlotProtected);
        }
        break;
    // Affects only later program changes and installTimbre matching; the current slot stays.
    case 114:
        ch.patchBank = value;
        break;
    // Resets controllers: pedal up (releasing held notes), no modulation, full expression and a
    // centred bend of 8192; volume, pan, bank and program are kept.
    case 121:
        controlChange(channel, 64, 0);
        ch.modulation = 0;
        ch.expression = 127;
        ch.bendLsb = 0;
        ch.bendMsb = 64;
        markChannel(channel, kDirtyMultiplier | kDirtyLevel | kDirtyFrequency);
        break;
    // Ends sounding notes through noteOffRecord, so a pressed pedal still holds them.
    case 123:
        for (NoteRecord& record : records)
            if (record.state == kSounding && record.channel == channel) noteOffRecord(record);
        break;
    default:
        break;
    }
}

// Percussion timbre lookup, cached per key; a miss stays kNone and is looked up again on the next
// note, so a timbre installed later is found.
uint8_t AdLibDriver::percussionSlot(uint8_t key)
{
    if (key >= percussionSlots.size()) return kNone;
    if (percussionSlots[key] == kNone) {
        const int slot = findTimbreSlot(kPercussionBank, key);
        percussionSlots[key] = slot < 0 ? kNone : static_cast<uint8_t>(slot);
    }
    return percussionSlots[key];
}

void AdLibDriver::noteOn(uint8_t channel, uint8_t key, uint8_t velocity)
{
    const bool percussion = channel == kPercussionChannel;
    const uint8_t slot = percussion ? percussionSlot(key) : channels[channel].timbreSlot;
    if (slot == kNone) return;
    // Using a timbre refreshes its LRU stamp even when the note is then dropped.
    cacheLastUse[slot] = ++useCounter;

    const std::vector<uint8_t>& timbre = cacheBytes[slot];
    const uint16_t length = readWord(timbre, 0);
    // Timbres of length 25 are of a layout this driver does not play: their
    // notes are dropped rather than sounding with whatever registers the
    // record's previous note left behind.
    if (length == kUnplayedLength) return;

    // With all 16 records busy, the note is dropped.
    auto free = std::find_if(records.begin(), records.end(), [](const NoteRecord& r) { return r.state == kFree; });
    if (free == records.end()) return;
    NoteRecord& record = *free;
    record.channel = channel;
    record.key = key;
    // On the percussion channel, byte 2 of the timbre is the pitch to play and the key only
    // selects the timbre; for melodic timbres, byte 2 is a signed transpose.
    record.pitchKey = percussion ? timbre[2] : key;
    record.transpose = percussion ? 0 : static_cast<int8_t>(timbre[2]);
    record.velocityLevel = velocityLevel(velocity);
    record.timbreSlot = slot;
    record.state = kSounding;
    record.held = false;

    if (length == kStandardLength)
        setupStandard(record, timbre.data());
    else
        setupExtended(record);

    // Round robin starts from the voice after the last one given, so after voice 8 the search
    // wraps to 0. When all 9 voices are owned, the record waits without one and reassignVoices may
    // steal a voice for it.
    for (int tries = 0; tries < kVoices; ++tries) {
        rotatingVoice = static_cast<int16_t>((rotatingVoice + 1) % kVoices);
        if (voiceOwner_[rotatingVoice] == kNone) {
            giveVoice(record, static_cast<uint8_t>(rotatingVoice));
            return;
        }
    }
    reassignVoices();
}

// Maps the 14 fixed bytes onto the record: bytes 3 and 9 are the modulator and carrier 0x20
// values, 4 and 10 the 0x40 values, 5, 6, 11 and 12 the envelopes, 7 and 13 the waveforms, and 8
// the feedback/connection byte.
void AdLibDriver::setupStandard(NoteRecord& record, const uint8_t* t)
{
    record.kind = 0;
    record.keyOnBits = kKeyOn;
    // tick skips kind 0 records, so this countdown is never stepped; the note ends at note-off.
    record.releaseCountdown = kHold;
    // Base priority used by reassignVoices.
    record.effects[3].value = 0x7FFF;
    record.connection = t[8] & 1;
    // Shifted so that writeVoice's >> 12 and & 0x0E recover feedback bits 1 to 3 of byte 8: 0x0B
    // becomes 0xB000, then 0x0A, which is ORed with connection 1.
    record.effects[4].value = static_cast<uint16_t>(t[8] << 12);
    record.modulatorKeyScale = t[4] & 0xC0;
    // The level lives in the top 6 bits of a 16-bit value (63 - total level),
    // as the ramps of extended timbres keep it.
    record.effects[1].value = static_cast<uint16_t>(static_cast<uint8_t>(~t[4]) << 10);
    record.carrierKeyScale = t[10] & 0xC0;
    // Example: byte 0x10 (total level 16) gives ~0x10 = 0xEF, shifted and truncated to 0xBC00,
    // which writeVoice turns back into 47 = 63 - 16; the key-scale bits fall off the top.
    record.effects[2].value = static_cast<uint16_t>(static_cast<uint8_t>(~t[10]) << 10);
    record.modulatorCharacter = t[3] & 0xF0;
    record.carrierCharacter = t[9] & 0xF0;
    // Multiplier nibbles are kept in the top 4 bits, so that ramps and writeVoice treat them like
    // the other effects.
    record.effects[5].value = static_cast<uint16_t>(t[3] << 12);
    record.effects[6].value = static_cast<uint16_t>(t[9] << 12);
    record.modulatorAttackDecay = t[5];
    record.modulatorSustainRelease = t[6];
    record.carrierAttackDecay = t[11];
    record.carrierSustainRelease = t[12];
    // Modulator waveform in the high byte, carrier waveform in the low byte.
    record.effects[7].value = static_cast<uint16_t>(t[7] << 8 | t[13]);
    // The carrier is always heard and follows volume and velocity; the
    // modulator only when it is heard too (additive connection).
    record.scaledOperators = static_cast<uint8_t>((t[8] & 1) | 2);
    record.dirty = kDirtyAll;
}

// Runs at note-on, while the record is sounding, to load attack values and lists. tick runs it
// again when the note starts releasing; by then the state is already kReleasing, so it loads the
// release envelope and release lists and keeps the current values.
void AdLibDriver::setupExtended(NoteRecord& record)
{
    const std::vector<uint8_t>& timbre = cacheBytes[record.timbreSlot];
    const bool attack = record.state == kSounding;
    record.kind = timbre[kKindOffset];
    // 0x28 adds block 2 in bits 2 to 4, which kind 2 uses for its raw frequency.
    record.keyOnBits = record.kind == 1 ? 0x20 : 0x28;
    record.connection = 0;
    record.modulatorKeyScale = 0;
    record.carrierKeyScale = 0;
    record.modulatorCharacter = 0x20;
    record.carrierCharacter = 0x20;
    if (readWord(timbre, kFirstEffectOffset + 2) == kListsWithoutEnvelope) {
        record.carrierAttackDecay = record.modulatorAttackDecay = 0xFF;
        record.carrierSustainRelease = record.modulatorSustainRelease = 0x0F;
    } else {
        const size_t at = attack ? kAttackEnvelopeOffset : kReleaseEnvelopeOffset;
        const uint16_t carrier = readWord(timbre, at);
        const uint16_t modulator = readWord(timbre, at + 2);
        record.carrierAttackDecay = static_cast<uint8_t>(carrier >> 8);
        record.carrierSustainRelease = static_cast<uint8_t>(carrier);
        record.modulatorAttackDecay = static_cast<uint8_t>(modulator >> 8);
        record.modulatorSustainRelease = static_cast<uint8_t>(modulator);
    }
    if (attack) {
        // Duration d becomes d + 1 because tick decrements before testing, so duration 0 releases
        // on the first effect step. Kind 1 waits for note-off, which sets the countdown to 1.
        record.releaseCountdown = record.kind == 1 ? kHold : static_cast<uint16_t>(readWord(timbre, kDurationOffset) + 1);
        // Extended timbres shape their own modulator through the effects:
        // like a standard timbre, the carrier follows volume and velocity, and
        // the modulator too while the connection is additive.
        record.scaledOperators = 2;
    }
    for (int k = 0; k < kEffects; ++k) {
        Effect& effect = record.effects[k];
        const size_t at = kFirstEffectOffset + 6 * static_cast<size_t>(k);
        if (attack) {
            effect.value = readWord(timbre, at);
            effect.listPosition = readWord(timbre, at + 2);
        } else {
            effect.listPosition = readWord(timbre, at + 4);
        }
        // Countdown 1 makes the next effect step read the list at once; increment 0 stops any ramp
        // left over from the attack.
        effect.countdown = 1;
        effect.increment = 0;
    }
    record.dirty = kDirtyAll;
}

// Counting the voice against the channel lowers the priority of all the channel's notes in
// reassignVoices.
void AdLibDriver::giveVoice(NoteRecord& record, uint8_t voice)
{
    record.voice = voice;
    ++channels[record.channel].voicesInUse;
    voiceOwner_[voice] = record.channel;
    record.dirty = kDirtyAll;
    writeVoice(record);
}

// Keys the voice off through a frequency write before freeing it. Only kinds 0 and 3 become free
// here; other kinds keep their state without a voice and so count as waiting in reassignVoices.
void AdLibDriver::releaseVoice(NoteRecord& record)
{
    if (record.voice != kNone) {
        record.keyOnBits &= static_cast<uint8_t>(~kKeyOn);
        record.dirty |= kDirtyFrequency;
        writeVoice(record);
        Channel& channel = channels[record.channel];
        if (channel.voicesInUse > 0) --channel.voicesInUse;
        voiceOwner_[record.voice] = kNone;
        record.voice = kNone;
    }
    if (record.kind == 0 || record.kind == 3) record.state = kFree;
}

// Ends every sounding record with this channel and key, so repeated note-ons of one key all stop;
// releasing records are left alone.
void AdLibDriver::noteOff(uint8_t channel, uint8_t key)
{
    for (NoteRecord& record : records)
        if (record.state == kSounding && record.channel == channel && record.key == key) noteOffRecord(record);
}

void AdLibDriver::noteOffRecord(NoteRecord& record)
{
    if (channels[record.channel].sustain >= 64) {
        record.held = true;
        return;
    }
    // Kinds 0 and 3 stop at once and pass their voice on; other kinds release on the next effect
    // step through their release lists.
    if (record.kind == 0 || record.kind == 3) {
        releaseVoice(record);
        record.state = kFree;
        assignWaiting();
    } else {
        record.releaseCountdown = 1;
    }
}

// Only the first voiceless live record, in record order, is offered a free voice; the stealing
// pass then handles the rest.
void AdLibDriver::assignWaiting()
{
    for (NoteRecord& record : records) {
        if (record.state == kFree || record.voice != kNone) continue;
        for (uint8_t voice = 0; voice < kVoices; ++voice) {
            if (voiceOwner_[voice] == kNone) {
                giveVoice(record, voice);
                break;
            }
        }
        break;
    }
    reassignVoices();
}

// Priority is the timbre's effect 3 value (0x7FFF for standard timbres) minus the voices the
// channel already uses, or 0xFFFF on a protected channel. Example: a standard timbre on a channel
// using 3 voices gives 32764.
void AdLibDriver::reassignVoices()
{
    int active = 0;
    for (NoteRecord& record : records) {
        if (record.state == kFree) continue;
        ++active;
        const Channel& channel = channels[record.channel];
        const int p = channel.voiceProtect >= 64 ? 0xFFFF : record.effects[3].value;
        record.priority = static_cast<uint16_t>(std::max(0, p - channel.voicesInUse));
    }
    // Each round moves one voice from the lowest-priority voiced record to the highest-priority
    // waiting one, even at equal priority, with later records winning ties on both sides; waiting
    // records of priority 0 never steal. Priorities are not recomputed between rounds, and the
    // round count caps the work.
    for (int round = 0; round < active; ++round) {
        NoteRecord* waiting = nullptr;
        NoteRecord* victim = nullptr;
        for (NoteRecord& record : records) {
            if (record.state == kFree) continue;
            if (record.voice == kNone) {
                if (!waiting || record.priority >= waiting->priority) waiting = &record;
            } else if (!victim || record.priority <= victim->priority) {
                victim = &record;
            }
        }
        if (!waiting || !victim || waiting->priority == 0 || waiting->priority < victim->priority) break;
        const uint8_t voice = victim->voice;
        releaseVoice(*victim);
        giveVoice(*waiting, voice);
    }
}

// Clears each dirty flag before writing its registers; frequency comes last because its 0xB0 write
// carries key-on.
void AdLibDriver::writeVoice(NoteRecord& record)
{
    if (record.voice == kNone) return;
    const uint8_t v = record.voice;
    const uint8_t mod = modulatorOffset(v);
    const uint8_t car = carrierOffset(v);
    const Channel& channel = channels[record.channel];

    if (record.dirty & kDirtyMultiplier) {
        record.dirty &= static_cast<uint8_t>(~kDirtyMultiplier);
        const uint8_t vibrato = channel.modulation >= 64 ? 0x40 : 0;
        write(0x20 + mod, static_cast<uint8_t>((record.effects[5].value >> 12) | record.modulatorCharacter | vibrato));
        write(0x20 + car, static_cast<uint8_t>((record.effects[6].value >> 12) | record.carrierCharacter | vibrato));
    }
    if (record.dirty & kDirtyLevel) {
        record.dirty &= static_cast<uint8_t>(~kDirtyLevel);
        // Example: volume and expression 127 give 126, bumped to 127; velocity 64 gives level 106,
        // so the scale is 105 + 1 = 106, and a level of 47 becomes 47 * 106 / 127 = 39, written as
        // attenuation 24. A zero volume or expression gives scale 0 and full attenuation.
        int scale = (channel.expression * channel.volume) >> 7;
        if (scale) ++scale;
        scale = (scale * record.velocityLevel) >> 7;
        if (scale) ++scale;
        int modulatorLevel = record.effects[1].value >> 10;
        if (record.scaledOperators & 1) modulatorLevel = modulatorLevel * scale / 127;
        int carrierLevel = record.effects[2].value >> 10;
        if (record.scaledOperators & 2) carrierLevel = carrierLevel * scale / 127;
        write(0x40 + mod, static_cast<uint8_t>((63 - modulatorLevel) | record.modulatorKeyScale));
        write(0x40 + car, static_cast<uint8_t>((63 - carrierLevel) | record.carrierKeyScale));
    }
    if (record.dirty & kDirtyEnvelope) {
        record.dirty &= static_cast<uint8_t>(~kDirtyEnvelope);
        write(0x60 + mod, record.modulatorAttackDecay);
        write(0x60 + car, record.carrierAttackDecay);
        write(0x80 + mod, record.modulatorSustainRelease);
        write(0x80 + car, record.carrierSustainRelease);
    }
    if (record.dirty & kDirtyWaveform) {
        record.dirty &= static_cast<uint8_t>(~kDirtyWaveform);
        write(0xE0 + car, static_cast<uint8_t>(record.effects[7].value));
        write(0xE0 + mod, static_cast<uint8_t>(record.effects[7].value >> 8));
    }
    if (record.dirty & kDirtyConnection) {
        record.dirty &= static_cast<uint8_t>(~kDirtyConnection);
        // Feedback comes from effect 4's top bits (bits 13 to 15 become bits 1 to 3), plus the
        // connection bit.
        write(0xC0 + v, static_cast<uint8_t>(((record.effects[4].value >> 12) & 0x0E) | record.connection));
    }
    if (record.dirty & kDirtyFrequency) {
        record.dirty &= static_cast<uint8_t>(~kDirtyFrequency);
        writeFrequency(record);
    }
}

// Kind 2 plays effect 0 as a raw 10-bit F-number, with the block taken from keyOnBits. Other kinds
// compute the note's pitch, or only rewrite the last 0xB0 value with key-on cleared when keyed
// off.
void AdLibDriver::writeFrequency(NoteRecord& record)
{
    const uint8_t v = record.voice;
    int fnumber = 0;
    int block = 0;
    if (record.kind == 2) {
        fnumber = record.effects[0].value >> 6;
        block = (record.keyOnBits >> 2) & 7;
    } else if (!(record.keyOnBits & kKeyOn)) {
        write(0xB0 + v, static_cast<uint8_t>(record.lastB0 & ~kKeyOn));
        return;
    } else {
        const Channel& channel = channels[record.channel];
        // Folded by octaves into 0 to 95 semitones.
        int semitones = record.pitchKey + record.transpose - 12;
        while (semitones < 0) semitones += 12;
        while (semitones > 95) semitones -= 12;
        // 1/256 semitone; a full bend either way is 12 semitones.
        const int bend = (((channel.bendMsb << 7) | channel.bendLsb) - 8192) >> 5;
        // Example: key 60, no transpose and a centred bend give 48 semitones and pitch (12288 + 8)
        // >> 4 = 768, so semitone 48, octave 4 and entry 690, hence block 3 and F-number 690.
        int pitch = (semitones * 256 + bend * 12 + 8) >> 4;  // 1/16 semitone
        while (pitch < 0) pitch += 192;
        while (pitch > 1535) pitch -= 192;
        const int semitone = pitch >> 4;
        const int octave = semitone / 12;
        const int entry = kFrequencyTable[semitone % 12][pitch & 15];
        // Octave 0 has no lower block, so the F-number is halved instead.
        if (entry >= 0) {
            block = octave == 0 ? 0 : octave - 1;
            fnumber = octave == 0 ? entry / 2 : entry;
        } else {
            block = octave;
            // Negative entries keep their F-number in the low 10 bits: -511 gives 513.
            fnumber = entry & 0x3FF;
        }
    }
    const uint8_t b0 = static_cast<uint8_t>((block << 2 | fnumber >> 8) | record.keyOnBits);
    write(0xA0 + v, static_cast<uint8_t>(fnumber & 0xFF));
    write(0xB0 + v, b0);
    // Kept so that a later key-off rewrites the same block and F-number without key-on.
    record.lastB0 = b0;
}

// effectPhase gains 60 per call and fires at 120, i.e. on every second call; reassignPhase gains
// 5, firing on every 24th call.
void AdLibDriver::tick()
{
    effectPhase = static_cast<int16_t>(effectPhase + 60);
    if (effectPhase >= 120) {
        effectPhase = static_cast<int16_t>(effectPhase - 120);
        // Flips between 0 and kDirtyLevel on each effect step, so ramped levels are rewritten on
        // every other step.
        levelToggle ^= 0x40;
        for (NoteRecord& record : records) {
            // Standard timbres have no effects.
            if (record.state == kFree || record.kind == 0) continue;
            effectStep(record);
            if (record.state == kSounding) {
                // A countdown reaching 0 starts the release: the state is set first, then
                // setupExtended switches to the release lists.
                if (--record.releaseCountdown == 0) {
                    record.state = kReleasing;
                    setupExtended(record);
                }
            } else if (record.state == kReleasing && record.effects[1].value < 0x400 && record.effects[2].value < 0x400) {
                releaseVoice(record);
                record.state = kFree;
                assignWaiting();
            }
        }
    }
    reassignPhase = static_cast<int16_t>(reassignPhase + 5);
    if (reassignPhase >= 120) {
        reassignPhase = static_cast<int16_t>(reassignPhase - 120);
        reassignVoices();
    }
}

// Gives the dirty flags an effect change needs; effect 3 is only a priority and needs no write. A
// ramped level change (fromList false) returns the alternating levelToggle.
uint8_t AdLibDriver::effectMark(int k, bool fromList) const
{
    switch (k) {
    case 0: return kDirtyFrequency;
    case 1:
    case 2: return fromList ? kDirtyLevel : levelToggle;
    case 4: return kDirtyConnection;
    case 5:
    case 6: return kDirtyMultiplier;
    case 7: return kDirtyWaveform;
    default: return 0;
    }
}

// Effects run in kEffectOrder: each applies its ramp increment, then counts down and reads its
// list when the count reaches 0.
void AdLibDriver::effectStep(NoteRecord& record)
{
    uint8_t marks = 0;
    for (int k : kEffectOrder) {
        Effect& effect = record.effects[k];
        if (effect.increment != 0) {
            // Kind 2 levels treat the increment as signed and drop to 0 when the sum leaves 0 to
            // 0xFFFF, e.g. 0x0200 plus increment 0xFC00 (-0x400) gives 0. Other values wrap at 16
            // bits.
            if (record.kind == 2 && (k == 1 || k == 2)) {
                const int sum = effect.value + static_cast<int16_t>(effect.increment);
                effect.value = (sum < 0 || sum > 0xFFFF) ? 0 : static_cast<uint16_t>(sum);
            } else {
                effect.value = static_cast<uint16_t>(effect.value + effect.increment);
            }
            marks |= effectMark(k, false);
        }
        if (--effect.countdown == 0) {
            stepEffect(record, k);
            marks |= effectMark(k, true);
        }
    }
    // Writes only if some register group is marked; effect 3 alone marks nothing.
    if (marks & kDirtyAll) {
        record.dirty |= marks;
        writeVoice(record);
    }
}

// Commands are two words at position + 2. (0, d) jumps by d bytes, wrapping at 16 bits, so 0xFFF8
// goes back two commands; (0xFFFF, v) sets the value; (0xFFFE, b) sets register bits; any other
// (n, i) adds i on each of the next n steps and then resumes after itself.
void AdLibDriver::stepEffect(NoteRecord& record, int k)
{
    const std::vector<uint8_t>& timbre = cacheBytes[record.timbreSlot];
    Effect& effect = record.effects[k];
    uint16_t position = effect.listPosition;
    for (int n = 0; n < kCommandsPerRead; ++n) {
        // Positions and jumps come from the timbre bank: a command that would
        // lie outside the cached timbre holds the effect where it is.
        const size_t at = static_cast<size_t>(position) + 2;
        if (at + 4 > timbre.size()) break;
        const uint16_t a = readWord(timbre, at);
        const uint16_t b = readWord(timbre, at + 2);
        if (a == 0) {
            position = static_cast<uint16_t>(position + b);
        } else if (a == 0xFFFF) {
            effect.value = b;
            position = static_cast<uint16_t>(position + 4);
        } else if (a == 0xFFFE) {
            applySetBits(record, k, b);
            position = static_cast<uint16_t>(position + 4);
        } else {
            effect.countdown = a;
            effect.increment = b;
            effect.listPosition = static_cast<uint16_t>(position + 4);
            return;
        }
    }
    // After ten commands without a ramp, or on a command past the end, the effect stops at its
    // current value and keeps the position.
    effect.listPosition = position;
    effect.increment = 0;
    effect.countdown = kHold;
}

// Effect 0 sets keyOnBits from the high byte, so a list can key the voice on or off (kind 1 keeps
// only the top three bits). Effects 1 and 2 set key scaling, 4 the connection, and 5 and 6 the
// character bits; effects 3 and 7 ignore these bits.
void AdLibDriver::applySetBits(NoteRecord& record, int k, uint16_t bits)
{
    switch (k) {
    case 0:
        record.keyOnBits = static_cast<uint8_t>(bits >> 8);
        if (record.kind == 1) record.keyOnBits &= 0xE0;
        break;
    case 1:
        record.modulatorKeyScale = bits & 0xC0;
        break;
    case 2:
        record.carrierKeyScale = bits & 0xC0;
        break;
    case 4:
        record.connection = (bits >> 8) & 1;
        // The modulator is level-scaled only while the connection is additive, so the levels are
        // rewritten.
        record.scaledOperators = static_cast<uint8_t>((record.scaledOperators & 2) | record.connection);
        record.dirty |= kDirtyLevel;
        break;
    case 5:
        record.modulatorCharacter = bits & 0xF0;
        break;
    case 6:
        record.carrierCharacter = bits & 0xF0;
        break;
    default:
        break;
    }
}
