#pragma once
#include <cstdint>
#include <optional>
#include <vector>

namespace vftest {

// Writes palette IFF files: FORM PALT with PALT (6-bit triples, optionally
// after a header word, which makes the chunk 772 bytes) and BLWH chunks, or
// FORM "PAL " with a CMAP chunk (8-bit triples). The chunks go into the FORM
// in the order they are added.
class PaletteWriter {
public:
    PaletteWriter& palt(const std::vector<uint8_t>& triples, std::optional<uint32_t> header = std::nullopt);
    PaletteWriter& blwh(const std::vector<uint8_t>& triples);
    PaletteWriter& cmap(const std::vector<uint8_t>& triples, std::optional<uint32_t> header = std::nullopt);
    // The chunks a reader passes over: INFO, SKYC, RANG, TABL and a FORM BILD
    // holding INFO and TABL.
    PaletteWriter& ignoredChunks();
    // Any chunk, for damaged or unknown content.
    PaletteWriter& chunk(const char* tag, const std::vector<uint8_t>& data);

    std::vector<uint8_t> paltForm() const;  // FORM PALT { chunks }
    std::vector<uint8_t> palForm() const;   // FORM "PAL " { chunks }

    // 256 triples of one colour.
    static std::vector<uint8_t> uniform(uint8_t r, uint8_t g, uint8_t b);
    // 256 triples whose entry i is (i mod 64, 2i mod 64, 63 - i mod 64):
    // every 6-bit value appears, no two neighbouring entries are equal.
    static std::vector<uint8_t> ramp6();
    // 256 triples whose entry i is (i, 255 - i, i * 7 mod 256).
    static std::vector<uint8_t> ramp8();

private:
    std::vector<uint8_t> body_;
};

} // namespace vftest
