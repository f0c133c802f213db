/*
 * Builds cockpit layout files as nested IFF bytes for tests. The small builders each return a
 * chunk or form body, and chunkIf and formIf drop any part passed as empty bytes, so a test can
 * leave a record out just by passing {}. fullCockpit fills every record with pictures of differing
 * sizes and colours. instrumentCockpit instead takes its colours and places from the instruments
 * constants, so pixel tests can tell each piece apart. Both wrap their body in FORM CKPT through
 * cockpitFile.
 */
#include "support/CockpitWriter.h"

#include "support/ByteWriter.h"
#include "support/IffWriter.h"
#include "support/ShapeChunkWriter.h"

namespace vftest::ckptfile {

using namespace shapechunk;

namespace {

void chunkIf(IffWriter& w, const std::string& tag, const Bytes& data)
{
    // An empty payload writes nothing at all, not a zero-length chunk; formIf below keeps the same
    // rule for forms.
    if (!data.empty()) w.chunk(tag, data);
}

void formIf(IffWriter& w, const std::string& type, const Bytes& body)
{
    if (!body.empty()) w.form(type, body);
}

} // namespace

Bytes artp(const std::vector<RleImage>& images, size_t trailing)
{
    Bytes bytes = headedPak(images);
    // Appends `trailing` filler bytes of 0xAB after the PAK, past what its headers count; the
    // default of zero adds nothing.
    bytes.insert(bytes.end(), trailing, 0xAB);
    return bytes;
}

Bytes radarInfo(uint16_t extra1, uint16_t extra2, uint16_t x2, uint16_t y2, int16_t x, int16_t y)
{
    ByteWriter w;
    // Four words, 12 filler bytes of 0x77, then signed x and y: 8 + 12 + 4 = 24 bytes, the RAWS
    // INFO size.
    w.u16le(extra1).u16le(extra2).u16le(x2).u16le(y2).fill(12, 0x77).i16le(x).i16le(y);
    return w.take();
}

Bytes panelInfo(uint16_t x, uint16_t y)
{
    ByteWriter w;
    w.u16le(x).u16le(y);
    return w.take();
}

Bytes warningsInfo(uint16_t x2, uint16_t y2, uint16_t x, uint16_t y)
{
    ByteWriter w;
    // Four filler bytes of 0x55 come before the four words, 12 bytes in all.
    w.fill(4, 0x55).u16le(x2).u16le(y2).u16le(x).u16le(y);
    return w.take();
}

Bytes radarForm(const Bytes& info, const Bytes& symb, const Bytes& zoom, const Bytes& norm)
{
    IffWriter shapes;
    chunkIf(shapes, "SYMB", symb);
    chunkIf(shapes, "ZOOM", zoom);
    chunkIf(shapes, "NORM", norm);
    IffWriter body;
    chunkIf(body, "INFO", info);
    // The SHAP form is dropped whenever the three shape chunks leave shapes.data() empty.
    formIf(body, "SHAP", shapes.data());
    return body.take();
}

Bytes panelForm(const Bytes& info, const Bytes& shap)
{
    IffWriter body;
    chunkIf(body, "INFO", info);
    chunkIf(body, "SHAP", shap);
    return body.take();
}

Bytes instBody(const Bytes& raws, const Bytes& alti, const Bytes& airs, const Bytes& mwrn)
{
    IffWriter body;
    formIf(body, "RAWS", raws);
    formIf(body, "ALTI", alti);
    formIf(body, "AIRS", airs);
    formIf(body, "MWRN", mwrn);
    return body.take();
}

Bytes mfdsBody(size_t shapesPerPage)
{
    IffWriter body;
    // COMM has a fixed three-byte INFO and no shapes.
    body.form("COMM", IffWriter().chunk("INFO", Bytes{1, 2, 3}));
    const char* pages[] = {"AARD", "AGRD", "GCAM", "WEAP", "DAMG"};
    for (size_t p = 0; p < 5; ++p) {
        std::vector<RleImage> images;
        for (size_t i = 0; i < shapesPerPage; ++i)
            images.push_back(picture(static_cast<int>(2 + p), static_cast<int>(1 + i), static_cast<uint8_t>(40 + p)));
        // Page p gets INFO byte p and shapesPerPage pictures of (2 + p) by (1 + i) in colour 40 +
        // p. With shapesPerPage 2, WEAP (p = 3) holds a 5x1 and a 5x2 of colour 43.
        body.form(pages[p], IffWriter().chunk("INFO", Bytes{static_cast<uint8_t>(p)}).chunk("SHAP", pak(images)));
    }
    return body.take();
}

Bytes moniBody(const Bytes& info, const Bytes& spot, const Bytes& shap, const Bytes& damg, const Bytes& mfds,
               const Bytes& inst)
{
    IffWriter body;
    chunkIf(body, "INFO", info);
    chunkIf(body, "SPOT", spot);
    chunkIf(body, "SHAP", shap);
    chunkIf(body, "DAMG", damg);
    formIf(body, "MFDS", mfds);
    formIf(body, "INST", inst);
    return body.take();
}

Bytes cockpitFile(const Bytes& ckptBody)
{
    return IffWriter().form("CKPT", ckptBody).take();
}

Bytes fullCockpit(const std::string& objectName)
{
    std::vector<RleImage> views;
    // Views 10 to 14 wide, each 6 high, in colours 20 to 24.
    for (int v = 0; v < 5; ++v) views.push_back(picture(10 + v, 6, static_cast<uint8_t>(20 + v)));
    // RAWS fills all three shape sets, with ZOOM as one LZ-compressed headed shape. ALTI and AIRS
    // share panelInfo, and MWRN uses the longer warnings INFO.
    const Bytes inst = instBody(
        radarForm(radarInfo(1, 2, 3, 4, 5, 6), pak({picture(1, 1, 60), picture(2, 2, 61)}),
                  lzHeaded(picture(9, 9, 62)), pak({picture(7, 7, 63)})),
        panelForm(panelInfo(100, 110), pak({picture(3, 3, 64)})), panelForm(panelInfo(120, 130), pak({picture(4, 3, 65)})),
        panelForm(warningsInfo(140, 150, 160, 170), pak({picture(2, 5, 66), picture(5, 2, 67)})));

    IffWriter body;
    body.chunk("INFO", Bytes{9, 8, 7})
        .chunk("ARTP", artp(views))
        .chunk("VTMP", encodeRleShape(picture(3, 2, 30)))
        .chunk("EJEC", headedPak({picture(8, 8, 31), picture(6, 6, 32), picture(4, 4, 33)}))
        .chunk("GUNF", pak({picture(5, 5, 34)}))
        .chunk("GHUD", pak({picture(6, 4, 35), picture(2, 2, 36)}));
    // FORM REAL, and with it the 3D cockpit's object name, is only written for a non-empty name.
    if (!objectName.empty())
        body.form("REAL", IffWriter().chunk("INFO", Bytes{4, 5}).chunk("OBJS", objectName));
    // CHUD names the HUD file, and FADE is a raw four-byte chunk after the monitor.
    body.form("CHUD", IffWriter().chunk("FILE", "HUD.IFF"))
        .form("MONI", moniBody({1, 1}, {2, 2, 2}, headed(picture(12, 8, 50), 20),
                               encodeRleShape(picture(4, 4, 51)), mfdsBody(2), inst))
        .chunk("FADE", Bytes{0, 16, 32, 48});
    return cockpitFile(body.data());
}

namespace {

// A w x h picture clear inside a one-pixel border of `colour`.
RleImage bordered(int w, int h, uint8_t colour)
{
    // Colour 255 is the clear pixel; only the border rows and columns are then painted.
    RleImage image = RleImage::filled(w, h, 255);
    for (int x = 0; x < w; ++x) {
        image.set(x, 0, colour);
        image.set(x, h - 1, colour);
    }
    for (int y = 0; y < h; ++y) {
        image.set(0, y, colour);
        image.set(w - 1, y, colour);
    }
    return image;
}

Bytes page(const std::string& tag, const std::vector<RleImage>& images)
{
    // Returns a complete FORM, INFO byte 1 and a PAK of the images, so pages can be concatenated
    // as raw bytes.
    return IffWriter().form(tag, IffWriter().chunk("INFO", Bytes{1}).chunk("SHAP", pak(images))).take();
}

} // namespace

Bytes instrumentCockpit()
{
    using namespace instruments;
    std::vector<RleImage> air, ground, weapons, damage;
    // AARD gets 11 shapes (0 to 10): 2x2 except shape 2 at 6x4 and shapes 3 and 4 at 20x6, each in
    // colour kAirBase + i.
    for (int i = 0; i <= 10; ++i) {
        int w = 2, h = 2;
        if (i == 2) {
            w = 6;
            h = 4;
        }
        if (i == 3 || i == 4) {
            w = 20;
            h = 6;
        }
        air.push_back(picture(w, h, static_cast<uint8_t>(kAirBase + i)));
    }
    for (int i = 0; i <= 3; ++i)
        ground.push_back(i == 1 ? picture(20, 6, kGroundBase + 1) : picture(2, 2, static_cast<uint8_t>(kGroundBase + i)));
    weapons.push_back(picture(20, 30, kWeaponBase));
    for (int i = 1; i <= 16; ++i) weapons.push_back(picture(4, 6, static_cast<uint8_t>(kWeaponBase + i)));
    damage.push_back(picture(48, 40, kDamageBase));
    // Overlay k paints columns 4(k - 1) and 4(k - 1) + 1 of rows 0 and 1. For k = 11 that is
    // columns 40 and 41, inside the 48-wide shape.
    for (int k = 1; k <= 11; ++k) {
        RleImage overlay = RleImage::filled(48, 4, 255);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 2; ++x) overlay.set(4 * (k - 1) + x, y, static_cast<uint8_t>(kDamageBase + k));
        damage.push_back(overlay);
    }
    IffWriter mfds;
    mfds.form("COMM", IffWriter().chunk("INFO", Bytes{1, 2, 3}));
    Bytes body = page("AARD", air);
    const auto append = [&body](const Bytes& more) { body.insert(body.end(), more.begin(), more.end()); };
    append(page("AGRD", ground));
    append(page("GCAM", {picture(3, 3, kCameraCross)}));
    append(page("WEAP", weapons));
    append(page("DAMG", damage));
    Bytes mfdsBytes = mfds.take();
    // COMM comes first, then the page forms in the order AARD, AGRD, GCAM, WEAP, DAMG, joined as
    // finished bytes.
    mfdsBytes.insert(mfdsBytes.end(), body.begin(), body.end());

