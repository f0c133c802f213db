/*
 * Turns a voice clip into interleaved 16-bit samples by walking its blocks from the header's
 * first-block offset until an end block or the end of the bytes. Sound, continuation and
 * new-format blocks feed their frames to a resampler, silence blocks add zero frames, and an
 * extended block sets the rate and channels of the next sound block. The resampler appends to the
 * caller's vector and refuses any block that would take the total past the frame bound, which
 * fails the whole decode with an empty result.
 */
#include "audio/VocDecoder.h"

#include "audio/VocBlocks.h"

#include <algorithm>

using namespace VocBlocks;

namespace {

// Codecs this decoder plays: 8-bit unsigned and 16-bit signed samples.
constexpr uint16_t kCodecUnsigned8 = 0;
constexpr uint16_t kCodecSigned16 = 4;

// The format of the samples a block holds.
struct BlockFormat {
    double rate = 0;
    int channels = 1;
    int width = 1;  // bytes per sample of one channel
    bool playable = false;
};

// Appends one block's frames, resampled from `format.rate` to `rate` by
// linear interpolation, as `channels` output channels.
class Resampler {
public:
    Resampler(int rate, int channels, size_t maxFrames, std::vector<int16_t>& out)
        : rate(rate), channels(channels), maxFrames(maxFrames), out(out)
    {
    }

    // False when the clip would expand past the bound.
    bool append(const uint8_t* data, size_t bytes, const BlockFormat& format)
    {
        const size_t frameBytes = static_cast<size_t>(format.channels * format.width);
        const size_t frames = bytes / frameBytes;
        // A block too short for one whole frame, or with no usable rate, adds nothing yet still
        // counts as fitting.
        if (frames == 0 || format.rate <= 0) return true;
        const double step = format.rate / rate;
        // Output frames for this block, truncated: at 11025 Hz into 22050 Hz the step is 0.5, so
        // 100 frames give 200. The bound is checked against all frames so far before anything is
        // written.
        const size_t produced = static_cast<size_t>(frames / step);
        if (framesOut() + produced > maxFrames) return false;
        for (size_t i = 0; i < produced; ++i) {
            const double at = i * step;
            // Both neighbours are clamped to the last frame, so the final outputs repeat it
            // instead of reading past the block; output frame 3 at step 0.5 sits at 1.5, halfway
            // between frames 1 and 2.
            const size_t k = std::min(static_cast<size_t>(at), frames - 1);
            const size_t next = std::min(k + 1, frames - 1);
            const double t = at - static_cast<double>(k);
            for (int c = 0; c < channels; ++c) {
                // A mono block is copied to every output channel; a stereo block into mono output
                // keeps only its first channel.
                const int source = std::min(c, format.channels - 1);
                const double a = sample(data, k, source, format);
                const double b = sample(data, next, source, format);
                out.push_back(static_cast<int16_t>(a + (b - a) * t));
            }
        }
        return true;
    }

    bool silence(size_t frames, double fromRate)
    {
        if (fromRate <= 0) return true;
        const size_t produced = static_cast<size_t>(frames * (rate / fromRate));
        if (framesOut() + produced > maxFrames) return false;
        out.insert(out.end(), produced * static_cast<size_t>(channels), int16_t{0});
        return true;
    }

private:
    size_t framesOut() const { return out.size() / static_cast<size_t>(channels); }

    static double sample(const uint8_t* data, size_t frame, int channel, const BlockFormat& format)
    {
        const uint8_t* p = data + (frame * format.channels + channel) * format.width;
        // 8-bit samples are centred on 128 and scaled up: 0 gives -32768, 128 gives 0, 255 gives
        // 32512.
        if (format.width == 1) return (static_cast<int>(p[0]) - 128) * 256.0;
        return static_cast<int16_t>(static_cast<uint16_t>(p[0] | p[1] << 8));
    }

