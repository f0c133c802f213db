/*
 * Estimates play time by walking the same blocks the decoder walks. It sums the sample counts of
 * sound, continuation, new-format and silence blocks, keeps the lowest positive rate any block
 * names, and divides the sum by that rate. cutShort walks the claimed lengths unclamped to spot a
 * block that runs past the end.
 */
#include "audio/VocLength.h"

#include "audio/VocBlocks.h"

#include <algorithm>

using namespace VocBlocks;

double VocLength::seconds(const uint8_t* bytes, size_t size)
{
    if (!hasHeader(bytes, size)) return -1.0;
    size_t at = firstBlock(bytes);
    double samples = 0;
    double lowestRate = 0;
    // Bytes per sample for the next sound block: an extended block sets it to its channel count,
    // and any sound block puts it back to 1.
    double bytesPerSample = 1;
    const auto rate = [&lowestRate](double r) {
        if (r > 0 && (lowestRate == 0 || r < lowestRate)) lowestRate = r;
    };
    while (at < size && bytes[at] != kEnd) {
        const uint8_t type = bytes[at];
        if (size - at < 4) break;
        const size_t claimed = little(bytes + at + 1, 3);
        const uint8_t* body = bytes + at + 4;
        const size_t length = std::min(claimed, size - at - 4);  // the decoder reads what is there
        switch (type) {
        case kSound:
            if (length >= 2) {
                rate(rateOfTimeConstant(body[0]));
                samples += double(length - 2) / bytesPerSample;
            }
            bytesPerSample = 1;
            break;
        case kContinue:
            samples += double(length) / bytesPerSample;
            break;
        case kSilence:
            if (length >= 3) {
                rate(rateOfTimeConstant(body[2]));
                samples += double(little(body, 2)) + 1;
            }
            break;
        case kExtended:
            // Rate and channels of the next sound block.
            if (length >= 4) {
                const int channels = body[3] ? 2 : 1;
                rate(rateOfExtended(little(body, 2), channels));
                bytesPerSample = channels;
            }
            break;
        case kNewSound:
            if (length >= 12) {
                const double channels = std::max<uint32_t>(body[5], 1);
                // Channels and bytes per sample are at least 1, so 4-bit data counts one byte per
                // sample and a zero channel byte cannot divide by zero.
                const double width = std::max<uint32_t>(body[4] / 8, 1);
                rate(little(body, 4));
                samples += double(length - 12) / (channels * width);
            }
            break;
        default:  // markers, text, repeats: no audio of their own
            break;
        }
        at += 4 + length;
    }
    if (samples == 0) return 0;
    // Samples with no rate anywhere: at the slowest rate a time constant gives.
    return samples / (lowestRate > 0 ? lowestRate : rateOfTimeConstant(0));
}

bool VocLength::cutShort(const uint8_t* bytes, size_t size)
{
    if (!hasHeader(bytes, size)) return false;
    size_t at = firstBlock(bytes);
    while (at < size && bytes[at] != kEnd) {
        if (size - at < 4) return true;
        const size_t claimed = little(bytes + at + 1, 3);
        // Unlike seconds(), the claim is not clamped here: the first block running past the end
        // answers true, and so do 1 to 3 stray bytes after the last block.
        if (claimed > size - at - 4) return true;
        at += 4 + claimed;
    }
    return false;
}