    std::vector<RleImage> symbols;
    for (int i = 0; i < 30; ++i) symbols.push_back(picture(2, 2, static_cast<uint8_t>(kSymbolBase + i)));
    std::vector<RleImage> lamps;
    for (int i = 0; i < 6; ++i) lamps.push_back(picture(10, 6, static_cast<uint8_t>(kLampBase + i)));
    // The small scope's place goes in as x2, y2 and the front scope's as x, y. ZOOM is the 41x41
    // small scope alone, NORM a PAK of the 51x51 front scope, and the airspeed face sits at (0,
    // 0).
    const Bytes inst = instBody(
        radarForm(radarInfo(0, 0, kSmallScopeX, kSmallScopeY, kFrontScopeX, kFrontScopeY), pak(symbols),
                  encodeRleShape(bordered(41, 41, kSmallScopeColour)), pak({bordered(51, 51, kFrontScopeColour)})),
        panelForm(panelInfo(kAltimeterX, kAltimeterY), pak({picture(31, 31, kAltimeterFace)})),
        panelForm(panelInfo(0, 0), pak({picture(31, 31, kAirspeedFace)})),
        panelForm(warningsInfo(kLargeLampX, kLargeLampY, kFrontLampX, kFrontLampY), pak(lamps)));

    std::vector<RleImage> views;
    for (int v = 0; v < 5; ++v) views.push_back(picture(8, 4, static_cast<uint8_t>(kArtBase + v)));
    IffWriter ckpt;
    // Unlike fullCockpit, there is no VTMP chunk or REAL form, and GHUD holds one shape.
    ckpt.chunk("INFO", Bytes{9, 8, 7})
        .chunk("ARTP", artp(views))
        .chunk("EJEC", headedPak({picture(8, 8, kEjectBase), picture(8, 8, kEjectBase + 1),
                                  picture(8, 8, kEjectBase + 2)}))
        .chunk("GUNF", pak({picture(5, 5, 34)}))
        .chunk("GHUD", pak({picture(6, 4, 35)}))
        .form("CHUD", IffWriter().chunk("FILE", "HUD.IFF"))
        .form("MONI", moniBody({1, 1}, {2, 2, 2}, headed(bordered(kFrameWidth, kFrameHeight, kFrameColour), 20),
                               encodeRleShape(picture(4, 4, 51)), mfdsBytes, inst));
    return cockpitFile(ckpt.data());
}

} // namespace vftest::ckptfile
