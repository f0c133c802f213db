/*
 * Writers of small hostile files whose size fields claim far more than they hold. The IFF ones are
 * built with IffWriter from the innermost chunks outward, the shape archive with PakWriter, and
 * the voice file with ByteWriter behind vocHeader.
 */
#include "support/HostileFileWriter.h"

#include "support/ByteWriter.h"
#include "support/IffWriter.h"
#include "support/PakWriter.h"
#include "support/VocWriter.h"

namespace vftest::hostile {

namespace {

// The largest value a signed 32-bit size can hold.
constexpr uint32_t kLargerThanAnyBuffer = 0x7FFFFFFF;

} // namespace

uint32_t claimedForm()
{
    // 67108856 bytes, so with its 8-byte header the claimed FORM spans exactly 64 MiB.
    return 64u * 1024u * 1024u - 8u;
}

std::vector<uint8_t> chunkClaimingAfterChunk(const std::vector<std::string>& types, const std::string& first,
                                             const std::vector<uint8_t>& firstBody, const std::string& claiming,
                                             const std::vector<uint8_t>& claimingBody)
{
    std::vector<uint8_t> body = IffWriter()
                                    .chunk(first, firstBody)
                                    .chunk(claiming, claimingBody, IffWriter::Options::sized(kLargerThanAnyBuffer))
                                    .take();
    // Wraps from the last type to the first, so types[0] ends outermost: {"A", "B"} gives FORM A {
    // FORM B { chunks } }. An empty list leaves the bare chunks.
    for (size_t level = types.size(); level-- > 0;)
        body = IffWriter().form(types[level], body, IffWriter::Options::sized(claimedForm())).take();
    return body;
}

std::vector<uint8_t> smallClaimsSideBySide(const std::vector<std::string>& types, const std::vector<uint8_t>& leaf,
                                           uint32_t claimed)
{
    return IffWriter::claimingForms(types, leaf, IffWriter::Claim::Repeated, claimed, 256);
}

std::vector<uint8_t> hugeEmptyShape()
{
    // right = R + 1 and bottom = B + 1: 640 + 640 columns, 400 + 400 rows;
    // then the end marker.
    return ByteWriter().i16le(639).i16le(640).i16le(400).i16le(399).u16le(0).take();
}

std::vector<uint8_t> hugeShapeArchive(int count)
{
    PakWriter pak;
    // A count of zero or less builds an archive with no shapes.
    for (int i = 0; i < count; ++i) pak.plain(hugeEmptyShape());
    return pak.build();
}

std::vector<uint8_t> silentVoc(int silences)
{
    ByteWriter w = vocHeader();
    // One sample at the slowest rate the decoder takes (a time constant of
    // 1: 3922 Hz; it refuses 0).
    w.u8(1).u24le(3).u8(1).u8(0).u8(0x80);
    // Silence blocks: 65536 samples each at the same rate.
    for (int i = 0; i < silences; ++i) w.u8(3).u24le(3).u16le(0xFFFF).u8(1);
    // Block type 0 ends the file.
    w.u8(0);
    return w.take();
}

} // namespace vftest::hostile
