/*
 * Emulates a 36-slot, 18-channel FM synthesis chip whose two register banks each hold 18 slots and
 * 9 channels. writeRegister decodes writes into slot, channel, rhythm and four-operator settings.
 * Each change recomputes the affected slots' derived values (attenuation, envelope rates, phase
 * step) and rewires routing by pointing slot modulation and channel outputs at other slots' output
 * fields or at a shared zero. generateChipSample runs every slot once per chip sample through
 * envelope, phase and waveform lookup, mixes channels into four outputs and steps the shared
 * timers. generate resamples those chip samples to the output rate by linear interpolation. reset
 * sets up the pointers and must run before any other call; the constructor does this.
 */
#include "audio/Opl3Emulator.h"

#include <algorithm>
#include <array>

namespace {

// The chip's two ROMs. A quarter of a sine as attenuation in 1/256ths of a
// doubling: entry i = -log2(sin((i + 0.5) x pi / 512)) x 256, rounded.
constexpr uint16_t kLogSine[256] = {
    2137, 1731, 1543, 1419, 1326, 1252, 1190, 1137, 1091, 1050, 1013, 979, 949, 920, 894, 869,
    846, 825, 804, 785, 767, 749, 732, 717, 701, 687, 672, 659, 646, 633, 621, 609,
    598, 587, 576, 566, 556, 546, 536, 527, 518, 509, 501, 492, 484, 476, 468, 461,
    453, 446, 439, 432, 425, 418, 411, 405, 399, 392, 386, 380, 375, 369, 363, 358,
    352, 347, 341, 336, 331, 326, 321, 316, 311, 307, 302, 297, 293, 289, 284, 280,
    276, 271, 267, 263, 259, 255, 251, 248, 244, 240, 236, 233, 229, 226, 222, 219,
    215, 212, 209, 205, 202, 199, 196, 193, 190, 187, 184, 181, 178, 175, 172, 169,
    167, 164, 161, 159, 156, 153, 151, 148, 146, 143, 141, 138, 136, 134, 131, 129,
    127, 125, 122, 120, 118, 116, 114, 112, 110, 108, 106, 104, 102, 100, 98, 96,
    94, 92, 91, 89, 87, 85, 83, 82, 80, 78, 77, 75, 74, 72, 70, 69,
    67, 66, 64, 63, 62, 60, 59, 57, 56, 55, 53, 52, 51, 49, 48, 47,
    46, 45, 43, 42, 41, 40, 39, 38, 37, 36, 35, 34, 33, 32, 31, 30,
    29, 28, 27, 26, 25, 24, 23, 23, 22, 21, 20, 20, 19, 18, 17, 17,
    16, 15, 15, 14, 13, 13, 12, 12, 11, 10, 10, 9, 9, 8, 8, 7,
    7, 7, 6, 6, 5, 5, 5, 4, 4, 4, 3, 3, 3, 2, 2, 2,
    2, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0
};

// The exponential that turns attenuation back into amplitude:
// entry i = 2^((255 - i) / 256) x 1024, rounded.
constexpr uint16_t kExponent[256] = {
    2042, 2037, 2031, 2026, 2020, 2015, 2010, 2004, 1999, 1993, 1988, 1983, 1977, 1972, 1966, 1961,
    1956, 1951, 1945, 1940, 1935, 1930, 1924, 1919, 1914, 1909, 1904, 1898, 1893, 1888, 1883, 1878,
    1873, 1868, 1863, 1858, 1853, 1848, 1843, 1838, 1833, 1828, 1823, 1818, 1813, 1808, 1803, 1798,
    1794, 1789, 1784, 1779, 1774, 1769, 1765, 1760, 1755, 1750, 1746, 1741, 1736, 1732, 1727, 1722,
    1717, 1713, 1708, 1704, 1699, 1694, 1690, 1685, 1681, 1676, 1672, 1667, 1663, 1658, 1654, 1649,
    1645, 1640, 1636, 1631, 1627, 1623, 1618, 1614, 1609, 1605, 1601, 1596, 1592, 1588, 1584, 1579,
    1575, 1571, 1566, 1562, 1558, 1554, 1550, 1545, 1541, 1537, 1533, 1529, 1525, 1520, 1516, 1512,
    1508, 1504, 1500, 1496, 1492, 1488, 1484, 1480, 1476, 1472, 1468, 1464, 1460, 1456, 1452, 1448,
    1444, 1440, 1436, 1433, 1429, 1425, 1421, 1417, 1413, 1409, 1406, 1402, 1398, 1394, 1391, 1387,
    1383, 1379, 1376, 1372, 1368, 1364, 1361, 1357, 1353, 1350, 1346, 1342, 1339, 1335, 1332, 1328,
    1324, 1321, 1317, 1314, 1310, 1307, 1303, 1300, 1296, 1292, 1289, 1286, 1282, 1279, 1275, 1272,
    1268, 1265, 1261, 1258, 1255, 1251, 1248, 1244, 1241, 1238, 1234, 1231, 1228, 1224, 1221, 1218,
    1214, 1211, 1208, 1205, 1201, 1198, 1195, 1192, 1188, 1185, 1182, 1179, 1176, 1172, 1169, 1166,
    1163, 1160, 1157, 1154, 1150, 1147, 1144, 1141, 1138, 1135, 1132, 1129, 1126, 1123, 1120, 1117,
    1114, 1111, 1108, 1105, 1102, 1099, 1096, 1093, 1090, 1087, 1084, 1081, 1078, 1075, 1072, 1069,
    1066, 1064, 1061, 1058, 1055, 1052, 1049, 1046, 1044, 1041, 1038, 1035, 1032, 1030, 1027, 1024
};

// Indexed by a slot's 4-bit multiplier field; updateSlot and advancePhase scale the phase step by
// the chosen value.
constexpr uint8_t kMultiplier[16] = {1, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 20, 24, 24, 30, 30};
// Indexed by the top four bits of the 10-bit fnumber in updateKeyScale.
constexpr uint8_t kKeyScaleLevel[16] = {0, 32, 40, 45, 48, 51, 53, 55, 56, 58, 59, 60, 61, 62, 63, 64};
// Indexed by a slot's 2-bit key scale level. Setting 0 shifts by 8, and keyScaleAttenuation never
// exceeds (64 + 8 × 7 − 64) × 4 = 224, so that setting adds nothing.
constexpr uint8_t kKeyScaleShift[4] = {8, 1, 2, 0};
// Rows are the rate's low two bits and columns envelopeTimerLow; envelope adds the entry to the
// shift for rates whose high part is 12 or more.
constexpr uint8_t kEnvelopeStep[4][4] = {{0, 0, 0, 0}, {1, 0, 0, 0}, {1, 0, 1, 0}, {1, 1, 1, 0}};
// Maps the low five bits of a slot register to a slot within its bank, with -1 for unused offsets,
// which writeRegister ignores. For example, 0x28 gives 8 and so slot 6.
constexpr int8_t kSlotOfRegister[32] = {0,  1,  2,  3,  4,  5,  -1, -1, 6,  7,  8,  9,  10, 11, -1, -1,
                                        12, 13, 14, 15, 16, 17, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
// A channel's second slot is always three above its first; for example, channel 3 uses slots 6 and
// 9.
constexpr uint8_t kFirstSlotOfChannel[9] = {0, 1, 2, 6, 7, 8, 12, 13, 14};

int16_t clamp16(int32_t v)
{
    return int16_t(std::clamp<int32_t>(v, -32768, 32767));
}

// Level in 1/256ths of an octave of attenuation to amplitude.
inline int16_t amplitude(uint32_t base, uint32_t envelope)
{
    // The low eight bits of the level pick the mantissa and the rest shift it down. Base 0 with
    // envelope 0 gives 2042 × 2 = 4084. With envelope 0x1FF the level is at least 4088, so the
    // shift is 15 or more and the result is 0.
    const uint32_t level = std::min<uint32_t>(8191, base + (envelope << 3));
    return int16_t((kExponent[level & 0xFF] << 1) >> (level >> 8));
}

// Every waveform's attenuation at each of the 1024 phases, with bit 15 set
// where the half-wave is negative: one lookup per slot and sample instead of
// the shape's branches.
struct WaveTable {
    // One row per waveform; a row covers one period of 1024 phases.
    uint16_t entry[8][1024] = {};
    constexpr WaveTable()
    {
        for (uint8_t w = 0; w < 8; ++w)
            for (uint16_t p = 0; p < 1024; ++p) entry[w][p] = baseAndSign(w, p);
    }
    static constexpr uint16_t baseAndSign(uint8_t number, uint16_t p)
    {
        // Bit 8 mirrors the index, so phases 0 to 511 trace a half sine from the quarter table;
        // bit 9, the sign, is handled per shape.
        const uint16_t sineBase = kLogSine[(p & 0x100) ? (~p & 0xFF) : (p & 0xFF)];
        // Bits 0 to 6 are doubled into the index and bit 7 mirrors them, so this traces a full
        // half sine every 256 phases.
        const uint16_t alternating = kLogSine[(((p & 0x80) ? ~p : p) & 0x7F) << 1];
        // Shapes by number; the negative half-waves are stored as a flag.
        uint16_t base = 0;
        bool negative = false;
        // A base of 0x1000 gives a level of at least 4096 in amplitude, a shift of 16 and
        // therefore silence. Base 0 in shape 6 is full amplitude, and shape 7 is a linear ramp of
        // (p & 0x1FF) × 8, reversed in the negative half.
        switch (number) {
        case 0: base = sineBase; negative = p & 0x200; break;
        case 1: base = (p & 0x200) ? 0x1000 : sineBase; break;
        case 2: base = sineBase; break;
        case 3: base = (p & 0x100) ? 0x1000 : kLogSine[p & 0xFF]; break;
        case 4: base = (p & 0x200) ? 0x1000 : alternating; negative = (p & 0x300) == 0x100; break;
        case 5: base = (p & 0x200) ? 0x1000 : alternating; break;
        case 6: base = 0; negative = p & 0x200; break;
        default: base = uint16_t(((p & 0x200) ? (~p & 0x1FF) : (p & 0x1FF)) << 3); negative = p & 0x200; break;
        }
        // Every base stays below 0x8000, the largest being 0x1000, so bit 15 is free for the sign.
        return uint16_t(base | (negative ? 0x8000 : 0));
    }
};

// Built once, at compile time, through the constexpr constructor.
constexpr WaveTable kWaves;

// One slot's output at phase p and envelope attenuation e; a negative
// half-wave is the complement of the positive one.
inline int16_t waveOutput(uint8_t number, uint16_t p, uint16_t e)
{
    const uint16_t entry = kWaves.entry[number][p & 0x3FF];
    const int16_t level = amplitude(entry & 0x7FFF, e);
    // XOR with all ones when bit 15 is set gives -level - 1; for example, 100 becomes -101.
    // Without the flag the level is unchanged.
    return int16_t(level ^ -int(entry >> 15));
}

} // namespace

Opl3Emulator::Opl3Emulator()
{
    reset(44100);
}

void Opl3Emulator::reset(int32_t outputRate)
{
    for (Slot& s : slots) s = Slot{};
    for (Channel& c : channels) c = Channel{};
    timer = 0;
    envelopeTimer = 0;
    envelopeCarry = false;
    envelopeStateBit = 0;
    envelopeAdd = 0;
    envelopeTimerLow = 0;
    opl3Mode = false;
    noteSelect = 0;
    rhythm = 0;
    vibratoPosition = 0;
    vibratoShift = 1;
    tremoloPosition = 0;
    tremoloShift = 4;
    tremoloValue = 0;
    noise = 1;
    hh2 = hh3 = hh7 = hh8 = tc3 = tc5 = 0;
    std::fill(std::begin(mixBuffer), std::end(mixBuffer), 0);
    std::fill(std::begin(previousSample), std::end(previousSample), 0);
    std::fill(std::begin(currentSample), std::end(currentSample), 0);

    for (int i = 0; i < kSlotCount; ++i) {
        Slot& s = slots[i];
        s.number = uint8_t(i);
        s.envelopeState = Release;
        // 0x1FF is the deepest attenuation, so every slot starts silent and in the idle shortcut
        // at the top of envelope.
        s.envelopeLevel = 0x1FF;
        s.envelopeOutput = 0x1FF;
        // Pointing at a zero value rather than at null lets processSlot and mix dereference
        // without checks.
        s.modulation = &zero;
        s.tremolo = &zeroTremolo;
    }
    for (int i = 0; i < kChannelCount; ++i) {
        Channel& c = channels[i];
        // Channel i sits in bank i / 9, and its slots are offset by 18 per bank. For example,
        // channel 12 is bank 1, local 3, slots 24 and 27.
        const int bank = i / 9;
        const int local = i % 9;
        c.number = uint8_t(i);
        c.slot[0] = uint8_t(kFirstSlotOfChannel[local] + 18 * bank);
        c.slot[1] = uint8_t(c.slot[0] + 3);
        slots[c.slot[0]].channel = uint8_t(i);
        slots[c.slot[1]].channel = uint8_t(i);
        // Locals 0 to 2 pair with 3 to 5 for four-operator use; locals 6 to 8 are their own
        // partner.
        if (local < 3) c.partner = uint8_t(i + 3);
        else if (local < 6) c.partner = uint8_t(i - 3);
        else c.partner = uint8_t(i);
        for (auto& o : c.out) o = &zero;
        c.type = TwoOp;
        // Enable masks of -1 pass and 0 drop in mix; by default each channel feeds outputs 0 and 1
        // only.
        c.enable[0] = c.enable[1] = -1;
        c.enable[2] = c.enable[3] = 0;
    }
    // Algorithms and slot values are computed only after every channel has its slot numbers, since
    // updateSlot reads its channel's fields.
    for (Channel& c : channels) setupAlgorithm(c);
    for (Slot& sl : slots) updateSlot(sl);

    // Below 49 Hz the integer step would be 0 and generate() would never
    // leave its loop; far above any device rate the interpolation would
    // overflow. Keep the step where both hold.
    const int64_t wanted = int64_t(outputRate) * 1024 / kChipRate;
    // Each output frame adds 1024 to counter, and each chip sample consumes step. An output rate
    // half the chip rate therefore gives step 512, which is two chip samples per frame.
    step = int32_t(std::clamp<int64_t>(wanted, 1, 32768));
    counter = 0;
}

// ---------------------------------------------------------------- registers

void Opl3Emulator::writeRegister(uint16_t reg, uint8_t value)
{
    // Address bit 8 selects the second bank of 18 slots and 9 channels.
    const int bank = (reg >> 8) & 1;
    const uint8_t low = uint8_t(reg & 0xFF);

    if (bank == 1 && low == 0x04) {
        writeFourOpEnables(value);
        return;
    }
    if (bank == 1 && low == 0x05) {
        opl3Mode = value & 1;
        return;
    }
    if (bank == 0 && low == 0x08) {
        noteSelect = (value >> 6) & 1;
        return;
    }
    // 0xBD shares the 0xB0 group's high nibble, so it is caught before the switch; in bank 1 it
    // does nothing.
    if (low == 0xBD) {
        if (bank == 0) writeRhythm(value);
        return;
    }

    switch (low & 0xF0) {
    case 0x20:
    case 0x30:
    case 0x40:
    case 0x50:
    case 0x60:
    case 0x70:
    case 0x80:
    case 0x90:
    case 0xE0:
    case 0xF0: {
        // low & 0xE0 folds 0x30 into 0x20, 0x50 into 0x40 and so on, because bit 4 belongs to the
        // slot index. For example, 0x31 gives slot 13 with group 0x20.
        const int slot = kSlotOfRegister[low & 0x1F];
        if (slot >= 0) writeSlot(slot + 18 * bank, low & 0xE0, value);
        return;
    }
    case 0xA0:
    case 0xB0:
    case 0xC0: {
        const int local = low & 0x0F;
        if (local < 9) writeChannel(local + 9 * bank, low & 0xF0, value);
        return;
    }
    default:
        return;
    }
}

void Opl3Emulator::writeSlot(int slot, uint8_t regGroup, uint8_t value)
{
    Slot& s = slots[slot];
    switch (regGroup) {
    case 0x20:
        s.tremolo = (value & 0x80) ? &tremoloValue : &zeroTremolo;
        s.vibrato = value & 0x40;
        s.sustaining = value & 0x20;
        s.keyScaleRate = value & 0x10;
        s.multiplier = value & 0x0F;
        break;
    case 0x40:
        s.keyScaleLevel = value >> 6;
        s.totalLevel = value & 0x3F;
        break;
    case 0x60:
        s.attackRate = value >> 4;
        s.decayRate = value & 0x0F;
        break;
    case 0x80:
        s.sustainLevel = value >> 4;
        // Field value 15 becomes 31, the top of the 5-bit range of envelopeLevel >> 4, so decay
        // runs to the bottom before sustain.
        if (s.sustainLevel == 15) s.sustainLevel = 31;
        s.releaseRate = value & 0x0F;
        break;
    case 0xE0:
        // Waveforms 4 to 7 are allowed only if OPL3 mode is already on when this register is
        // written.
        s.waveform = value & (opl3Mode ? 7 : 3);
        break;
    default:
        break;
    }
    // Group 0x40 changes only attenuation, which updateKeyScale recomputes for both of the
    // channel's slots; every other group updates this slot alone.
    if (regGroup == 0x40) updateKeyScale(channels[s.channel]);
    else updateSlot(s);
}

void Opl3Emulator::writeChannel(int channel, uint8_t regGroup, uint8_t value)
{
    Channel& c = channels[channel];
    switch (regGroup) {
    case 0xA0:
        c.fnumberRegister = uint16_t((c.fnumberRegister & 0x300) | value);
        // The second channel of a four-operator pair keeps its register values, but its sounding
        // frequency follows the first channel.
        if (c.type != FourOpSecond) setFrequency(c, c.fnumberRegister, c.blockRegister);
        break;
    case 0xB0: {
        c.fnumberRegister = uint16_t((c.fnumberRegister & 0xFF) | ((value & 3) << 8));
        c.blockRegister = (value >> 2) & 7;
        if (c.type != FourOpSecond) setFrequency(c, c.fnumberRegister, c.blockRegister);
        // Key bit 1 is the channel's key and bit 2 the rhythm key set in writeRhythm, so a slot
        // sounds while either bit is set. Key writes to a FourOpSecond channel change nothing.
        const bool on = value & 0x20;
        if (c.type == TwoOp || c.type == Drum) {
            setKey(slots[c.slot[0]], 1, on);
            setKey(slots[c.slot[1]], 1, on);
        } else if (c.type == FourOpFirst) {
            const Channel& p = channels[c.partner];
            setKey(slots[c.slot[0]], 1, on);
            setKey(slots[c.slot[1]], 1, on);
            setKey(slots[p.slot[0]], 1, on);
            setKey(slots[p.slot[1]], 1, on);
        }
        break;
    }
    case 0xC0:
        c.feedback = (value >> 1) & 7;
        c.connection = value & 1;
        if (opl3Mode) {
            // Bits 4 to 7 enable outputs 0 to 3; outside OPL3 mode only outputs 0 and 1 are
            // enabled.
            for (int i = 0; i < 4; ++i) c.enable[i] = (value & (0x10 << i)) ? -1 : 0;
        } else {
            c.enable[0] = c.enable[1] = -1;
            c.enable[2] = c.enable[3] = 0;
        }
        setupAlgorithm(c);
        break;
    default:
        break;
    }
}

void Opl3Emulator::setFrequency(Channel& c, uint16_t fnumber, uint8_t block)
{
    c.fnumber = fnumber;
    c.block = block;
    updateKeyScale(c);
    if (c.type == FourOpFirst) {
        Channel& p = channels[c.partner];
        p.fnumber = fnumber;
        p.block = block;
        updateKeyScale(p);
    }
}

void Opl3Emulator::updateKeyScale(Channel& c)
{
    // Block × 2 plus one fnumber bit, bit 9 or bit 8 depending on noteSelect. For example, block 4
    // with fnumber 0x200 and noteSelect 0 gives 9.
    c.keyScaleValue = uint8_t((c.block << 1) | ((c.fnumber >> (9 - noteSelect)) & 1));
    // Example: fnumber 0x3FF at block 7 gives (64 + 56 - 64) × 4 = 224; low notes go negative and
    // clamp to 0.
    const int attenuation = (kKeyScaleLevel[c.fnumber >> 6] + 8 * c.block - 64) * 4;
    const uint16_t ksl = uint16_t(std::max(0, attenuation));
    slots[c.slot[0]].keyScaleAttenuation = ksl;
    slots[c.slot[1]].keyScaleAttenuation = ksl;
    updateSlot(slots[c.slot[0]]);
    updateSlot(slots[c.slot[1]]);
}

void Opl3Emulator::updateSlot(Slot& s)
{
    const Channel& c = channels[s.channel];
    s.attenuation = uint16_t(s.totalLevel * 4 + (s.keyScaleAttenuation >> kKeyScaleShift[s.keyScaleLevel]));
    // Without the key-scale-rate flag, only keyScaleValue's top bits, shifted right by 2, raise
    // the rates.
    const uint8_t keyScale = uint8_t(c.keyScaleValue >> (s.keyScaleRate ? 0 : 2));
    // Rate 0 stays 0 and freezes that envelope phase; otherwise the rate becomes rate × 4 +
    // keyScale, at most 75, and envelope later caps the high part at 15.
    auto effective = [&](uint8_t rate) { return rate ? uint8_t(rate * 4 + keyScale) : uint8_t(0); };
    s.rate[Attack] = effective(s.attackRate);
    s.rate[Decay] = effective(s.decayRate);
    // With the sustaining flag set, the sustain rate is 0 and holds the level; without it, sustain
    // decays at the release rate.
    s.rate[Sustain] = s.sustaining ? 0 : effective(s.releaseRate);
    s.rate[Release] = effective(s.releaseRate);
    // Example: fnumber 0x200, block 4 and multiplier index 1 give ((0x2000 >> 1) × 2) >> 1 = 4096
    // per chip sample. The output phase is phase >> 9, so one 1024-step period takes 128 chip
    // samples.
    s.phaseStep = (((uint32_t(c.fnumber) << c.block) >> 1) * kMultiplier[s.multiplier]) >> 1;
}

void Opl3Emulator::setKey(Slot& s, uint8_t bit, bool on)
{
    if (on) s.key |= bit;
    else s.key &= uint8_t(~bit);
}

void Opl3Emulator::writeFourOpEnables(uint8_t value)
{
    // Bits 0 to 5 pair channels 0 to 2 and 9 to 11 with the channel three above each.
    static constexpr uint8_t kFirst[6] = {0, 1, 2, 9, 10, 11};
    for (int bit = 0; bit < 6; ++bit) {
        Channel& first = channels[kFirst[bit]];
        Channel& second = channels[kFirst[bit] + 3];
        if (value & (1 << bit)) {
            first.type = FourOpFirst;
            second.type = FourOpSecond;
            second.fnumber = first.fnumber;
            second.block = first.block;
            updateKeyScale(second);
        } else {
            first.type = TwoOp;
            second.type = TwoOp;
            // On disabling a pair, the second channel goes back to the frequency in its own
            // registers.
            second.fnumber = second.fnumberRegister;
            second.block = second.blockRegister;
            updateKeyScale(second);
        }
        setupAlgorithm(first);
        // setupAlgorithm on a FourOpSecond channel delegates to its partner, so the pair is wired
        // from the first channel.
        setupAlgorithm(second);
    }
}

void Opl3Emulator::writeRhythm(uint8_t value)
{
    // This register also sets the chip-wide tremolo and vibrato depths.
    tremoloShift = (value & 0x80) ? 2 : 4;
    vibratoShift = (value & 0x40) ? 0 : 1;
    rhythm = value & 0x3F;
    Channel& bass = channels[6];
    Channel& hiHatSnare = channels[7];
    Channel& tomCymbal = channels[8];
    // Bit 5 turns on rhythm mode. Bit 4 keys both bass drum slots, and bits 0, 3, 2 and 1 key the
    // other four drum slots.
    if (rhythm & 0x20) {
        bass.type = Drum;
        hiHatSnare.type = Drum;
        tomCymbal.type = Drum;
        setupAlgorithm(bass);
        setupAlgorithm(hiHatSnare);
        setupAlgorithm(tomCymbal);
        setKey(slots[bass.slot[0]], 2, rhythm & 0x10);
        setKey(slots[bass.slot[1]], 2, rhythm & 0x10);
        setKey(slots[hiHatSnare.slot[0]], 2, rhythm & 0x01);
        setKey(slots[hiHatSnare.slot[1]], 2, rhythm & 0x08);
        setKey(slots[tomCymbal.slot[0]], 2, rhythm & 0x04);
        setKey(slots[tomCymbal.slot[1]], 2, rhythm & 0x02);
    } else {
        // Leaving rhythm mode clears only key bit 2, so channel key-ons made through 0xB0 stay.
        for (Channel* c : {&bass, &hiHatSnare, &tomCymbal}) {
            c->type = TwoOp;
            setupAlgorithm(*c);
            setKey(slots[c->slot[0]], 2, false);
            setKey(slots[c->slot[1]], 2, false);
        }
    }
}

void Opl3Emulator::setupAlgorithm(Channel& c)
{
    if (c.type == FourOpSecond) {
        setupAlgorithm(channels[c.partner]);
        return;
    }
    Slot& s0 = slots[c.slot[0]];
    Slot& s1 = slots[c.slot[1]];
    // Outputs are cleared first so that no pointer from an earlier algorithm survives.
    for (auto& o : c.out) o = &zero;

    if (c.type == Drum) {
        // Channel 6 is a two-slot chain. Its carrier is listed in two outputs, as is each of the
        // other drum slots, so each counts twice in mix.
        if (c.number == 6) {
            s0.modulation = &s0.feedbackInput;
            s1.modulation = c.connection ? &zero : &s0.output;
            c.out[0] = c.out[1] = &s1.output;
        } else {
            s0.modulation = &zero;
            s1.modulation = &zero;
            c.out[0] = c.out[1] = &s0.output;
            c.out[2] = c.out[3] = &s1.output;
        }
        return;
    }
    if (c.type == FourOpFirst) {
        Channel& p = channels[c.partner];
        Slot& b0 = slots[p.slot[0]];
        Slot& b1 = slots[p.slot[1]];
        for (auto& o : p.out) o = &zero;
        s0.modulation = &s0.feedbackInput;
        // The first channel's connection bit selects bit 1 and the partner's selects bit 0.
        // Outputs are attached only to the partner, so the pair is heard through the second
        // channel's enable masks while c.out stays zero.
        switch ((c.connection << 1) | p.connection) {
        case 0:
            s1.modulation = &s0.output;
            b0.modulation = &s1.output;
            b1.modulation = &b0.output;
            p.out[0] = &b1.output;
            break;
        case 1:
            s1.modulation = &s0.output;
            b0.modulation = &zero;
            b1.modulation = &b0.output;
            p.out[0] = &s1.output;
            p.out[1] = &b1.output;
            break;
        case 2:
            s1.modulation = &zero;
            b0.modulation = &s1.output;
            b1.modulation = &b0.output;
            p.out[0] = &s0.output;
            p.out[1] = &b1.output;
            break;
        default:
            s1.modulation = &zero;
            b0.modulation = &s1.output;
            b1.modulation = &zero;
            p.out[0] = &s0.output;
            p.out[1] = &b0.output;
            p.out[2] = &b1.output;
            break;
        }
        return;
    }
    s0.modulation = &s0.feedbackInput;
    // Connection 1 sends both slots to the output; connection 0 makes the first slot modulate the
    // second.
    if (c.connection) {
        s1.modulation = &zero;
        c.out[0] = &s0.output;
        c.out[1] = &s1.output;
    } else {
        s1.modulation = &s0.output;
        c.out[0] = &s1.output;
    }
}

// ---------------------------------------------------------------- synthesis

[[gnu::always_inline]] inline void Opl3Emulator::envelope(Slot& s)
{
    // A released, silent slot stays as it is; any attenuation from 0x1FF up
    // renders the same zero amplitude. Most slots of a tune spend most of
    // their time here.
    if (s.envelopeLevel == 0x1FF && !s.key && s.envelopeState == Release) {
        s.envelopeOutput = 0x1FF;
        s.phaseReset = false;
        return;
    }
    // The output uses the level from before this step's update, so it trails envelopeLevel by one
    // chip sample.
    s.envelopeOutput = uint16_t(s.attenuation + *s.tremolo + s.envelopeLevel);

    // A key-on while in release restarts the slot: the attack rate is used now, and phaseReset
    // tells advancePhase to zero the phase.
    const bool reset = s.key && s.envelopeState == Release;
    const uint8_t r = s.rate[reset ? uint8_t(Attack) : s.envelopeState];
    s.phaseReset = reset;

    uint8_t high = 0;
    uint8_t shift = 0;
    if (r != 0) {
        high = std::min<uint8_t>(15, r >> 2);
        const uint8_t low = r & 3;
        // Example: r = 52 gives high 13 and low 0, so the shift is 1 + 0 = 1. A sum with bit 2 set
        // becomes 3, and a sum of 0 alternates with envelopeStateBit.
        if (high >= 12) {
            shift = uint8_t((high & 3) + kEnvelopeStep[low][envelopeTimerLow]);
            if (shift & 4) shift = 3;
            if (shift == 0) shift = envelopeStateBit;
        } else if (envelopeStateBit) {
            switch (high + envelopeAdd) {
            case 12: shift = 1; break;
            case 13: shift = (low >> 1) & 1; break;
            case 14: shift = low & 1; break;
            default: break;
            }
        }
    }

    // At the top rate, a restart jumps straight to zero attenuation.
    int32_t level = (reset && high == 15) ? 0 : s.envelopeLevel;
    // A level within 8 of the maximum counts as off; outside attack it is forced to 0x1FF and not
    // incremented.
    const bool off = (s.envelopeLevel & 0x1F8) == 0x1F8;
    if (s.envelopeState != Attack && !reset && off) level = 0x1FF;

    int32_t increment = 0;
    switch (s.envelopeState) {
    case Attack:
        if (s.envelopeLevel == 0) s.envelopeState = Decay;
        else if (s.key && shift > 0 && high != 15) increment = (~int32_t(s.envelopeLevel)) >> (4 - shift);
        break;
    case Decay:
        // Decay ends once the level's top five bits equal sustainLevel.
        if ((s.envelopeLevel >> 4) == s.sustainLevel) {
            s.envelopeState = Sustain;
            break;
        }
        [[fallthrough]];
    default:
        if (!off && !reset && shift > 0) increment = 1 << (shift - 1);
        break;
    }
    s.envelopeLevel = uint16_t((level + increment) & 0x1FF);
    if (reset) s.envelopeState = Attack;
    // Key-off moves any state to release after the update, overriding a restart set just above.
    if (!s.key) s.envelopeState = Release;
}

[[gnu::always_inline]] inline void Opl3Emulator::advancePhase(Slot& s)
{
    uint32_t step = s.phaseStep;
    if (s.vibrato) {
        const Channel& c = channels[s.channel];
        uint32_t f = c.fnumber;
        // The vibrato depth comes from fnumber's top three bits. It is zero at positions 0 and 4,
        // halved at odd positions, negative in 4 to 7, and halved again when vibratoShift is 1.
        // For example, fnumber 0x200 at position 2 gives +2, and at position 6 gives -2.
        int32_t range = (f >> 7) & 7;
        if (!(vibratoPosition & 3)) range = 0;
        else if (vibratoPosition & 1) range >>= 1;
        range >>= vibratoShift;
        if (vibratoPosition & 4) range = -range;
        f = uint32_t(int32_t(f) + range);
        step = (((f << c.block) >> 1) * kMultiplier[s.multiplier]) >> 1;
    }
    // The output phase is read before the reset, so a restarted slot's first sample still uses its
    // old phase and the next one starts from step.
    s.outputPhase = uint16_t(s.phase >> 9);
    if (s.phaseReset) s.phase = 0;
    s.phase += step;
}

// The hi-hat, snare and top cymbal take their phase from bits of the hi-hat's
// and the cymbal's own phases and from the noise generator.
void Opl3Emulator::rhythmPhase(Slot& s)
{
    const uint8_t n = s.number;
    // Slot 13 records its phase bits even outside rhythm mode. It runs before slot 17 within a
    // chip sample, so it mixes in the cymbal bits from the previous chip sample.
    if (n == 13) {
        hh2 = (s.outputPhase >> 2) & 1;
        hh3 = (s.outputPhase >> 3) & 1;
        hh7 = (s.outputPhase >> 7) & 1;
        hh8 = (s.outputPhase >> 8) & 1;
    }
    if (!(rhythm & 0x20)) return;
    if (n == 17) {
        tc3 = (s.outputPhase >> 3) & 1;
        tc5 = (s.outputPhase >> 5) & 1;
    }
    const uint8_t x = uint8_t((hh2 ^ hh7) | (hh3 ^ tc5) | (tc3 ^ tc5));
    const uint8_t noiseBit = noise & 1;
    switch (n) {
    // The hi-hat takes its sign from x and one of two fixed magnitudes chosen by comparing x with
    // the noise bit.
    case 13: s.outputPhase = uint16_t((x << 9) | (x == noiseBit ? 0x34 : 0xD0)); break;
    case 16: s.outputPhase = uint16_t((hh8 << 9) | ((hh8 ^ noiseBit) << 8)); break;
    case 17: s.outputPhase = uint16_t((x << 9) | 0x80); break;
    default: break;
    }
}

[[gnu::always_inline]] inline void Opl3Emulator::processSlot(Slot& s)
{
    const uint8_t fb = channels[s.channel].feedback;
    // The feedback input is the sum of the last two outputs shifted by 9 - fb; for example, fb 7
    // gives (output + previous) >> 2, and fb 0 disables it.
    s.feedbackInput = fb ? int16_t((s.output + s.previousOutput) >> (9 - fb)) : 0;
    s.previousOutput = s.output;
    envelope(s);
    advancePhase(s);
    if (s.number >= 13 && s.number <= 17 && s.number != 14 && s.number != 15) rhythmPhase(s);
    // The 23-bit noise register feeds bits 0 and 14 back into bit 22 and is stepped once for every
    // slot processed.
    noise = (noise >> 1) | (((noise ^ (noise >> 14)) & 1) << 22);
    // Within a channel, a slot's modulator has a lower slot number and has already run this chip
    // sample, so modulation uses its fresh output.
    s.output = waveOutput(s.waveform, uint16_t(s.outputPhase + *s.modulation), s.envelopeOutput);
}

inline void Opl3Emulator::mix(int first, int second)
{
    int32_t a = 0, b = 0;
    for (const Channel& c : channels) {
        // The sum is truncated to 16 bits per channel; the int32 totals are clamped only when they
        // are read out.
        const int16_t sum = int16_t(*c.out[0] + *c.out[1] + *c.out[2] + *c.out[3]);
        a += sum & c.enable[first];
        b += sum & c.enable[second];
    }
    mixBuffer[first] = a;
    mixBuffer[second] = b;
}

void Opl3Emulator::stepTimers()
{
    if ((timer & 0x3F) == 0x3F) {
        // The tremolo position advances every 64 chip samples through 210 steps. Its value is a
        // triangle peaking at 105, which becomes 6 with shift 4 or 26 with shift 2.
        tremoloPosition = uint8_t((tremoloPosition + 1) % 210);
    }
    tremoloValue = uint8_t((tremoloPosition <= 104 ? tremoloPosition : 210 - tremoloPosition) >> tremoloShift);
    if ((timer & 0x3FF) == 0x3FF) vibratoPosition = (vibratoPosition + 1) & 7;
    ++timer;

    if (envelopeStateBit) {
        int zeros = 0;
        while (zeros < 36 && !((envelopeTimer >> zeros) & 1)) ++zeros;
        envelopeAdd = zeros < 13 ? uint8_t(zeros + 1) : 0;
        envelopeTimerLow = uint8_t(envelopeTimer & 3);
    }
    if (envelopeStateBit || envelopeCarry) {
        constexpr uint64_t kMask = (uint64_t{1} << 36) - 1;
        // Wrapping from the mask sets the carry, which forces one more increment on the next chip
        // sample even when envelopeStateBit is clear.
        envelopeCarry = envelopeTimer == kMask;
        envelopeTimer = (envelopeTimer + 1) & kMask;
    } else {
        envelopeCarry = false;
    }
    envelopeStateBit ^= 1;
}

void Opl3Emulator::generateChipSample(int16_t out[4])
{
    // Outputs 1 and 3 are read before any slot runs, so they carry the previous chip sample's
    // second-bank mix. mix(0, 2) runs before slots 15 to 17, so those slots reach outputs 0 and 2
    // one chip sample late.
    out[1] = clamp16(mixBuffer[1]);
    out[3] = clamp16(mixBuffer[3]);
    for (int i = 0; i < 15; ++i) processSlot(slots[i]);
    mix(0, 2);
    for (int i = 15; i < 18; ++i) processSlot(slots[i]);
    out[0] = clamp16(mixBuffer[0]);
    out[2] = clamp16(mixBuffer[2]);
    for (int i = 18; i < 33; ++i) processSlot(slots[i]);
    mix(1, 3);
    for (int i = 33; i < 36; ++i) processSlot(slots[i]);
    // Timers step after all slots, so each envelope step in this chip sample saw the old
    // envelopeStateBit.
    stepTimers();
}

void Opl3Emulator::generate(int16_t* buffer, size_t frames)
{
    for (size_t i = 0; i < frames; ++i) {
        // Example: with step 2048, a chip sample is produced every other frame, and the frame in
        // between weights the previous and current samples half and half.
        while (counter >= step) {
            std::copy(std::begin(currentSample), std::end(currentSample), previousSample);
            generateChipSample(currentSample);
            counter -= step;
        }
        for (int k = 0; k < 2; ++k) {
            // The buffer is interleaved stereo taken from chip outputs 0 and 1.
            buffer[2 * i + k] = int16_t(((step - counter) * previousSample[k] + counter * currentSample[k]) / step);
        }
        counter += 1024;
    }
}