    int rate;
    int channels;
    size_t maxFrames;
    std::vector<int16_t>& out;
};

} // namespace

bool VocDecoder::isVoc(const uint8_t* bytes, size_t size)
{
    return hasHeader(bytes, size);
}

bool VocDecoder::decode(const uint8_t* bytes, size_t size, int rate, int channels, size_t maxFrames,
                        std::vector<int16_t>& samples, std::string& error)
{
    samples.clear();
    if (!isVoc(bytes, size) || rate <= 0 || channels <= 0) {
        error = "not a voice clip";
        return false;
    }
    Resampler resampler(rate, channels, maxFrames, samples);
    BlockFormat current;         // of the last sound block, for continuations
    BlockFormat extended;        // set by an extended block for the next sound block
    bool extendedSet = false;
    size_t at = firstBlock(bytes);
    bool anySound = false;
    while (at < size && bytes[at] != kEnd) {
        // A block header is the type byte and a 3-byte length; fewer than 4 bytes left ends the
        // walk.
        if (size - at < 4) break;
        const uint8_t type = bytes[at];
        const size_t claimed = little(bytes + at + 1, 3);
        const uint8_t* body = bytes + at + 4;
        // A length claimed past the end is cut to what is there, so a truncated clip plays as far
        // as it goes.
        const size_t length = std::min(claimed, size - at - 4);
        bool fits = true;
        switch (type) {
        case kSound:
            if (length >= 2) {
                BlockFormat f;
                f.rate = rateOfTimeConstant(body[0]);
                // An extended block's rate and channels replace the time constant's rate for this
                // one block only.
                if (extendedSet) {
                    f = extended;
                    extendedSet = false;
                }
                f.width = 1;
                // Other codecs are recorded as unplayable, so the continuation blocks that follow
                // are skipped too.
                f.playable = body[1] == kCodecUnsigned8;
                current = f;
                if (f.playable) {
                    fits = resampler.append(body + 2, length - 2, f);
                    anySound = true;
                }
            }
            break;
        case kContinue:
            if (current.playable) fits = resampler.append(body, length, current);
            break;
        case kSilence:
            if (length >= 3) {
                // The stored length is one less than the frame count: 9999 at time constant 156,
                // which is 10000 Hz, gives one second of silence.
                fits = resampler.silence(size_t{little(body, 2)} + 1, rateOfTimeConstant(body[2]));
                anySound = true;
            }
            break;
        case kExtended:
            if (length >= 4) {
                extended.channels = body[3] ? 2 : 1;
                extended.rate = rateOfExtended(little(body, 2), extended.channels);
                extendedSet = true;
            }
            break;
        case kNewSound:
            if (length >= 12) {
                BlockFormat f;
                f.rate = little(body, 4);
                const int bits = body[4];
                f.channels = body[5] == 2 ? 2 : 1;
                const uint16_t codec = static_cast<uint16_t>(little(body + 6, 2));
                f.width = bits == 16 ? 2 : 1;
                // Played only with 1 or 2 channels, 1000 to 192000 Hz, and either 8-bit codec 0 or
                // 16-bit codec 4.
                f.playable = body[5] >= 1 && body[5] <= 2 && f.rate >= 1000 && f.rate <= 192000 &&
                             ((codec == kCodecUnsigned8 && bits == 8) || (codec == kCodecSigned16 && bits == 16));
                current = f;
                if (f.playable) {
                    fits = resampler.append(body + 12, length - 12, f);
                    anySound = true;
                }
            }
            break;
        default:  // markers, text, repeats: nothing to play
            break;
        }
        if (!fits) {
            samples.clear();
            error = "the clip would play longer than the mixer allows";
            return false;
        }
        // Advancing by the clamped length puts a truncated block's end at the buffer's end, which
        // closes the loop.
        at += 4 + length;
    }
    if (!anySound || samples.empty()) {
        samples.clear();
        error = "no sound this mixer plays in the clip";
        return false;
    }
    return true;
}
