/*
 * Serialises an OptionsSpec as nested IFF. write() places screens under OPTS and shots under ESTB.
 * screen(), shot() and sprite() build each record's chunks in a fixed order, INFO or SHAP first.
 * Every group goes through group(), so one flag turns all nesting into either FORMs or plain
 * chunks. Optional parts that are absent write nothing.
 */
#include "support/OptionsWriter.h"

#include "support/ByteWriter.h"

namespace vftest {

namespace {

// Two bytes, in array order.
std::vector<uint8_t> pairBytes(const OptionsSpec::Pair& pair)
{
    return {pair[0], pair[1]};
}

} // namespace

// As a chunk, the group's body is its already-serialised chunk sequence stored as raw chunk data.
// Otherwise it is nested as a FORM.
void OptionsWriter::group(IffWriter& out, const std::string& tag, const IffWriter& body, bool asChunk)
{
    if (asChunk)
        out.chunk(tag, body.data());
    else
        out.form(tag, body);
}

IffWriter OptionsWriter::sprite(const OptionsSpec::Sprite& sprite)
{
    IffWriter w;
    // SHAP (id, shape entry) is always written, so a sprite with no optional fields yields that
    // one chunk.
    w.chunk("SHAP", std::vector<uint8_t>{sprite.id, sprite.shapeEntry});
    if (sprite.label) w.chunk("LABL", ByteWriter().strz(*sprite.label).take());
    if (sprite.rect) {
        ByteWriter b;
        // Four little-endian u16 values, 8 bytes. The sample's {10, 20, 110, 60} gives 0A 00 14 00
        // 6E 00 3C 00.
        for (uint16_t v : *sprite.rect) b.u16le(v);
        w.chunk("RECT", b.take());
    }
    if (sprite.tune) w.chunk("TUNE", pairBytes(*sprite.tune));
    // An empty sequence writes no chunk, so an empty SEQU chunk cannot be produced.
    if (!sprite.sequence.empty()) w.chunk("SEQU", sprite.sequence);
    if (sprite.info) w.chunk("INFO", *sprite.info);
    // CLCK is a flag: an empty chunk that is present or absent.
    if (sprite.click) w.chunk("CLCK", std::vector<uint8_t>{});
    if (sprite.quad) {
        ByteWriter b;
        for (uint16_t v : *sprite.quad) b.u16le(v);
        w.chunk("QUAD", b.take());
    }
    return w;
}

// Chunk order: INFO, COLR, TUNE, BACK, FORE, EXTR. BACK and FORE are written whenever present,
// even with no shapes or sprites; EXTR is written only when there are extras.
IffWriter OptionsWriter::screen(const OptionsSpec::Screen& screen, bool groupsAsChunks)
{
    IffWriter w;
    w.chunk("INFO", std::vector<uint8_t>{screen.id, screen.second});
    if (screen.colours) w.chunk("COLR", pairBytes(*screen.colours));
    if (screen.tune) w.chunk("TUNE", pairBytes(*screen.tune));
    if (screen.background) {
        IffWriter back;
        if (screen.background->palette) back.chunk("PALT", pairBytes(*screen.background->palette));
        for (const OptionsSpec::Pair& shape : screen.background->shapes) back.chunk("SHAP", pairBytes(shape));
        group(w, "BACK", back, groupsAsChunks);
    }
    if (screen.foreground) {
        IffWriter fore;
        if (screen.foreground->palette) fore.chunk("PALT", pairBytes(*screen.foreground->palette));
        // Sprites take no flag because they contain no groups; only the SPRT wrapper follows
        // groupsAsChunks.
        for (const OptionsSpec::Sprite& s : screen.foreground->sprites) group(fore, "SPRT", sprite(s), groupsAsChunks);
        group(w, "FORE", fore, groupsAsChunks);
    }
    if (!screen.extras.empty()) {
        IffWriter extras;
        for (const OptionsSpec::Pair& extra : screen.extras) extras.chunk("SHAP", pairBytes(extra));
        group(w, "EXTR", extras, groupsAsChunks);
    }
    return w;
}

IffWriter OptionsWriter::shot(const OptionsSpec::Shot& shot, bool groupsAsChunks)
{
    IffWriter w;
    w.chunk("INFO", std::vector<uint8_t>{shot.id, shot.second});
    if (!shot.layers.empty()) {
        IffWriter layers;
        for (const OptionsSpec::Layer& layer : shot.layers)
            layers.chunk(layer.kind == 2 ? "MOBL" : "SHAP", std::vector<uint8_t>(layer.bytes.begin(), layer.bytes.end()));
        group(w, "SHPS", layers, groupsAsChunks);
    }
    if (!shot.palettes.empty()) {
        IffWriter palettes;
        for (const OptionsSpec::Pair& palette : shot.palettes) palettes.chunk("PALT", pairBytes(palette));
        group(w, "PALS", palettes, groupsAsChunks);
    }
    return w;
}

// Aggregate fields follow Screen's declaration order, so {9, 8} are screen 15's colours and {5, 6}
// its tune. Shot 12's layers are kinds 1 and 2 with six bytes each.
OptionsSpec OptionsWriter::sample()
{
    OptionsSpec::Sprite exit;
    exit.id = 3;
    exit.shapeEntry = 40;
    exit.label = "Exit";
    exit.rect = std::array<uint16_t, 4>{10, 20, 110, 60};
    exit.tune = OptionsSpec::Pair{7, 1};
    exit.sequence = {2, 3, 4};
    exit.info = std::vector<uint8_t>{1, 2};
    exit.click = true;
    exit.quad = std::array<uint16_t, 8>{5, 6, 7, 8, 9, 10, 11, 12};
    OptionsSpec::Sprite plain;
    plain.id = 4;
    plain.shapeEntry = 41;

    OptionsSpec spec;
    spec.screens = {
        {15, 2, OptionsSpec::Pair{9, 8}, OptionsSpec::Pair{5, 6},
         OptionsSpec::Background{OptionsSpec::Pair{1, 0}, {{20, 0}, {21, 1}}},
         OptionsSpec::Foreground{OptionsSpec::Pair{2, 0}, {exit, plain}}, {{1, 30}, {2, 31}}},
        {128, 0, {}, {}, {}, {}, {}},
    };
    spec.shots = {{12, 3, {{1, {50, 1, 2, 3, 4, 5}}, {2, {51, 6, 7, 8, 9, 10}}}, {{3, 0}, {4, 1}}}};
    return spec;
}

// OPTS is written only for a non-empty screen list and ESTB only for a non-empty shot list,
// screens first. An empty spec writes an empty file.
std::vector<uint8_t> OptionsWriter::write(const OptionsSpec& spec)
{
    IffWriter file;
    if (!spec.screens.empty()) {
        IffWriter screens;
        for (const OptionsSpec::Screen& s : spec.screens) group(screens, "SCEN", screen(s, spec.groupsAsChunks), spec.groupsAsChunks);
        group(file, "OPTS", screens, spec.groupsAsChunks);
    }
    if (!spec.shots.empty()) {
        IffWriter shots;
        for (const OptionsSpec::Shot& s : spec.shots) group(shots, "SHOT", shot(s, spec.groupsAsChunks), spec.groupsAsChunks);
        group(file, "ESTB", shots, spec.groupsAsChunks);
    }
    return file.take();
}

} // namespace vftest
