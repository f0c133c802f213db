// Writes a seed corpus for the density table: an altitude, then the table.
#include "support/ByteWriter.h"
#include "support/SeedCorpus.h"

#include <cstring>

using namespace vftest;

namespace {

uint32_t bitsOf(float f)
{
    uint32_t u;
    std::memcpy(&u, &f, 4);
    return u;
}

} // namespace

int main(int argc, char** argv)
{
    SeedCorpus corpus(argc, argv);
    if (!corpus.ok()) return 2;
    corpus.add("three", ByteWriter().u32le(bitsOf(300.0f)).u32le(1000).u32le(900).u32le(800).take());
    corpus.add("high", ByteWriter().u32le(bitsOf(1.0e30f)).u32le(1225).u32le(1100).take());
    corpus.add("no-table", ByteWriter().u32le(bitsOf(8000.0f)).take());
    return corpus.finish();
}
