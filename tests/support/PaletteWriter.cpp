/*
 * Appends IFF chunks to one body buffer in call order and wraps that body in a FORM of type PALT
 * or "PAL " on request. The build methods are const and leave the body as it is, so both forms, or
 * several copies, can be taken from one writer. The static helpers make 256-triple palettes to
 * pass to palt, blwh and cmap.
 */
#include "support/PaletteWriter.h"

#include "support/IffWriter.h"

namespace vftest {

namespace {

// The optional header word goes first, low byte first. With 256 triples this gives 4 + 768 = 772
// bytes. Without a header the triples are copied unchanged.
std::vector<uint8_t> withHeader(const std::vector<uint8_t>& triples, std::optional<uint32_t> header)
{
    std::vector<uint8_t> out;
    if (header) {
        // When k is 0 the shift is 0, so bits 0 to 7 come out first.
        for (int k = 0; k < 4; ++k) out.push_back(static_cast<uint8_t>(*header >> (8 * k)));
    }
    out.insert(out.end(), triples.begin(), triples.end());
    return out;
}

} // namespace

PaletteWriter& PaletteWriter::chunk(const char* tag, const std::vector<uint8_t>& data)
{
    // Each chunk is framed by its own IffWriter and then appended, so it gets exactly the framing
    // IffWriter gives a lone chunk.
    IffWriter w;
    w.chunk(tag, data);
    body_.insert(body_.end(), w.data().begin(), w.data().end());
    return *this;
}

PaletteWriter& PaletteWriter::palt(const std::vector<uint8_t>& triples, std::optional<uint32_t> header)
{
    return chunk("PALT", withHeader(triples, header));
}

PaletteWriter& PaletteWriter::blwh(const std::vector<uint8_t>& triples)
{
    return chunk("BLWH", triples);
}

PaletteWriter& PaletteWriter::cmap(const std::vector<uint8_t>& triples, std::optional<uint32_t> header)
{
    return chunk("CMAP", withHeader(triples, header));
}

PaletteWriter& PaletteWriter::ignoredChunks()
{
    chunk("INFO", {1, 2, 3, 4});
    chunk("SKYC", std::vector<uint8_t>(12, 63));
    chunk("RANG", {0, 16, 32});
    chunk("TABL", std::vector<uint8_t>(256, 9));
    // The nested BILD form is built in writers of its own and appended as one block after the four
    // flat chunks.
    IffWriter bild;
    bild.chunk("INFO", std::vector<uint8_t>{5});
    bild.chunk("TABL", std::vector<uint8_t>(768, 63));
    IffWriter form;
    form.form("BILD", bild);
    body_.insert(body_.end(), form.data().begin(), form.data().end());
    return *this;
}

std::vector<uint8_t> PaletteWriter::paltForm() const
{
    IffWriter w;
    w.form("PALT", body_);
    return w.take();
}

std::vector<uint8_t> PaletteWriter::palForm() const
{
    IffWriter w;
    w.form("PAL ", body_);
    return w.take();
}

std::vector<uint8_t> PaletteWriter::uniform(uint8_t r, uint8_t g, uint8_t b)
{
    std::vector<uint8_t> out;
    // This gives 256 * 3 = 768 bytes.
    for (int i = 0; i < 256; ++i) out.insert(out.end(), {r, g, b});
    return out;
}

std::vector<uint8_t> PaletteWriter::ramp6()
{
    std::vector<uint8_t> out;
    // For example, entry 70 gives 70 % 64 = 6, then 140 % 64 = 12, then 63 - 6 = 57.
    for (int i = 0; i < 256; ++i)
        out.insert(out.end(), {static_cast<uint8_t>(i % 64), static_cast<uint8_t>(2 * i % 64),
                               static_cast<uint8_t>(63 - i % 64)});
    return out;
}

std::vector<uint8_t> PaletteWriter::ramp8()
{
    std::vector<uint8_t> out;
    // The blue value wraps through the cast: entry 40 gives 280, which is stored as 24.
    for (int i = 0; i < 256; ++i)
        out.insert(out.end(), {static_cast<uint8_t>(i), static_cast<uint8_t>(255 - i), static_cast<uint8_t>(i * 7)});
    return out;
}

} // namespace vftest
