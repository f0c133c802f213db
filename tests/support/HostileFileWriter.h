#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace vftest {

// Small files whose sizes claim far more than the files hold, in the shapes
// that cost readers most: each reader must spend time and memory in
// proportion to the bytes held. Shared by the fuzz seed writers and the test
// that measures the readers.
namespace hostile {

// What a FORM claims in these files: the most the reader pads a file to.
uint32_t claimedForm();

// FORMs of `types`, from the top down, every one claiming claimedForm(); in
// the deepest a chunk `first` holding `firstBody`, then a chunk `claiming`
// whose size field (0x7FFFFFFF) is larger than any buffer, followed by
// `claimingBody`. The claiming chunk is not the first of its FORM.
std::vector<uint8_t> chunkClaimingAfterChunk(const std::vector<std::string>& types, const std::string& first,
                                             const std::vector<uint8_t>& firstBody, const std::string& claiming,
                                             const std::vector<uint8_t>& claimingBody);

// 256 copies side by side of a FORM of the next-to-last type holding a FORM
// of the last type that claims `claimed` bytes and holds `leaf`, inside
// FORMs of the earlier types: the file's allowance of padding split into
// many small claims.
std::vector<uint8_t> smallClaimsSideBySide(const std::vector<std::string>& types, const std::vector<uint8_t>& leaf,
                                           uint32_t claimed = 256u * 1024u);

// An RLE shape of a few bytes whose header claims the largest frame a
// shape may have (1280 x 800) and that draws nothing.
std::vector<uint8_t> hugeEmptyShape();

// A PAK of `count` shapes of hugeEmptyShape().
std::vector<uint8_t> hugeShapeArchive(int count);

// A Creative Voice file of one sound block of a single sample and `silences`
// silence blocks, each claiming 65536 samples at 3922 Hz: less than
// a kilobyte that decodes to minutes of audio.
std::vector<uint8_t> silentVoc(int silences = 128);

} // namespace hostile
} // namespace vftest
