// Writes the seed corpus of fuzz_iff into the folder given as argument.
#include "support/ByteWriter.h"
#include "support/IffWriter.h"
#include "support/SeedCorpus.h"

#include <string>
#include <vector>

using vftest::ByteWriter;
using vftest::IffWriter;
using Bytes = std::vector<uint8_t>;

int main(int argc, char** argv)
{
    vftest::SeedCorpus corpus(argc, argv);
    if (!corpus.ok()) return 2;

    // The payload holds four single bytes, a 16-bit little-endian value, the text "NAME", a zero
    // byte and a 32-bit big-endian 7. Little and big byte order are mixed in one chunk.
    const Bytes fields = ByteWriter().u8(1).u8(8).u8(17).u8(4).u16le(0x1234).str("NAME").u8(0).u32be(7).take();
    IffWriter leafs;
    // The last chunk, PALT, has an empty payload, so the leaf list ends with a zero-length chunk.
    leafs.chunk("DATA", fields).chunk("INFO", Bytes{1, 2, 3}).chunk("NAME", std::string("PILOT")).chunk("PALT", Bytes{});
    IffWriter sub;
    sub.form("SUBF", leafs).chunk("A", Bytes{5});
    IffWriter root;
    // The FORMs nest three deep, ROOT over LIST over SUBF. A DATA chunk follows the LIST inside
    // ROOT.
    root.form("ROOT", IffWriter().form("LIST", sub).chunk("DATA", fields));
    corpus.add(root.data());
    corpus.add(IffWriter().form("ROOT", leafs).form("OTHR", leafs).take());
    // These two seeds differ only in the id of the second chunk, PALT here and AABB next. The
    // first chunk, of odd length, uses the unpadded option in both.
    corpus.add(IffWriter().chunk("INFO", Bytes{1, 2, 3}, IffWriter::Options::unpadded()).chunk("PALT", Bytes{1, 2}).take());
    corpus.add(IffWriter().chunk("INFO", Bytes{1, 2, 3}, IffWriter::Options::unpadded()).chunk("AABB", Bytes{1, 2}).take());
    // The declared size of 200 comes from Options::sized instead of the body length, and
    // truncate(40) then keeps only the start of the output.
    corpus.add(IffWriter().form("ROOT", leafs.data(), IffWriter::Options::sized(200)).truncate(40).take());
    corpus.add(IffWriter().chunk("DATA", fields, IffWriter::Options::sized(0xFFFFFF00u)).take());
    // The ROOT FORM has an empty body but declares a size of 2, so its claim overlaps the DATA
    // chunk written after it.
    corpus.add(IffWriter().form("ROOT", Bytes{}, IffWriter::Options::sized(2)).chunk("DATA", fields).take());
    // The chunk id is 'A' followed by three NUL bytes, built with an explicit length of 4 so the
    // NULs are kept. Three raw bytes that belong to no chunk follow it.
    corpus.add(IffWriter().chunk(std::string("A\0\0\0", 4), fields).raw(Bytes{1, 2, 3}).take());
    return corpus.finish();
}
