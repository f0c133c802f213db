/*
 * Serializes IntelNumbers little-endian into the NUMS record and wraps it in a FORM INTL, with an
 * optional VERS chunk placed first.
 */
#include "support/IntelWriter.h"

#include "support/ByteWriter.h"
#include "support/IffWriter.h"

namespace vftest {

std::vector<uint8_t> intelNumbers(const IntelNumbers& n)
{
    ByteWriter w;
    // Field order is the record layout: 4 + 2 + 2 + 12 + 12 + 4 + 24 + 4 + 1 = 65 bytes.
    w.i32le(n.baseValue).i16le(n.firstCount).i16le(n.secondCount);
    for (int32_t v : n.firstPoint) w.i32le(v);
    for (int32_t v : n.secondPoint) w.i32le(v);
    w.i32le(n.scaleValue);
    for (int32_t v : n.integerValues) w.i32le(v);
    w.i32le(n.lastValue).u8(n.flagByte);
    return w.take();
}

std::vector<uint8_t> intelFile(const IntelNumbers& n, std::optional<uint16_t> version)
{
    IffWriter body;
    if (version) body.chunk("VERS", ByteWriter().u16le(*version).take());
    // 65 is odd, so the chunk gets a pad byte and the FORM body is 8 + 65 + 1 bytes after any VERS
    // chunk.
    body.chunk("NUMS", intelNumbers(n));
    return IffWriter().form("INTL", body).take();
}

} // namespace vftest
