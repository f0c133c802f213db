/*
 * Builders for HUD layout files. words and wordsAt encode INFO payloads as 16-bit words, element,
 * ladder and textLayout build form bodies with IffWriter, and fullSet assembles a complete set
 * from them, with shapes from the shapechunk helpers. hudFile wraps the sets in CHUD and REAL
 * forms.
 */
#include "support/HudWriter.h"

#include "support/ByteWriter.h"
#include "support/IffWriter.h"
#include "support/ShapeChunkWriter.h"

namespace vftest::hudfile {

using namespace shapechunk;

Bytes words(const std::vector<int16_t>& values)
{
    ByteWriter w;
    // Each value takes two bytes, low byte first: {1, -1} gives 01 00 FF FF.
    for (int16_t v : values) w.i16le(v);
    return w.take();
}

Bytes wordsAt(size_t count, const std::vector<std::pair<size_t, int16_t>>& values)
{
    std::vector<int16_t> all(count, 0);
    // at() throws for an index at or past count; a repeated index keeps its last value.
    for (const auto& [index, value] : values) all.at(index) = value;
    return words(all);
}

Bytes infoBlock(int16_t lead, const std::array<int16_t, 6>& points, const std::string& label)
{
    ByteWriter w;
    w.i16le(lead);
    for (int16_t p : points) w.i16le(p);
    // The block is 2 + 12 + 8 = 22 bytes.
    w.fixed(label, 8);
    return w.take();
}

Bytes element(const Bytes& info, const Bytes& shap, const Bytes& shp2)
{
    IffWriter body;
    body.chunk("INFO", info);
    // With both shapes empty, the element holds only its INFO chunk.
    if (!shap.empty()) body.chunk("SHAP", shap);
    if (!shp2.empty()) body.chunk("SHP2", shp2);
    return body.take();
}

Bytes ladder(const Bytes& vectorInfo, const Bytes& vectorShap, const std::array<int16_t, 5>& values)
{
    IffWriter body;
    body.form("VECT", IffWriter().chunk("INFO", vectorInfo).chunk("SHAP", vectorShap))
        .form("LADD", IffWriter().chunk("INFO", words({values.begin(), values.end()})));
    return body.take();
}

Bytes textLayout(const std::vector<std::pair<std::string, std::array<int16_t, 3>>>& fields)
{
    IffWriter body;
    // Each field's chunk is three words, six bytes.
    for (const auto& [tag, values] : fields) body.chunk(tag, words({values[0], values[1], values[2]}));
    return body.take();
}

Bytes fullSet(uint8_t seed)
{
    const int16_t s = seed;
    auto shape = [seed](int width, int height) {
        // The seed widens each picture and shifts its colour: with seed 3, shape(3, 4) is a 6 x 4
        // picture in colour 13, packed with the LZ header because 3 is odd.
        const RleImage image = picture(width + seed, height, static_cast<uint8_t>(10 + seed));
        return seed % 2 ? lzHeaded(image) : headed(image, 8);
    };
    // A simple element: INFO of seed, 1, 2 and one shape of the given width and height 2.
    auto plain = [seed, &shape](int width) { return element({seed, 1, 2}, shape(width, 2)); };
    IffWriter set;
    // Forms go into the set in the order written here. LCOS and TARG carry PAKs of fixed pictures
    // rather than seeded shapes, so only their INFO varies with the seed.
    set.form("HINF", IffWriter().chunk("INFO", infoBlock(s, {1, 2, 3, 4, 5, 6}, "HUD" + std::to_string(seed))))
        .form("ASPD", element(wordsAt(22, {{0, 10}, {1, 20}, {10, s}, {19, 30}, {21, 40}}), shape(3, 4)))
        .form("ALTI", element(wordsAt(22, {{0, 11}, {1, 21}, {10, s}, {19, 31}, {21, 41}}), shape(4, 4), shape(2, 2)))
        .form("LADD", ladder({1, 2, 3}, shape(5, 5), {s, 2, 3, 4, 5}))
        .form("HEAD", element(wordsAt(19, {{0, 12}, {1, 22}, {10, s}, {14, 32}, {18, 42}}), shape(6, 3), shape(1, 3)))
        .form("COLL", plain(1))
        .form("STAL", plain(2))
        .form("FUEL", plain(3))
        .form("LCOS", element({seed}, pak({picture(2, 2, 5), picture(3, 3, 6)})))
        .form("TARG", element({seed}, pak({picture(4, 4, 7)})))
        .form("MISD", plain(4))
        .form("CIRC", IffWriter().chunk("INFO", words({s, static_cast<int16_t>(s + 1)})))
        .form("CROS", plain(5))
        .form("CCIP", plain(6))
        .form("CCRP", plain(7))
        .form("STRF", plain(8))
        .form("TTAG", textLayout({{"CLSR", {1, s, 2}}, {"TARG", {1, 3, 4}}, {"NUMW", {1, 5, 6}}, {"HUDM", {1, 7, 8}},
                                  {"IRNG", {1, 9, 10}}, {"GFRC", {1, 11, 12}}, {"MAXG", {1, 13, 14}},
                                  {"MACH", {1, 15, 16}}, {"WAYP", {1, 17, 18}}, {"RALT", {1, 19, 20}},
                                  {"LNDG", {1, 21, 22}}, {"FLAP", {0, 10, 20}}, {"SPDB", {1, 23, 24}},
                                  {"THRO", {1, 25, 26}}, {"CALA", {1, 27, 28}}}));
    return set.take();
}

Bytes hudFile(const std::vector<std::pair<std::string, Bytes>>& sets)
{
    IffWriter chud;
    for (const auto& [type, body] : sets) chud.form(type, body);
    // The sets are nested as FORM CHUD inside FORM REAL.
    return IffWriter().form("REAL", IffWriter().form("CHUD", chud)).take();
}

} // namespace vftest::hudfile
